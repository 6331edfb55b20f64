#pragma once

#include <string>

#include "tools/content/ContentCommand.h"

namespace zorvik::content {

// `icons OUTPUT_DIR [--size N]`: draws the app's interface pictures as PNG files
// (download.png, open.png, back.png, close.png). The scene's icons were made with it.
class IconsCommand : public ContentCommand {
  public:
    explicit IconsCommand(CLI::App& program);
    int run() override;

  private:
    std::string output_;
    int size_ = 96;
};

}  // namespace zorvik::content
