#pragma once

#include <string>
#include <vector>

#include "tools/content/ContentCommand.h"

namespace zorvik::content {

// `build SRC OUT [--cache DIR]`: checks the content sources and writes the server tree.
class BuildCommand : public ContentCommand {
  public:
    explicit BuildCommand(CLI::App& program);
    int run() override;

  private:
    std::string source_;
    std::string out_;
    std::string cache_;
    std::string app_;
    std::vector<std::string> previewPhotos_;
    unsigned previewJobs_ = 0;
};

}  // namespace zorvik::content
