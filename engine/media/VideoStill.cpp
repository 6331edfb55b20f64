#include "engine/media/VideoStill.h"

#include <algorithm>
#include <exception>

#include "engine/media/PictureConverter.h"
#include "engine/media/VideoDecoder.h"
#include "engine/render/Texture.h"

namespace eng::media {

namespace {
constexpr double kLatestStillMs = 2000.0;
// A frame waits this long for the worker's picture, so a host on a virtual clock (which runs
// frames faster than the decoder) gets it within a few frames; a window hitches once at most.
constexpr int kFrameWaitMs = 50;
}  // namespace

VideoStill::VideoStill(const std::filesystem::path& path)
    : path_(path), decoder_(std::make_unique<VideoDecoder>(path)) {}

VideoStill::~VideoStill() = default;

bool VideoStill::fail(const std::string& reason) {
    error_ = reason;
    decoder_.reset();
    done_ = true;
    return true;
}

bool VideoStill::poll() {
    if (done_) {
        return true;
    }
    switch (decoder_->state()) {
        case VideoDecoder::State::Opening:
            return false;
        case VideoDecoder::State::Failed:
            return fail(decoder_->error());
        case VideoDecoder::State::Ready:
            break;
    }
    if (!positionMs_) {
        positionMs_ = std::clamp(decoder_->info().durationMs / 3.0, 0.0, kLatestStillMs);
        if (*positionMs_ > 0.0) {
            decoder_->seek(*positionMs_);
        }
    }
    std::optional<VideoFrame> frame = decoder_->takeFrame(*positionMs_, true, kFrameWaitMs);
    if (!frame) {
        return decoder_->finished() ? fail("video '" + path_.string() + "' has no picture") : false;
    }
    const AVFrame& picture = *frame->picture;
    try {
        auto texture = render::Texture::create(picture.width, picture.height);
        PictureConverter().convert(picture, *texture);
        texture->apply();
        texture_ = std::move(texture);
    } catch (const std::exception& e) {
        return fail("video '" + path_.string() + "' has " + e.what());
    }
    decoder_.reset();
    done_ = true;
    return true;
}

}  // namespace eng::media
