#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/host/FrameChangeWatch.h"
#include "engine/host/FrameHooks.h"
#include "engine/host/Letterbox.h"
#include "engine/host/ScriptHost.h"
#include "engine/host/SdlHandles.h"
#include "engine/host/SteppedClock.h"
#include "engine/host/WindowHostError.h"
#include "engine/ui/Key.h"

namespace eng::render {
class Texture;
}
namespace eng::platform {
class DesktopGalleryPicker;
}

namespace eng::host {

class OverlayDialogService;
class OverlayToastService;

// Shows the active scene in a phone-shaped SDL window on the real clock. The mouse is the finger,
// Ctrl + wheel and a trackpad's two-finger pinch pinch with two synthesised fingers, Escape is the
// Back key, and typed text goes to the selected text field. Each frame the scene is drawn into a
// Cairo surface the size of the app's part of the window (9:16, letterboxed), the drawn dialog and
// toast overlay goes on top, and the pixels go to the window through a streaming texture with
// vsync. A frame in which nothing visible changed (FrameChangeWatch) is neither drawn nor
// presented: the frame logic still runs, and the loop waits for events, I/O or the next frame's
// time instead.
class WindowHost final : public ScriptHost {
  public:
    struct Options {
        int width = 405;
        int height = 720;
        std::string title = "Zorvik";
        std::optional<std::int64_t> frames;  // stop after this many frames
        // Saves the presented window after this many frames to screenshotFile, then stops.
        std::optional<std::int64_t> screenshotAfter;
        std::filesystem::path screenshotFile;
    };

    // Opens the window and installs the drawn dialog and toast services, the in-app gallery
    // picker (files dropped on the window are picked too), the clipboard share sheet, the
    // xdg-open URL opener and the store page as rating prompt; throws
    // WindowHostError when there is no display.
    WindowHost(Options options, FrameHooks hooks);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Runs frames until quit (window closed, Application::quit, frame limit or screenshot).
    // Returns frames run; throws std::runtime_error when the screenshot cannot be saved.
    std::int64_t run();
    // One frame: events, clock, hooks, the scene's frame, present when drawn, then a wait to the
    // next frame's time. A script drives the window through this.
    void runOneFrame() override;
    // Runs the exit hooks (once); run() does this itself.
    void stop();

    const Clock& frameClock() const override { return frameClock_; }
    void requestRender() override { renderRequested_ = true; }
    // The app's part of the window as last drawn (dialogs and toasts included), or null.
    const std::shared_ptr<render::Texture>& lastFrame() const override { return frame_; }
    bool ioPending() const override { return hooks_.ioPending && hooks_.ioPending(); }

    // Frames drawn and presented so far (fewer than run while the screen stands still).
    std::int64_t framesDrawn() const { return framesDrawn_; }

    // Fast export: while on, frames run on the fixed step of headless runs (1/30 s) one after
    // another without waiting, and the window is repainted only a few times a second.
    void setFixedStepFrames(bool on);
    bool fixedStepFrames() const { return frameClock_.stepping(); }

  private:
    struct Pinch {
        bool active = false;
        Vector2 centre;
        float distance = 0.0f;
        double lastWheel = 0.0;
        // Started by a trackpad's two-finger gesture rather than Ctrl + wheel.
        bool byGesture = false;
    };

    // One frame; false when it ended the run (quit, or the screenshot was taken).
    bool frame();
    void handleEvents();
    void handleEvent(const SDL_Event& event);
    void handleMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void handleWheel(const SDL_MouseWheelEvent& wheel);
    void handleTwoFingerGesture(const SDL_MultiGestureEvent& gesture);
    void handleKey(const SDL_KeyboardEvent& key, bool down);
    void endPinch();
    void updateTextInput();
    void updateLayout();
    void renderFrame();
    bool overlayShown();
    // Sleeps until an event, I/O progress or the given time has passed.
    void waitIdle(double seconds);
    // Shows the frame; with saveFirst the window is read back and saved before it flips.
    void present(bool saveFirst);
    void saveScreenshot();
    Vector2 toDrawable(int windowX, int windowY) const;
    OverlayDialogService* dialogs() const;
    // The in-app gallery: installed with the other drawn services, answered by dropped files,
    // closed by the Back key.
    void installGalleryPicker();
    platform::DesktopGalleryPicker* gallery() const;
    void handleDrop(const SDL_DropEvent& drop);
    bool backKeyClosesGallery(ui::Key key, bool down);
    OverlayToastService* toasts() const;
    void reportFinishedLaunches();
    // While exporting: whether this frame is one of the few that are drawn.
    bool exportRepaintDue();
    // Waits for the next frame's time, unless exporting; false when nothing waited.
    void paceFrame(double spent);

    Options options_;
    FrameHooks hooks_;
    RealClock clock_;
    SteppedClock frameClock_{1.0 / 30.0};
    double lastExportRepaint_ = -1.0;
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    SdlTexturePtr texture_;
    std::shared_ptr<render::Texture> frame_;
    Letterbox box_;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    bool mouseDown_ = false;
    bool textInput_ = false;
    Pinch pinch_;
    FrameChangeWatch changes_;
    bool drewFrame_ = false;
    bool renderRequested_ = false;
    bool vsync_ = false;
    bool stopped_ = false;
    std::int64_t frames_ = 0;
    bool overlayWasShown_ = false;
    std::int64_t framesDrawn_ = 0;
};

}  // namespace eng::host
