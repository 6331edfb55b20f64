#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace eng {
class Object;
namespace render {
class Texture;
}
}  // namespace eng

namespace eng::media {

class MediaClock;
class Mp4Recorder;

// Commits what the cameras show to the recorder at the end of every frame, at the recorder's
// frame size (whatever the window's), stamped on the recording's clock. Cameras draw in depth
// order straight into the recorder's frame buffer; a destroyed camera is skipped. Dispose (or
// destroy) to stop; the recorder and the clock must outlive the input.
class CameraInput {
  public:
    CameraInput(Mp4Recorder& recorder, const MediaClock& clock,
                std::vector<Ref<render::Camera>> cameras, int width, int height);
    ~CameraInput();
    CameraInput(const CameraInput&) = delete;
    CameraInput& operator=(const CameraInput&) = delete;

    void dispose();
    std::int64_t framesCaptured() const { return framesCaptured_; }

  private:
    void capture();

    Mp4Recorder& recorder_;
    const MediaClock& clock_;
    std::vector<Ref<render::Camera>> cameras_;
    int width_;
    int height_;
    std::vector<render::Camera*> drawingCameras_;  // this frame's, kept for its capacity
    // Only for cameras that draw over the previous frame (no background clear).
    std::shared_ptr<render::Texture> frame_;
    Ref<Object> driver_;
    std::int64_t framesCaptured_ = 0;
};

}  // namespace eng::media
