#include "engine/media/CameraInput.h"

#include <utility>

#include "engine/core/Object.h"
#include "engine/media/CameraCapture.h"
#include "engine/media/MediaClock.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/Texture.h"

namespace eng::media {

CameraInput::CameraInput(Mp4Recorder& recorder, const MediaClock& clock,
                         std::vector<Ref<render::Camera>> cameras, int width, int height)
    : recorder_(recorder),
      clock_(clock),
      cameras_(std::move(cameras)),
      frame_(render::Texture::create(width, height)) {
    // Depth order, ties in the order given (an insertion sort: the list is a camera or two).
    const auto depth = [](const Ref<render::Camera>& c) { return c ? c->depth : 0.0f; };
    for (std::size_t i = 1; i < cameras_.size(); ++i) {
        for (std::size_t j = i; j > 0 && depth(cameras_[j - 1]) > depth(cameras_[j]); --j) {
            std::swap(cameras_[j - 1], cameras_[j]);
        }
    }
    Object& driver = Object::create("CameraInput");
    driver.addComponent<CameraCapture>().onEndOfFrame = [this] { capture(); };
    driver_ = driver;
}

CameraInput::~CameraInput() {
    dispose();
}

void CameraInput::dispose() {
    if (driver_) {
        destroyImmediate(*driver_);
    }
    driver_ = nullptr;
}

void CameraInput::capture() {
    bool drawn = false;
    for (const Ref<render::Camera>& camera : cameras_) {
        if (camera && camera->isActiveAndEnabled()) {
            camera->render(*frame_);
            drawn = true;
        }
    }
    if (!drawn) {
        return;  // nothing to record this frame: the video holds its last picture
    }
    recorder_.commitFrame(reinterpret_cast<const std::uint8_t*>(frame_->data()),
                          frame_->stridePixels() * 4, clock_.now());
    ++framesCaptured_;
}

}  // namespace eng::media
