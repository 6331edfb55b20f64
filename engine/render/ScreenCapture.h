#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/render/ImageCodec.h"

namespace eng::render {

class Camera;
class Texture;

// Screenshots and rendered images for the app, with three app-wide notifications: error (a
// reason), success (the path written) and screenshot (the captured texture). Every subscriber
// receives every notification; components subscribe while they are enabled.
//
// A screenshot is taken from the finished frame: the host calls frameRendered() after it drew
// a frame and before the end-of-frame routines run, which is when a pending request is served.
class ScreenCapture {
  public:
    static ScreenCapture& instance();

    Event<const std::string&>& errorNotification() { return error_; }
    Event<const std::string&>& successNotification() { return success_; }
    Event<const std::shared_ptr<Texture>&>& screenshotNotification() { return screenshot_; }

    // A rectangle of the screen in whole pixels, x from the left, y from the top, delivered at
    // the end of this frame. A rectangle partly outside the screen is cut to the screen; one
    // wholly outside, or of zero or negative size, reports an error. A later request in the same
    // frame replaces an earlier one.
    //
    // With renderScale other than 1 the frame is drawn once more offscreen, renderScale times the
    // screen's size, and the rectangle (still given in screen pixels) is cut from that drawing:
    // a caller that wants a picture at its design resolution, whatever the window's size, passes
    // the reference-to-screen ratio of its canvas, so a small window does not lower the quality.
    void getScreenshot(int x, int y, int width, int height, ImageFormat type = ImageFormat::Png,
                       float renderScale = 1.0f);
    bool hasPendingScreenshot() const { return pending_.has_value(); }

    // Renders camera at width x height and writes the image to path (written whole or not at
    // all); reports success with the path or an error naming it.
    bool renderToFile(int width, int height, const Camera& camera,
                      const std::filesystem::path& path, ImageFormat type = ImageFormat::Png);

    // Stores a texture in the pictures folder the platform gives, under a time-stamped name;
    // returns the path written, or nothing after reporting an error.
    std::optional<std::filesystem::path> saveToPictures(const Texture& texture, ImageFormat type,
                                                        const std::filesystem::path& folder);

    // Host entry: the frame that was just rendered (the screen's pixels).
    void frameRendered(const Texture& frame);

    // Forgets pending work and subscribers (tests).
    void reset();

  private:
    struct Request {
        int x, y, width, height;
        ImageFormat type;
        float renderScale;
    };

    // The pixels the request is cut from: the frame itself, or a drawing of the scene's
    // cameras at the request's scale.
    std::shared_ptr<Texture> capture(const Request& r, const Texture& frame) const;

    bool writeImage(const Texture& texture, ImageFormat type, const std::filesystem::path& path);

    std::optional<Request> pending_;
    Event<const std::string&> error_;
    Event<const std::string&> success_;
    Event<const std::shared_ptr<Texture>&> screenshot_;
};

}  // namespace eng::render
