#pragma once

#include <cstdint>
#include <string>

#include "engine/net/DownloadHandlerFile.h"

namespace zorvik {

// The handler of the standard request: streams a response body into one file, chunk by chunk
// (the client's 65,536-byte receive buffer, eng::net::WebRequest::kMaxChunkBytes); the body is
// never held whole. The engine's file handler does the writing: the body arrives in
// "<filepath>.part" and replaces `filepath` only once it is complete and successful, so a
// failed, cancelled or killed download keeps the copy cached earlier. Cancel() (inherited)
// aborts the request, which then ends as cancelled, and deletes the partial file.
class ToFileDownloadHandler : public eng::net::DownloadHandlerFile {
  public:
    explicit ToFileDownloadHandler(std::string filepath);

    // An empty chunk stops the request, as the client's contract has it.
    bool ReceiveData(const std::uint8_t* data, std::size_t dataLength) override;
    void ReceiveContentLength(std::uint64_t contentLength) override;
    float getProgressToDownload() const { return GetProgress(); }

    // Read by the progress code; kept current by the handler. 64-bit so that bodies over
    // 2 GiB still report a sane progress.
    std::int64_t expected = -1;  // announced body length; -1 until announced
    std::int64_t received = 0;   // bytes received so far
};

}  // namespace zorvik
