#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class Object;
}  // namespace eng
namespace eng::render {
class Camera;
class ScreenCapture;
class Texture;
}  // namespace eng::render

namespace zorvik {

// The crop screen's confirm: takes a screenshot of exactly the rectangle inside the crop frame
// (its three corner markers give the rectangle), stores it as a PNG under the crop folder, reads
// that file back and hands it to the slot being filled. The frame's mask and decorations are
// hidden for the frame that is read, so they never end up in the photo.
class SR_RenderCamera : public eng::Component {
  public:
    // The last capture rectangle in screen pixels, x from the left, y from the top.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    eng::render::ScreenCapture* snapShot = nullptr;
    eng::Ref<eng::Object> rectTransform;          // top-left corner of the crop frame
    eng::Ref<eng::Object> rightUpRectTransform;   // top-right corner
    eng::Ref<eng::Object> leftDownRectTransform;  // bottom-left corner
    eng::Ref<eng::Object> cropAreaMask;
    eng::Ref<eng::render::Camera> _cam;
    std::shared_ptr<eng::render::Texture> tex;

    // The local time crop files are named after (tests fix it).
    static inline std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void captureSc();
    void OnScreenShot(const std::shared_ptr<eng::render::Texture>& tex2D);
    void OnSuccess(const std::string& msg);
    void OnError(const std::string& error);
    void saveSc();

    // "Crop_" + the local time as yyyy_MM_dd_HH_mm_ss_fff + ".png".
    static std::string cropFileName(std::chrono::system_clock::time_point when);
    // appDataStorePath + "/.Lyrical//.CropImage/".
    static std::string cropFolder();

    static void registerType();

  private:
    eng::Routine captureRoutine();
    // Reads the stored crop back and puts it into the slot; nothing when texture is gone.
    void loadCrop(const std::shared_ptr<eng::render::Texture>& texture,
                  const std::string& fileName);
    // The reference-to-screen ratio of the canvas the crop screen is on.
    float referenceScale() const;

    eng::Event<const std::string&>::Token errorToken_ = 0;
    eng::Event<const std::string&>::Token successToken_ = 0;
    eng::Event<const std::shared_ptr<eng::render::Texture>&>::Token screenshotToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace zorvik
