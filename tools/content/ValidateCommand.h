#pragma once

#include <string>

#include "tools/content/ContentCommand.h"

namespace zorvik::content {

// `validate OUT`: checks a built server tree; lists every problem and exits 1 if there is one.
class ValidateCommand : public ContentCommand {
  public:
    explicit ValidateCommand(CLI::App& program);
    int run() override;

  private:
    std::string dir_;
    bool requirePreviews_ = false;
};

}  // namespace zorvik::content
