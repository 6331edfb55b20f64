#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zorvik::e2e {

// `zorvik-content serve` on a site folder, on a free port of 127.0.0.1, stopped with the object.
class ContentServerProcess {
  public:
    // Extra serve options (for example "--rate", "4000") follow the site. Waits up to 20 s for the
    // server to say where it listens.
    ContentServerProcess(const std::filesystem::path& site, const std::filesystem::path& log,
                         const std::vector<std::string>& options = {});
    // The base address, ending in "/"; empty when the server did not start.
    const std::string& url() const { return url_; }
    std::string log() const;

  private:
    std::filesystem::path log_;
    std::unique_ptr<ChildProcess> process_;
    std::string url_;
};

}  // namespace zorvik::e2e
