#pragma once

#include <cstddef>
#include <string>

#include "tools/content/ContentCommand.h"

namespace zorvik::content {

// `serve DIR [--host H] [--port N] [--requests FILE.sqlite]`: serves a built tree until
// interrupted (SIGINT or SIGTERM).
class ServeCommand : public ContentCommand {
  public:
    explicit ServeCommand(CLI::App& program);
    int run() override;

  private:
    std::string dir_;
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    std::string requests_;
    std::size_t rate_ = 0;
};

}  // namespace zorvik::content
