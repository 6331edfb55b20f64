#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace eng::render {
class Camera;
class ScreenCapture;
class Texture;
}  // namespace eng::render

namespace zorvik {

// Saves what a camera sees as a JPEG through the screen-capture service. It listens to the
// service's app-wide notifications while enabled, so it also hears screenshots others asked for
// (the crop capture): without a path of its own it ignores them.
class CreateThumbnail : public eng::Component {
  public:
    eng::render::ScreenCapture* snapShot = nullptr;
    std::optional<std::string> thumbnailPath;

    // Renders cam at half the screen's size into a JPEG at path.
    void onSnapThumbnail(const std::string& path, const eng::render::Camera& cam);
    // A delivered screenshot goes to thumbnailPath as a JPEG of quality 75.
    void OnScreenShot(const std::shared_ptr<eng::render::Texture>& tex2D);
    void OnError(const std::string& error);
    void OnSuccess(const std::string& msg);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void registerType();

  private:
    std::uint64_t errorToken_ = 0;
    std::uint64_t successToken_ = 0;
    std::uint64_t screenshotToken_ = 0;
};

}  // namespace zorvik
