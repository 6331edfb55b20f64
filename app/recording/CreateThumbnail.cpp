/*
 * Requests a camera picture from the screen-capture service and writes delivered screenshots to a
 * file. OnEnable() subscribes three handlers and keeps their tokens, which OnDisable() gives back.
 * onSnapThumbnail() sets the path OnScreenShot() needs, and that path stays set until the next
 * call changes it.
 */
#include "app/recording/CreateThumbnail.h"

#include "app/recording/ThumbnailFile.h"
#include "engine/core/Registry.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"

namespace zorvik {

void CreateThumbnail::Awake() {
    snapShot = &eng::render::ScreenCapture::instance();
}

void CreateThumbnail::OnEnable() {
    if (snapShot == nullptr) {
        snapShot = &eng::render::ScreenCapture::instance();
    }
    OnDisable();  // never two subscriptions of one handler
    // The handlers capture this, so the subscriptions must end before the component does.
    errorToken_ =
        snapShot->errorNotification().subscribe([this](const std::string& e) { OnError(e); });
    successToken_ =
        snapShot->successNotification().subscribe([this](const std::string& m) { OnSuccess(m); });
    screenshotToken_ = snapShot->screenshotNotification().subscribe(
        [this](const std::shared_ptr<eng::render::Texture>& t) { OnScreenShot(t); });
}

void CreateThumbnail::OnDisable() {
    if (snapShot == nullptr) {
        return;
    }
    snapShot->errorNotification().unsubscribe(errorToken_);
    snapShot->successNotification().unsubscribe(successToken_);
    snapShot->screenshotNotification().unsubscribe(screenshotToken_);
    // Cleared so that a repeated call does not hand back tokens that were already given up.
    errorToken_ = successToken_ = screenshotToken_ = 0;
}

void CreateThumbnail::onSnapThumbnail(const std::string& path, const eng::render::Camera& cam) {
    // Set before rendering, so a screenshot delivered during the call already finds its path.
    thumbnailPath = path;
    if (snapShot != nullptr) {
        // Integer division drops an odd pixel: a 1080x1921 screen gives 540x960.
        snapShot->renderToFile(eng::render::Screen::width() / 2, eng::render::Screen::height() / 2,
                               cam, path, eng::render::ImageFormat::Jpeg);
    }
}

void CreateThumbnail::OnScreenShot(const std::shared_ptr<eng::render::Texture>& tex2D) {
    // Before the first onSnapThumbnail() there is no path, and a texture already destroyed has no
    // pixels to write.
    if (!thumbnailPath || !tex2D || tex2D->isDestroyed()) {
        return;
    }
    // JPEG keeps no alpha: the encoder writes the pixels as RGB over black.
    ThumbnailFile::write(*tex2D, *thumbnailPath);
}

void CreateThumbnail::OnError(const std::string&) {}

void CreateThumbnail::OnSuccess(const std::string&) {}

void CreateThumbnail::registerType() {
    eng::Registry::instance().add<CreateThumbnail>("CreateThumbnail");
}

}  // namespace zorvik
