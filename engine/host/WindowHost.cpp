#include "engine/host/WindowHost.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/core/SceneManager.h"
#include "engine/host/FrameImageFile.h"
#include "engine/host/FrameRenderer.h"
#include "engine/host/OverlayDialogService.h"
#include "engine/host/OverlayLinkNotice.h"
#include "engine/host/OverlayStack.h"
#include "engine/host/OverlayToastService.h"
#include "engine/platform/BrowserStoreReviewService.h"
#include "engine/platform/ClipboardShareService.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/RecordingDialogService.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingStoreReviewService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/Services.h"
#include "engine/platform/XdgUrlOpener.h"
#include "engine/platform/desktop/DesktopGalleryPicker.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"

namespace eng::host {
namespace {

using ui::Input;
using ui::Key;

// The mouse and the first finger of a pinch both use pointer 0, so they must not be down together.
// handleWheel() starts no pinch while the button is held, and handleMouseButton() ends a pinch
// before it presses.
constexpr int kPinchFinger = 1;
// In screen pixels, split evenly around the centre: the fingers land 100 to the left and 100 to
// the right of it.
constexpr float kPinchStartDistance = 200.0f;
// Each wheel notch spreads (or closes) the two fingers by this factor.
constexpr float kPinchStepFactor = 1.1f;
// A pinch ends when Ctrl is let go or the wheel has been still this long.
constexpr double kPinchIdleSeconds = 0.25;
// Without vsync the loop sleeps so that it does not run faster than this.
constexpr double kMinimumFrameSeconds = 1.0 / 60.0;

// Whether the renderer's OpenGL driver rasterises on the CPU (llvmpipe, softpipe, swrast: what a
// virtual display or a machine without a graphics driver gets). Such a driver runs the window's
// one textured quad through a shader compiler and a tiled rasteriser, several times the cost of
// SDL's own software renderer, which copies the frame straight into the window's shared memory.
bool rasterisesGlOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).find("opengl") == std::string_view::npos) {
        return false;
    }
    // The renderer's context is current after its creation; GL_RENDERER is 0x1F01.
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view driver(reinterpret_cast<const char*>(name));
    return driver.find("llvmpipe") != std::string_view::npos ||
           driver.find("softpipe") != std::string_view::npos ||
           driver.find("Software Rasterizer") != std::string_view::npos;
}

// Keys without a case become Unknown, which handleKey() drops. Typed characters do not depend on
// this table, as they arrive separately through SDL_TEXTINPUT. The back key of a device counts as
// Escape.
Key keyFor(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::KeypadEnter;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_a:
            return Key::A;
        case SDLK_c:
            return Key::C;
        case SDLK_v:
            return Key::V;
        case SDLK_x:
            return Key::X;
        case SDLK_z:
            return Key::Z;
        default:
            return Key::Unknown;
    }
}

// The result is the error, not the text: an empty optional means the copy worked, a filled one
// holds SDL's reason.
std::optional<std::string> copyToClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        return std::string(SDL_GetError());
    }
    return std::nullopt;
}

// SDL's video subsystem for the lifetime of the host.
void initVideo() {
    // SDL counts subsystem starts, so each successful call here needs one SDL_QuitSubSystem, made
    // by the destructor or by the constructor's own failure paths.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw WindowHostError(fmt::format("no display available ({})", SDL_GetError()));
    }
}

}  // namespace

WindowHost::WindowHost(Options options, FrameHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {
    initVideo();
    window_.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, std::max(options_.width, 1),
                                   std::max(options_.height, 1),
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowHostError("cannot open the window (" + reason + ")");
    }
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (renderer_ && rasterisesGlOnTheCpu(renderer_.get())) {
        Log::log("the display's OpenGL draws on the CPU: the window uses SDL's software renderer");
        renderer_.reset();
        // Or SDL would put the window's own surface through OpenGL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!renderer_) {
        // A display without acceleration (a virtual one) still gets a picture.
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer_) {
        const std::string reason = SDL_GetError();
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowHostError("cannot draw into the window (" + reason + ")");
    }
    // Text input starts when a text field is being edited, not before.
    SDL_StopTextInput();
    Input::reset();
    auto dialog = std::make_unique<OverlayDialogService>();
    auto toast = std::make_unique<OverlayToastService>([this] { return clock_.now(); });
    toast->holdWhile([shown = dialog.get()] { return shown->current() != nullptr; });
    platform::Services::setDialog(std::move(dialog));
    platform::Services::setToast(std::move(toast));
    auto opener = std::make_unique<platform::XdgUrlOpener>();
    opener->setFailureHandler([](const std::string& url) {
        OverlayLinkNotice::show(url, copyToClipboard, platform::Services::toast());
    });
    platform::Services::setUrlOpener(std::move(opener));
    platform::Services::setShareSheet(
        std::make_unique<platform::ClipboardShareService>(copyToClipboard));
    platform::Services::setStoreReview(std::make_unique<platform::BrowserStoreReviewService>());
    installGalleryPicker();
    updateLayout();
    SDL_RendererInfo info{};
    vsync_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
             (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

WindowHost::~WindowHost() {
    // The drawn services read this host's clock and the clipboard needs its video subsystem; leave
    // recording ones behind.
    // The toasts ask the dialog whether it shows, so they go first.
    platform::Services::setToast(std::make_unique<platform::RecordingToastService>());
    platform::Services::setDialog(std::make_unique<platform::RecordingDialogService>());
    platform::Services::setShareSheet(std::make_unique<platform::RecordingShareService>());
    platform::Services::setStoreReview(std::make_unique<platform::RecordingStoreReviewService>());
    platform::Services::setUrlOpener(std::make_unique<platform::RecordingUrlOpener>());
    platform::Services::setGalleryPicker(std::make_unique<platform::QueuedGalleryPicker>());
    texture_.reset();
    renderer_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::installGalleryPicker() {
    auto picker = std::make_unique<platform::DesktopGalleryPicker>();
    const auto clipboard = [] {
        std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), &SDL_free);
        return text ? std::string(text.get()) : std::string();
    };
    picker->setClipboardReader(clipboard);
    Input::setClipboardReader(clipboard);  // Ctrl+V in every text field
    platform::Services::setGalleryPicker(std::move(picker));
}

platform::DesktopGalleryPicker* WindowHost::gallery() const {
    return dynamic_cast<platform::DesktopGalleryPicker*>(&platform::Services::galleryPicker());
}

void WindowHost::handleDrop(const SDL_DropEvent& drop) {
    // SDL hands over a copy of the path that we must free.
    std::unique_ptr<char, decltype(&SDL_free)> file(drop.file, &SDL_free);
    if (drop.type != SDL_DROPFILE || !file) {
        return;
    }
    if (platform::DesktopGalleryPicker* picker = gallery()) {
        picker->fileDropped(file.get());
    }
}

bool WindowHost::backKeyClosesGallery(Key key, bool down) {
    // Back on the open gallery cancels the pick and does not reach the app as well.
    platform::DesktopGalleryPicker* picker = gallery();
    if (key != Key::Escape || picker == nullptr || !picker->isBusy()) {
        return false;
    }
    if (down) {
        picker->cancelOpenPick();
    }
    return true;
}

// Null when the installed service is of another kind, such as a recording one. Callers must test
// for that and then carry on as if no dialog were open.
OverlayDialogService* WindowHost::dialogs() const {
    return dynamic_cast<OverlayDialogService*>(&platform::Services::dialog());
}

OverlayToastService* WindowHost::toasts() const {
    return dynamic_cast<OverlayToastService*>(&platform::Services::toast());
}

void WindowHost::reportFinishedLaunches() {
    // A browser that failed to start shows up in the log soon after, not at the next link.
    if (auto* opener = dynamic_cast<platform::XdgUrlOpener*>(&platform::Services::urlOpener())) {
        opener->reportFinished();
    }
}

// The limit is tested before a frame starts, so a limit of 0 runs none. The returned count also
// includes frames stepped through runOneFrame(). Whichever way the loop ends, the exit hooks run
// before the return.
std::int64_t WindowHost::run() {
    while (!Application::isQuitRequested()) {
        if (options_.frames && frames_ >= *options_.frames) {
            break;
        }
        if (!frame()) {
            break;
        }
    }
    stop();
    return frames_;
}

// Drops the result of frame(), so a caller stepping this way has to look for a quit request
// itself. It does not run the exit hooks.
void WindowHost::runOneFrame() {
    frame();
}

void WindowHost::stop() {
    if (stopped_) {
        return;
    }
    // Set before the hooks run, so that neither a second call nor a hook that calls stop() runs
    // them again.
    stopped_ = true;
    for (const auto& hook : hooks_.atExit) {
        hook();
    }
}

bool WindowHost::frame() {
    const double frameStart = clock_.now();
    handleEvents();
    if (Application::isQuitRequested()) {
        return false;
    }
    updateLayout();
    frameClock_.advanceFrame();
    Time::beginFrame(frameClock_);
    for (const auto& hook : hooks_.beforeFrame) {
        hook();
    }
    drewFrame_ = false;
    SceneManager::runFrame([this] { renderFrame(); });
    for (const auto& hook : hooks_.afterFrame) {
        hook();
    }
    reportFinishedLaunches();
    ++frames_;
    // What SDL or a script feeds from here on belongs to the next frame.
    Input::beginFrame();
    const bool screenshot = options_.screenshotAfter && frames_ >= *options_.screenshotAfter;
    if (drewFrame_ || screenshot) {
        present(screenshot);
    }
    if (screenshot) {
        return false;
    }
    updateTextInput();
    paceFrame(clock_.now() - frameStart);
    return true;
}

void WindowHost::paceFrame(double spent) {
    if (fixedStepFrames()) {
        return;  // an export goes as fast as the work allows
    }
    if (!drewFrame_) {
        // No present to pace the loop: wait for something to happen instead of spinning.
        waitIdle(kMinimumFrameSeconds - spent);
    } else if (!vsync_ && spent < kMinimumFrameSeconds) {
        SDL_Delay(static_cast<Uint32>((kMinimumFrameSeconds - spent) * 1000.0));
    }
}

void WindowHost::setFixedStepFrames(bool on) {
    frameClock_.setStepping(on);
    lastExportRepaint_ = -1.0;
    renderRequested_ = true;
}

bool WindowHost::exportRepaintDue() {
    constexpr double kExportRepaintSeconds = 0.25;
    const double now = clock_.now();
    if (lastExportRepaint_ >= 0.0 && now - lastExportRepaint_ < kExportRepaintSeconds) {
        return false;
    }
    lastExportRepaint_ = now;
    return true;
}

void WindowHost::handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Input may change what shows, and window events (expose, resize) need a fresh picture.
        RenderInvalidation::raise();
        handleEvent(event);
    }
    const bool ctrlLetGo = !pinch_.byGesture && (SDL_GetModState() & KMOD_CTRL) == 0;
    if (pinch_.active && (ctrlLetGo || clock_.now() - pinch_.lastWheel > kPinchIdleSeconds)) {
        endPinch();
    }
}

void WindowHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            Application::quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                handleMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEMOTION: {
            const Vector2 p = toDrawable(event.motion.x, event.motion.y);
            const bool modal = dialogs() != nullptr && dialogs()->current() != nullptr;
            if (!modal && !pinch_.active && (mouseDown_ || box_.contains(p))) {
                Input::pointerMove(0, box_.toScreen(p));
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            handleWheel(event.wheel);
            break;
        case SDL_MULTIGESTURE:
            handleTwoFingerGesture(event.mgesture);
            break;
        case SDL_FINGERUP:
            if (pinch_.active && pinch_.byGesture) {
                endPinch();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key, event.type == SDL_KEYDOWN);
            break;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            handleDrop(event.drop);
            break;
        case SDL_TEXTINPUT:
            if (dialogs() == nullptr || dialogs()->current() == nullptr) {
                Input::text(event.text.text);
            }
            break;
        default:
            break;
    }
}

void WindowHost::handleMouseButton(const SDL_MouseButtonEvent& button, bool down) {
    const Vector2 p = toDrawable(button.x, button.y);
    if (OverlayDialogService* d = dialogs(); d != nullptr && d->current() != nullptr) {
        // The dialog is drawn into the frame and takes frame coordinates, while the scene's input
        // takes screen coordinates; hence toFrame() here and toScreen() for the pointer calls.
        const Vector2 inFrame = box_.toFrame(p);
        if (down) {
            d->pointerDown(inFrame, box_.width, box_.height);
        } else {
            d->pointerUp(inFrame, box_.width, box_.height);
        }
        if (mouseDown_ && !down) {
            // A press that began before the dialog opened still ends for the scene.
            Input::pointerUp(0, box_.toScreen(p));
            mouseDown_ = false;
        }
        return;
    }
    // Lifts the pinch's pointer 0 before the mouse presses the same pointer.
    if (pinch_.active) {
        endPinch();
    }
    // A press on the bars around the picture is ignored, and so is its release, since mouseDown_
    // stays false. A press that began inside is always matched by a release, wherever the button
    // comes up.
    if (down && box_.contains(p)) {
        mouseDown_ = true;
        Input::pointerDown(0, box_.toScreen(p));
    } else if (!down && mouseDown_) {
        mouseDown_ = false;
        Input::pointerUp(0, box_.toScreen(p));
    }
}

void WindowHost::handleWheel(const SDL_MouseWheelEvent& wheel) {
    if (dialogs() != nullptr && dialogs()->current() != nullptr) {
        return;
    }
    int mx = 0;
    int my = 0;
    SDL_GetMouseState(&mx, &my);
    const Vector2 p = toDrawable(mx, my);
    if (!box_.contains(p)) {
        return;
    }
    // With flipped ("natural") scrolling SDL reports the opposite sign; this turns it back, so a
    // notch means the same on every setup.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    const Vector2 notches{wheel.preciseX * flip, wheel.preciseY * flip};
    const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    // With the button held, pointer 0 is already down and cannot become a finger, so Ctrl + wheel
    // scrolls as usual.
    if (!ctrl || mouseDown_) {
        Input::scroll(box_.toScreen(p), notches);
        return;
    }
    // Ctrl + wheel: two fingers around the pointer, spreading apart when the wheel turns away.
    const Vector2 half{0.5f, 0.0f};
    if (!pinch_.active) {
        pinch_.active = true;
        // The centre is fixed by the first notch. Later notches change only the distance, even if
        // the mouse has moved since.
        pinch_.centre = box_.toScreen(p);
        pinch_.distance = kPinchStartDistance;
        Input::pointerDown(0, pinch_.centre - half * pinch_.distance);
        Input::pointerDown(kPinchFinger, pinch_.centre + half * pinch_.distance);
    }
    pinch_.lastWheel = clock_.now();
    // One notch away takes 200 to 220, so the fingers stand 110 to each side; one notch back
    // returns to 200. Fractional notches from a touchpad scale in between. The lower bound keeps
    // the fingers from meeting, and the upper one is four times the picture's longer side.
    pinch_.distance = std::clamp(pinch_.distance * std::pow(kPinchStepFactor, notches.y), 20.0f,
                                 4.0f * static_cast<float>(std::max(box_.width, box_.height)));
    Input::pointerMove(0, pinch_.centre - half * pinch_.distance);
    Input::pointerMove(kPinchFinger, pinch_.centre + half * pinch_.distance);
}

void WindowHost::handleTwoFingerGesture(const SDL_MultiGestureEvent& gesture) {
    // A trackpad's fingers are not on the screen: they become two fingers around the pointer that
    // spread by the gesture's change of distance (a fraction of the pad's diagonal).
    if (gesture.numFingers != 2 || mouseDown_ ||
        (dialogs() != nullptr && dialogs()->current() != nullptr)) {
        return;
    }
    if (pinch_.active && !pinch_.byGesture) {
        return;  // a Ctrl + wheel pinch runs
    }
    int mx = 0;
    int my = 0;
    SDL_GetMouseState(&mx, &my);
    const Vector2 p = toDrawable(mx, my);
    const Vector2 half{0.5f, 0.0f};
    if (!pinch_.active) {
        if (!box_.contains(p)) {
            return;
        }
        pinch_.active = true;
        pinch_.byGesture = true;
        pinch_.centre = box_.toScreen(p);
        pinch_.distance = kPinchStartDistance;
        Input::pointerDown(0, pinch_.centre - half * pinch_.distance);
        Input::pointerDown(kPinchFinger, pinch_.centre + half * pinch_.distance);
    }
    pinch_.lastWheel = clock_.now();
    const auto diagonal =
        std::hypot(static_cast<float>(box_.width), static_cast<float>(box_.height));
    pinch_.distance =
        std::clamp(pinch_.distance + gesture.dDist * diagonal, 20.0f, 4.0f * diagonal);
    Input::pointerMove(0, pinch_.centre - half * pinch_.distance);
    Input::pointerMove(kPinchFinger, pinch_.centre + half * pinch_.distance);
}

void WindowHost::endPinch() {
    const Vector2 half{0.5f, 0.0f};
    Input::pointerUp(0, pinch_.centre - half * pinch_.distance);
    Input::pointerUp(kPinchFinger, pinch_.centre + half * pinch_.distance);
    pinch_.active = false;
    pinch_.byGesture = false;
}

void WindowHost::handleKey(const SDL_KeyboardEvent& key, bool down) {
    const Key mapped = keyFor(key.keysym.sym);
    if (OverlayDialogService* d = dialogs(); d != nullptr && d->current() != nullptr) {
        // The dialog is modal: Return answers it with its main button, Escape with its cancel
        // button; nothing reaches the app.
        if (down && (mapped == Key::Return || mapped == Key::KeypadEnter)) {
            d->pressDefault();
        } else if (down && mapped == Key::Escape) {
            d->pressCancel();
        }
        return;
    }
    if (mapped == Key::Unknown || backKeyClosesGallery(mapped, down)) {
        return;
    }
    if (!down) {
        Input::keyUp(mapped);
        return;
    }
    if (key.repeat != 0) {
        // A held key repeats as fresh presses, so holding Backspace keeps deleting.
        Input::keyUp(mapped);
    }
    Input::keyDown(mapped);
}

// Keeps SDL's text input in step with the focused field. No event system, no selection, or a
// read-only or unfocused field all count as not editing. SDL is called only when the answer
// changes.
void WindowHost::updateTextInput() {
    bool editing = false;
    if (ui::EventSystem* events = ui::EventSystem::current()) {
        if (Object* selected = events->selectedGameObject()) {
            const auto* field = selected->getComponent<ui::InputField>();
            editing = field != nullptr && field->isFocused() && !field->readOnly;
        }
    }
    if (editing == textInput_) {
        return;
    }
    textInput_ = editing;
    if (editing) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void WindowHost::updateLayout() {
    int w = 0;
    int h = 0;
    // The renderer's size is in real pixels, which on a high-density display exceeds the window's
    // size in points. The window size is only the fallback when the renderer cannot tell.
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) {
        SDL_GetWindowSize(window_.get(), &w, &h);
    }
    // This runs every frame, so an unchanged size must cost nothing: the texture and frame are
    // rebuilt only after a change, or when there is no texture yet.
    if (w == drawableWidth_ && h == drawableHeight_ && texture_) {
        return;
    }
    drawableWidth_ = w;
    drawableHeight_ = h;
    RenderInvalidation::raise();  // a new, empty frame
    box_ = Letterbox::fit(w, h);
    // The app is told the size of the letterboxed picture, not of the window, so its layout never
    // reaches into the bars.
    render::Screen::setSize(box_.width, box_.height);
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, box_.width, box_.height));
    if (!texture_) {
        throw WindowHostError(fmt::format("cannot make a {} x {} window texture ({})", box_.width,
                                          box_.height, SDL_GetError()));
    }
    // Textures with alpha blend by default, which would mix translucent pixels with the black
    // beneath. The frame should replace it outright.
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    // Must have the same size as texture_, because present() copies the frame into the whole
    // texture.
    frame_ = render::Texture::create(box_.width, box_.height);
}

// Scales window points to drawable pixels, aiming at the middle of the point. With a window 800
// wide and a drawable 1600 wide, x = 10 gives (10 + 0.5) * 2 = 21. A window of size zero uses a
// factor of 1 instead of dividing by zero.
Vector2 WindowHost::toDrawable(int windowX, int windowY) const {
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(drawableHeight_) / static_cast<float>(wh) : 1.0f;
    return {(static_cast<float>(windowX) + 0.5f) * sx, (static_cast<float>(windowY) + 0.5f) * sy};
}

bool WindowHost::overlayShown() {
    OverlayDialogService* d = dialogs();
    OverlayToastService* t = toasts();
    return (d != nullptr && d->current() != nullptr) || (t != nullptr && t->currentText());
}

void WindowHost::waitIdle(double seconds) {
    // Rounds down to whole milliseconds, so a frame that used up its time, or has less than 1 ms
    // left, does not wait.
    const int ms = static_cast<int>(seconds * 1000.0);
    if (ms <= 0) {
        return;
    }
    if (hooks_.ioPending && hooks_.waitForIo && hooks_.ioPending()) {
        hooks_.waitForIo(ms);  // events that come meanwhile wait in SDL's queue for next frame
    } else {
        // With a null event SDL only waits and leaves the event in the queue, where handleEvents()
        // finds it on the next pass.
        SDL_WaitEventTimeout(nullptr, ms);
    }
}

void WindowHost::renderFrame() {
    if (fixedStepFrames()) {
        if (!exportRepaintDue()) {
            drewFrame_ = false;
            return;
        }
        renderRequested_ = true;
    }
    // Overlays are drawn over the frame and fade on their own clock: drawn while shown and once
    // more as they go. A pending screenshot needs a fresh frame of the app.
    const bool sceneChanged = changes_.needsRender(box_.width, box_.height);
    const bool overlay = overlayShown();
    drewFrame_ = sceneChanged || overlay || overlayWasShown_ || renderRequested_ ||
                 render::ScreenCapture::instance().hasPendingScreenshot();
    overlayWasShown_ = overlay;
    renderRequested_ = false;
    if (!drewFrame_) {
        return;
    }
    ++framesDrawn_;
    changes_.rendered();
    FrameRenderer::render(*frame_);
    // The app's own screenshots show the app, not the system's overlay.
    render::ScreenCapture::instance().frameRendered(*frame_);
    OverlayDialogService* d = dialogs();
    OverlayToastService* t = toasts();
    if (OverlayStack::showsAnything(d, t)) {
        render::CairoContextPtr cr(cairo_create(frame_->surface()));
        OverlayStack::draw(cr.get(), d, t, box_.width, box_.height);
        cr.reset();
        frame_->apply();
    }
}

void WindowHost::present(bool saveFirst) {
    // The pitch is in bytes: four for each ARGB pixel, over the full stride, which may be wider
    // than the picture.
    SDL_UpdateTexture(texture_.get(), nullptr, frame_->data(), frame_->stridePixels() * 4);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    // Paints the bars. The back buffer's content is undefined after a present, so it has to be
    // cleared each time.
    SDL_RenderClear(renderer_.get());
    const SDL_Rect target{box_.x, box_.y, box_.width, box_.height};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    // The read-back has to come before SDL_RenderPresent, after which the back buffer can no
    // longer be relied on.
    if (saveFirst) {
        saveScreenshot();
    }
    SDL_RenderPresent(renderer_.get());
}

void WindowHost::saveScreenshot() {
    // Read back what the window shows, bars included, rather than the frame we meant to show.
    auto shot = render::Texture::create(drawableWidth_, drawableHeight_);
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->data(),
                             shot->stridePixels() * 4) != 0) {
        throw std::runtime_error(options_.screenshotFile.string() +
                                 ": cannot read the window back (" + SDL_GetError() + ")");
    }
    for (int y = 0; y < shot->height(); ++y) {
        for (std::uint32_t& pixel : shot->row(y)) {
            // Sets only the alpha byte and leaves the colour alone: 0x00112233 becomes 0xFF112233.
            // Otherwise the PNG could come out see-through.
            pixel |= 0xFF000000u;  // the window is opaque
        }
    }
    shot->apply();
    FrameImageFile::savePng(*shot, options_.screenshotFile);
    Log::log("window screenshot saved to " + options_.screenshotFile.string());
}

}  // namespace eng::host
