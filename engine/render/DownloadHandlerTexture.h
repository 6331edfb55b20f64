#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/DownloadHandler.h"
#include "engine/net/WebRequest.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

namespace eng::render {

// Receives an image (PNG or JPEG) through a WebRequest and decodes it into a texture, with its
// halvings (MipPyramid), off the main thread. Images here are thumbnails, icons and photos, so the
// body is kept in memory until it is decoded; a body above kMaxEncodedBytes is refused as it
// arrives.
//
// maxDecodeSize is the longest side the picture is shown at: a larger image is decoded scaled
// down to it (see DecodeOptions::maxSize), so a thumbnail never costs more memory than its tile.
// kThumbnailDecodeSize suits thumbnails and icons; photos pass kFullSize and are decoded whole
// up to kMaxDecodedPixels (64 megapixels), above which the request fails naming the size.
class DownloadHandlerTexture : public net::DownloadHandler {
  public:
    static constexpr int kThumbnailDecodeSize = 1024;
    static constexpr int kFullSize = 0;

    // A GET of url (http(s) or file://) whose answer becomes a texture.
    static std::shared_ptr<net::WebRequest> GetTexture(const std::string& url, bool readable = true,
                                                       int maxDecodeSize = kThumbnailDecodeSize);
    // The texture of a finished request made by GetTexture (null when it failed).
    static std::shared_ptr<Texture> GetContent(const net::WebRequest& request);

    explicit DownloadHandlerTexture(bool readable = true, int maxDecodeSize = kThumbnailDecodeSize);

    void ReceiveContentLength(std::uint64_t contentLength) override;
    bool ReceiveData(const std::uint8_t* data, std::size_t length) override;
    bool needsBackgroundFinish() const override { return true; }
    bool FinishInBackground() override;
    bool CompleteContent() override { return texture_ != nullptr; }
    std::span<const std::uint8_t> data() const override { return bytes_; }

    const std::shared_ptr<Texture>& texture() const { return texture_; }

  private:
    bool refuseOversizedBody(std::uint64_t bytes);

    bool readable_;
    int maxDecodeSize_;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<Texture> texture_;
};

}  // namespace eng::render
