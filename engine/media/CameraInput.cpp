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
      width_(width),
      height_(height) {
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
    std::vector<render::Camera*>& drawing = drawingCameras_;
    drawing.clear();
    for (const Ref<render::Camera>& camera : cameras_) {
        if (camera && camera->isActiveAndEnabled()) {
            drawing.push_back(camera.get());
        }
    }
    if (drawing.empty()) {
        return;  // nothing to record this frame: the video holds its last picture
    }
    // A live recording draws as fast as the window does: a frame whose place on the frame grid
    // is taken is not drawn at all, and the encoder repeats the last one over places skipped.
    const double at = clock_.now();
    if (clock_.isRealtime() && !recorder_.wantsFrameAt(at)) {
        return;
    }
    ++framesCaptured_;
    if (!drawing.front()->clearBackground) {
        // Drawn over the previous frame: that one is kept here, not in the recorder's buffers.
        if (!frame_) {
            frame_ = render::Texture::create(width_, height_);
        }
        for (render::Camera* camera : drawing) {
            camera->render(*frame_, true);
        }
        recorder_.commitFrame(reinterpret_cast<const std::uint8_t*>(frame_->data()),
                              frame_->stridePixels() * 4, at);
        return;
    }
    // The cameras draw straight into the recorder's buffer: no copy of the frame.
    std::uint8_t* pixels = recorder_.frameToDraw();
    if (pixels == nullptr) {
        return;  // the recording is closed or failed
    }
    {
        const auto target = render::Texture::wrapPixels(reinterpret_cast<std::uint32_t*>(pixels),
                                                        width_, height_, width_ * 4);
        for (render::Camera* camera : drawing) {
            camera->render(*target, true);
        }
    }
    recorder_.commitDrawnFrame(at);
}

}  // namespace eng::media
