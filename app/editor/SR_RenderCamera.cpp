/*
 * Turns the area inside the crop frame into a stored image and passes it to the controller.
 * captureSc() hides the mask and starts captureRoutine(), which works out the rectangle and
 * requests a screenshot. The result arrives through the notifications subscribed to in OnEnable():
 * OnScreenShot() writes a PNG, and loadCrop() decodes that file and gives the texture to
 * FetchServerData. Awake() must have set snapShot before OnEnable() can subscribe.
 */
#include "app/editor/SR_RenderCamera.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#include "engine/platform/ToastService.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSomethingWrong = "Something Went Wrong. Please Try Again...";

// Beside the target first, then renamed over it: a crash mid-write never leaves a half PNG that a
// later load would read.
bool writeWhole(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // The partial file sits in the target's own folder, so the rename stays on one file system and
    // does not need to copy data.
    fs::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing before the test flushes the buffer, so a failure that shows only then, such as a
        // full disk, is caught too.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            error = partial.string() + ": cannot write the file";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    if (ec) {
        // Reuses ec for the clean-up, so the message below is built without the rename's own
        // reason.
        fs::remove(partial, ec);
        error = path.string() + ": cannot move the file into place";
        return false;
    }
    return true;
}

// A missing marker counts as the world origin.
eng::Vector3 worldPosition(const eng::Ref<eng::Object>& marker) {
    return marker ? marker->rectTransform().position() : eng::Vector3{};
}

}  // namespace

// The name goes down to milliseconds, so two crops share a name only if taken within the same one;
// the rename in writeWhole() would then put the later file in place of the earlier.
std::string SR_RenderCamera::cropFileName(std::chrono::system_clock::time_point when) {
    return "Crop_" + eng::DotNetFormat::formatDateTime(when, "yyyy_MM_dd_HH_mm_ss_fff") + ".png";
}

std::string SR_RenderCamera::cropFolder() {
    return Const::appDataStorePath + "/.Lyrical//.CropImage/";
}

void SR_RenderCamera::Awake() {
    snapShot = &eng::render::ScreenCapture::instance();
}

void SR_RenderCamera::OnEnable() {
    eng::setActive(cropAreaMask, true);
    // subscribed_ keeps each handler registered at most once, since a second subscription would
    // overwrite the token needed to remove the first.
    if (snapShot == nullptr || subscribed_) {
        return;
    }
    errorToken_ = snapShot->errorNotification().subscribe(
        [this](const std::string& error) { OnError(error); });
    successToken_ = snapShot->successNotification().subscribe(
        [this](const std::string& msg) { OnSuccess(msg); });
    screenshotToken_ = snapShot->screenshotNotification().subscribe(
        [this](const std::shared_ptr<eng::render::Texture>& shot) { OnScreenShot(shot); });
    subscribed_ = true;
}

void SR_RenderCamera::OnDisable() {
    if (snapShot == nullptr || !subscribed_) {
        return;
    }
    snapShot->errorNotification().unsubscribe(errorToken_);
    snapShot->successNotification().unsubscribe(successToken_);
    snapShot->screenshotNotification().unsubscribe(screenshotToken_);
    subscribed_ = false;
}

void SR_RenderCamera::captureSc() {
    // The mask has to be off before the frame is drawn; captureRoutine() turns it on again.
    eng::setActive(cropAreaMask, false);
    startRoutine("captureRoutine", captureRoutine());
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->onDoneCropActivity();
    }
}

float SR_RenderCamera::referenceScale() const {
    const auto* canvas = gameObject().getComponentInParent<eng::ui::Canvas>();
    // The inverse of the canvas scale: a scaleFactor of 0.5 gives 2. Without a canvas, or with a
    // factor that is not positive, the result is 1, which also avoids a division by zero.
    return canvas != nullptr && canvas->scaleFactor() > 0.0f ? 1.0f / canvas->scaleFactor() : 1.0f;
}

eng::Routine SR_RenderCamera::captureRoutine() {
    if (!_cam || snapShot == nullptr) {
        eng::Log::error("the crop screen has no camera or screen capture; nothing captured");
        // captureSc() has already hidden the mask, so this early exit must restore it.
        eng::setActive(cropAreaMask, true);
        co_return;
    }
    const eng::Vector3 p0 = _cam->worldToScreenPoint(worldPosition(rectTransform));
    const eng::Vector3 p1 = _cam->worldToScreenPoint(worldPosition(rightUpRectTransform));
    const eng::Vector3 p2 = _cam->worldToScreenPoint(worldPosition(leftDownRectTransform));
    const auto screenHeight = static_cast<float>(eng::render::Screen::height());
    // Screen points count y from the bottom, the capture rectangle from the top. On a screen 1920
    // high, p0 at (60.8, 1500.7), p1.x at 1020.5 and p2.y at 420.2 give x 60, y 419, width 960 and
    // height 1080. The width is taken from the already truncated x.
    x = std::trunc(p0.x);
    y = std::trunc(screenHeight - p0.y);
    width = std::trunc(p1.x - x);
    height = std::trunc(p0.y) - std::trunc(p2.y);
    // Served from a drawing at the canvas's reference resolution, so the photo keeps its quality
    // in a small window.
    snapShot->getScreenshot(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                            static_cast<int>(height), eng::render::ImageFormat::Jpeg,
                            referenceScale());
    // The mask stays hidden until the frame is finished; shown earlier, it would be drawn into the
    // photo.
    co_await eng::endOfFrame();
    eng::setActive(cropAreaMask, true);
    co_await eng::seconds(1.0);
}

void SR_RenderCamera::OnScreenShot(const std::shared_ptr<eng::render::Texture>& tex2D) {
    if (!tex2D || tex2D->isDestroyed()) {
        return;
    }
    // Works on its own copy, so destroying crop on each path below leaves the texture passed to
    // the handler alone.
    const std::shared_ptr<eng::render::Texture> crop = tex2D->clone();
    crop->apply();
    const std::string fileName = cropFileName(clock());
    std::string error;
    std::error_code ec;
    fs::create_directories(Const::appDataStorePath + "/.Lyrical/", ec);
    // This call overwrites ec, so the test below reflects the full crop folder. Folders that
    // already exist are not an error.
    fs::create_directories(cropFolder(), ec);
    try {
        // An encoder failure arrives as an exception, a write failure through error, and a folder
        // failure through ec; all three meet at the message and toast below.
        if (!ec && writeWhole(fs::path(cropFolder()) / fileName,
                              eng::render::ImageCodec::encodePng(*crop), error)) {
            loadCrop(crop, fileName);
            crop->destroy();
            return;
        }
        if (ec) {
            error = cropFolder() + ": cannot create the folder: " + ec.message();
        }
    } catch (const eng::render::ImageCodecError& e) {
        error = cropFolder() + fileName + ": " + e.what();
    }
    crop->destroy();
    // The crop screen stays open with its photo; the user can confirm again or go back.
    eng::Log::error("crop not stored: " + error);
    eng::platform::Services::toast().show(kSomethingWrong);
}

void SR_RenderCamera::loadCrop(const std::shared_ptr<eng::render::Texture>& texture,
                               const std::string& fileName) {
    if (!texture || texture->isDestroyed()) {
        return;
    }
    const std::string path = cropFolder() + fileName;
    // The slot gets the pixels decoded from disk, not the texture passed in, so a file that cannot
    // be read back is noticed here and the screen stays open.
    eng::render::DecodeResult stored = eng::render::ImageCodec::decodeFile(path);
    if (!stored) {
        eng::Log::error("crop " + path + " cannot be read back: " + stored.error);
        eng::platform::Services::toast().show(kSomethingWrong);
        return;
    }
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        // The controller receives the decoded texture. Without a controller nobody would use it,
        // so it is destroyed here.
        controller->setImgOnClickedBtn(stored.texture, false);
    } else {
        stored.texture->destroy();
    }
    gameObject().setActive(false);
}

void SR_RenderCamera::OnSuccess(const std::string& /*msg*/) {
    gameObject().setActive(false);
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        eng::setActive(controller->loadingScreen, true);
    }
}

void SR_RenderCamera::OnError(const std::string& /*error*/) {
    // Capture errors show nothing: the crop screen stays open and Back closes it.
}

void SR_RenderCamera::saveSc() {
    if (!tex || snapShot == nullptr) {
        return;
    }
    snapShot->saveToPictures(*tex, eng::render::ImageFormat::Jpeg,
                             eng::platform::Paths::picturesPath());
    // Drops this component's reference, so a second call does nothing until tex is set again.
    tex.reset();
}

void SR_RenderCamera::registerType() {
    eng::Registry::instance()
        .add<SR_RenderCamera>("SR_RenderCamera")
        .field("rectTransform", &SR_RenderCamera::rectTransform)
        .field("rightUpRectTransform", &SR_RenderCamera::rightUpRectTransform)
        .field("leftDownRectTransform", &SR_RenderCamera::leftDownRectTransform)
        .field("cropAreaMask", &SR_RenderCamera::cropAreaMask)
        .field("_cam", &SR_RenderCamera::_cam)
        .method("captureSc", &SR_RenderCamera::captureSc)
        .method("saveSc", &SR_RenderCamera::saveSc);
}

}  // namespace zorvik
