#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Routine.h"
#include "engine/net/WebRequest.h"

namespace zorvik {

// Abandons a transfer that stops making progress: no body byte for Const::downloadStallSeconds
// (unscaled game time, so headless runs and tests stay deterministic). A server that accepts a
// connection and never answers would otherwise hold the screen that waits for it for ever.
class TransferWatch {
  public:
    // Call once per frame while the request runs; aborts it (ConnectionError) when it stalled.
    void check(eng::net::WebRequest& request);

    // Waits for request to end, watching it.
    static eng::Routine await(std::shared_ptr<eng::net::WebRequest> request);

    // A file download that did not bring the file: the transfer failed, or the server answered
    // with a web page (an error page sent with status 200) where a picture, video or archive
    // was asked for.
    static bool failedFileDownload(const eng::net::WebRequest& request);

  private:
    std::uint64_t lastBytes_ = 0;
    double lastProgressAt_ = -1.0;
};

}  // namespace zorvik
