#pragma once

#include <string>

#include "tools/content/ContentCommand.h"

namespace zorvik::content {

// `requests DB [--json]`: lists the song requests that `serve` stored, oldest first, as readable
// blocks or as a JSON array.
class RequestsCommand : public ContentCommand {
  public:
    explicit RequestsCommand(CLI::App& program);
    int run() override;

  private:
    std::string database_;
    bool json_ = false;
};

}  // namespace zorvik::content
