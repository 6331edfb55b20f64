#include "engine/render/DownloadHandlerTexture.h"

namespace eng::render {

std::shared_ptr<net::WebRequest> DownloadHandlerTexture::GetTexture(const std::string& url,
                                                                    bool readable) {
    auto request = net::WebRequest::Get(url);
    request->downloadHandler = std::make_unique<DownloadHandlerTexture>(readable);
    return request;
}

std::shared_ptr<Texture> DownloadHandlerTexture::GetContent(const net::WebRequest& request) {
    const auto* handler =
        dynamic_cast<const DownloadHandlerTexture*>(request.downloadHandler.get());
    return handler != nullptr && request.result() == net::WebRequest::Result::Success
               ? handler->texture()
               : nullptr;
}

DownloadHandlerTexture::DownloadHandlerTexture(bool readable) : readable_(readable) {}

bool DownloadHandlerTexture::ReceiveData(const std::uint8_t* data, std::size_t length) {
    bytes_.insert(bytes_.end(), data, data + length);
    countReceived(length);
    return true;
}

bool DownloadHandlerTexture::FinishInBackground() {
    DecodeOptions options;
    options.readable = readable_;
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
