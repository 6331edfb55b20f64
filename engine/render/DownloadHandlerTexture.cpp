#include "engine/render/DownloadHandlerTexture.h"

#include <algorithm>

namespace eng::render {

std::shared_ptr<net::WebRequest> DownloadHandlerTexture::GetTexture(const std::string& url,
                                                                    bool readable,
                                                                    int maxDecodeSize) {
    auto request = net::WebRequest::Get(url);
    request->downloadHandler = std::make_unique<DownloadHandlerTexture>(readable, maxDecodeSize);
    return request;
}

std::shared_ptr<Texture> DownloadHandlerTexture::GetContent(const net::WebRequest& request) {
    const auto* handler =
        dynamic_cast<const DownloadHandlerTexture*>(request.downloadHandler.get());
    return handler != nullptr && request.result() == net::WebRequest::Result::Success
               ? handler->texture()
               : nullptr;
}

DownloadHandlerTexture::DownloadHandlerTexture(bool readable, int maxDecodeSize)
    : readable_(readable), maxDecodeSize_(maxDecodeSize) {}

bool DownloadHandlerTexture::refuseOversizedBody(std::uint64_t bytes) {
    if (bytes <= kMaxEncodedBytes) {
        return false;
    }
    setError("an image of " + std::to_string(bytes) + " bytes is above the limit of " +
             std::to_string(kMaxEncodedBytes));
    return true;
}

void DownloadHandlerTexture::ReceiveContentLength(std::uint64_t contentLength) {
    DownloadHandler::ReceiveContentLength(contentLength);
    // Only a modest reservation up front: the announced length is the server's claim.
    constexpr std::uint64_t kMaxReserve = 16u << 20;
    if (!refuseOversizedBody(contentLength)) {
        bytes_.reserve(static_cast<std::size_t>(std::min(contentLength, kMaxReserve)));
    }
}

bool DownloadHandlerTexture::ReceiveData(const std::uint8_t* data, std::size_t length) {
    if (refuseOversizedBody(std::max<std::uint64_t>(expectedBytes() < 0 ? 0 : expectedBytes(),
                                                    bytes_.size() + length))) {
        return false;
    }
    bytes_.insert(bytes_.end(), data, data + length);
    countReceived(length);
    return true;
}

bool DownloadHandlerTexture::FinishInBackground() {
    DecodeOptions options;
    options.readable = readable_;
    options.maxSize = maxDecodeSize_;
    DecodeResult decoded = ImageCodec::decode(bytes_, options);
    if (!decoded) {
        setError(decoded.error);
        return false;
    }
    texture_ = std::move(decoded.texture);
    // Photos are often drawn moving and far smaller than they are; their halvings are made here,
    // off the main thread, instead of on the first frame that shows them.
    texture_->buildMips();
    return true;
}

}  // namespace eng::render
