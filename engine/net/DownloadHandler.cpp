#include "engine/net/DownloadHandler.h"

#include "engine/net/WebRequest.h"

namespace eng::net {

void DownloadHandler::ReceiveContentLength(uint64_t contentLength) {
    expected_ = static_cast<int64_t>(contentLength);
}

float DownloadHandler::GetProgress() const {
    if (expected_ <= 0) {
        return 0.0f;
    }
    const double ratio = static_cast<double>(received_) / static_cast<double>(expected_);
    return static_cast<float>(ratio > 1.0 ? 1.0 : ratio);
}

void DownloadHandler::cancelDownload(const std::string& reason) {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    cancelReason_ = reason;
    // Null before the request is sent and while it is being destroyed; either way there is no
    // transfer left to stop.
    if (const std::shared_ptr<WebRequest> request = request_.lock()) {
        request->abortWith(reason);
    }
}

std::string DownloadHandler::text() const {
    const auto bytes = data();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace eng::net
