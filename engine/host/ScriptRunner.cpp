#include "engine/host/ScriptRunner.h"

#include <chrono>

#include <fmt/format.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/host/FrameImageFile.h"
#include "engine/host/ObjectVisibility.h"
#include "engine/host/ScriptError.h"
#include "engine/host/ScriptHost.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace eng::host {
namespace {

using Kind = ScriptCommand::Kind;
using Condition = ScriptCommand::Condition;

bool holds(Condition condition, const Object* object) {
    switch (condition) {
        case Condition::Shown:
            return object != nullptr && ObjectVisibility::isShown(*object);
        case Condition::Hidden:
            return object == nullptr || !ObjectVisibility::isShown(*object);
        case Condition::Exists:
            return object != nullptr;
        case Condition::Gone:
            return object == nullptr;
    }
    return false;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describePoint(Vector2 p) {
    return fmt::format("({:.0f}, {:.0f})", p.x, p.y);
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptHost& host) : host_(host) {
    previousSink_ = Log::setSink([this](const Log::Line& line) {
        logLines_.push_back(line.text);
        if (previousSink_) {
            previousSink_(line);
        } else {
            Log::writeToConsole(line);
        }
    });
}

ScriptRunner::~ScriptRunner() {
    Log::setSink(std::move(previousSink_));
}

ScriptRunner::Result ScriptRunner::run(const Script& script) {
    for (const ScriptCommand& command : script.commands()) {
        const std::string where = script.displayName() + ":" + std::to_string(command.line) + ": ";
        if (Application::isQuitRequested()) {
            return {1, where + "the app quit before this command"};
        }
        if (command.kind == Kind::Quit) {
            return {0, {}};
        }
        try {
            execute(command);
        } catch (const Failure& failure) {
            return {1, where + failure.message};
        } catch (const ScriptError& error) {
            return {2, where + error.what()};
        }
    }
    return {0, {}};
}

void ScriptRunner::execute(const ScriptCommand& command) {
    switch (command.kind) {
        case Kind::Wait:
            for (long i = 0; i < command.frames && !Application::isQuitRequested(); ++i) {
                frame();
            }
            break;
        case Kind::WaitUntil:
            waitUntil(command);
            break;
        case Kind::WaitIdle:
            waitIdle(command);
            break;
        case Kind::Tap:
            tap(command);
            break;
        case Kind::Drag:
            drag(command);
            break;
        case Kind::Pinch:
            pinch(command);
            break;
        case Kind::Type:
            type(command);
            break;
        case Kind::Key:
            key(command);
            break;
        case Kind::Pick:
            pick(command);
            break;
        case Kind::Dialog:
            pressDialogButton(command);
            break;
        case Kind::ExpectLog:
            expectLog(command);
            break;
        case Kind::ExpectToast:
            expectToast(command);
            break;
        case Kind::ExpectShare:
            expectShare(command);
            break;
        case Kind::ExpectText:
            expectText(command);
            break;
        case Kind::Screenshot:
            screenshot(command);
            break;
        case Kind::ExpectImage:
            expectImage(command);
            break;
        case Kind::MarkTextures:
            markedTextures_ = render::Texture::liveCount();
            break;
        case Kind::ExpectTextures:
            expectTexturesMarked();
            break;
        case Kind::Quit:
            break;
    }
}

void ScriptRunner::frame() {
    host_.runOneFrame();
}

Scene& ScriptRunner::scene() const {
    Scene* active = SceneManager::activeScene();
    if (active == nullptr) {
        throw Failure{"no scene is loaded"};
    }
    return *active;
}

Object& ScriptRunner::shownObject(const ScriptCommand& command, const char* verb) const {
    const ObjectPath& path = *command.path;
    Object* object = path.resolve(scene());
    if (object == nullptr) {
        throw Failure{fmt::format("{} {}: no such object ({})", verb, path.text(),
                                  path.describeMissing(scene()))};
    }
    if (!ObjectVisibility::isShown(*object)) {
        throw Failure{fmt::format("{} {}: not shown ({})", verb, path.text(),
                                  ObjectVisibility::describe(*object))};
    }
    return *object;
}

Vector2 ScriptRunner::reachablePoint(const ScriptCommand& command, const char* verb) const {
    Object& object = shownObject(command, verb);
    const std::string& path = command.path->text();
    ui::EventSystem* events = ui::EventSystem::current();
    if (events == nullptr) {
        throw Failure{fmt::format("{} {}: the scene has no event system", verb, path)};
    }
    const RectTransform& rect = object.rectTransform();
    const Vector2 world = rect.transformPoint(rect.rect().center());
    Vector2 screen = world;  // screen-space canvases: world units are screen pixels
    if (const render::Camera* camera = events->eventCamera.get()) {
        screen = camera->worldToScreenPoint({world.x, world.y, 0.0f}).xy();
    }
    const Object* hit = events->raycast(screen);
    if (hit == &object || (hit != nullptr && hit->isDescendantOf(object))) {
        return screen;
    }
    if (hit == nullptr) {
        throw Failure{fmt::format("{} {}: nothing takes a pointer at its centre {}", verb, path,
                                  describePoint(screen))};
    }
    if (object.isDescendantOf(*hit)) {
        throw Failure{fmt::format("{} {}: it takes no pointers; the finger would land on {}", verb,
                                  path, hit->path())};
    }
    throw Failure{fmt::format("{} {}: covered by {}", verb, path, hit->path())};
}

void ScriptRunner::waitUntil(const ScriptCommand& command) {
    const ObjectPath& path = *command.path;
    // Seconds on the host's clock: frame steps headless, real time in the window.
    const Clock& clock = host_.frameClock();
    const double start = clock.now();
    for (;;) {
        const Object* object = path.resolve(scene());
        if (holds(command.condition, object)) {
            return;
        }
        if (clock.now() - start >= command.seconds - 1e-9 || Application::isQuitRequested()) {
            std::string seen;
            if (object == nullptr) {
                seen = "gone: " + path.describeMissing(scene());
            } else if (ObjectVisibility::isShown(*object)) {
                seen = "shown at " + object->path();
            } else {
                seen = "hidden: " + ObjectVisibility::describe(*object);
            }
            throw Failure{
                fmt::format("{}: waited {} s; it is {}", command.source, command.seconds, seen)};
        }
        frame();
    }
}

void ScriptRunner::waitIdle(const ScriptCommand& command) {
    // Background work (transfers, decodes, bundle openings) runs in real time while frames run on
    // the virtual clock, so the limit is real time too.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(command.seconds));
    while (host_.ioPending()) {
        if (std::chrono::steady_clock::now() >= deadline || Application::isQuitRequested()) {
            throw Failure{fmt::format("{}: waited {} s; background work is still running",
                                      command.source, command.seconds)};
        }
        frame();
    }
    frame();  // what arrived is applied on the next frame
}

void ScriptRunner::tap(const ScriptCommand& command) {
    const Vector2 point = reachablePoint(command, "tap");
    ui::Input::pointerDown(0, point);
    frame();
    ui::Input::pointerUp(0, point);
    frame();
}

void ScriptRunner::drag(const ScriptCommand& command) {
    const Vector2 start = reachablePoint(command, "drag");
    // Scripts give y downwards, as one reads a screenshot; screen points grow upwards.
    const Vector2 delta{command.delta.x, -command.delta.y};
    ui::Input::pointerDown(0, start);
    frame();
    for (int i = 1; i <= kGestureFrames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kGestureFrames);
        ui::Input::pointerMove(0, start + delta * t);
        frame();
    }
    ui::Input::pointerUp(0, start + delta);
    frame();
}

void ScriptRunner::pinch(const ScriptCommand& command) {
    const Vector2 centre = reachablePoint(command, "pinch");
    const float startHalf = kPinchStartDistance * 0.5f;
    const float endHalf = startHalf * static_cast<float>(command.factor);
    auto fingers = [&](float half) {
        return std::pair{centre - Vector2{half, 0.0f}, centre + Vector2{half, 0.0f}};
    };
    auto [a, b] = fingers(startHalf);
    ui::Input::pointerDown(0, a);
    ui::Input::pointerDown(1, b);
    frame();
    for (int i = 1; i <= kGestureFrames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kGestureFrames);
        std::tie(a, b) = fingers(startHalf + (endHalf - startHalf) * t);
        ui::Input::pointerMove(0, a);
        ui::Input::pointerMove(1, b);
        frame();
    }
    ui::Input::pointerUp(0, a);
    ui::Input::pointerUp(1, b);
    frame();
}

void ScriptRunner::type(const ScriptCommand& command) {
    Object& object = shownObject(command, "type");
    auto* field = object.getComponent<ui::InputField>();
    if (field == nullptr) {
        throw Failure{fmt::format("type {}: not an input field", command.path->text())};
    }
    tap(command);
    if (!field->isFocused()) {
        throw Failure{fmt::format("type {}: the field did not start editing when tapped",
                                  command.path->text())};
    }
    ui::Input::text(command.text);
    frame();
}

void ScriptRunner::key(const ScriptCommand& command) {
    const ui::Key key = command.text == "enter"   ? ui::Key::Return
                        : command.text == "space" ? ui::Key::Space
                                                  : ui::Key::Escape;
    ui::Input::keyDown(key);
    frame();
    ui::Input::keyUp(key);
    frame();
}

void ScriptRunner::pick(const ScriptCommand& command) {
    auto* picker =
        dynamic_cast<platform::QueuedGalleryPicker*>(&platform::Services::galleryPicker());
    if (picker == nullptr) {
        throw Failure{"pick: this host's gallery does not take scripted picks"};
    }
    picker->enqueue(command.text);
}

void ScriptRunner::pressDialogButton(const ScriptCommand& command) {
    platform::DialogService& dialogs = platform::Services::dialog();
    const platform::DialogService::Dialog* shown = dialogs.current();
    if (shown == nullptr) {
        throw Failure{fmt::format("dialog {}: no dialog is shown", quoted(command.text))};
    }
    std::string buttons;
    for (const std::string& label : shown->buttons) {
        buttons += (buttons.empty() ? "" : ", ") + quoted(label);
    }
    const std::string title = shown->title;
    if (!dialogs.press(command.text)) {
        throw Failure{fmt::format("dialog {}: the dialog {} has no such button (buttons: {})",
                                  quoted(command.text), quoted(title), buttons)};
    }
}

void ScriptRunner::expectLog(const ScriptCommand& command) {
    for (std::size_t i = logCursor_; i < logLines_.size(); ++i) {
        if (logLines_[i].find(command.text) != std::string::npos) {
            logCursor_ = i + 1;
            return;
        }
    }
    std::string recent;
    const std::size_t from = logLines_.size() > logCursor_ + 5 ? logLines_.size() - 5 : logCursor_;
    for (std::size_t i = from; i < logLines_.size(); ++i) {
        recent += "\n    " + logLines_[i];
    }
    throw Failure{
        fmt::format("expect-log {}: not logged{}", quoted(command.text),
                    recent.empty() ? " (nothing new was logged)" : "; the latest lines:" + recent)};
}

void ScriptRunner::expectToast(const ScriptCommand& command) {
    auto* toasts = dynamic_cast<platform::RecordingToastService*>(&platform::Services::toast());
    if (toasts == nullptr) {
        throw Failure{"expect-toast: this host does not record toasts"};
    }
    const auto& history = toasts->history();
    for (std::size_t i = toastCursor_; i < history.size(); ++i) {
        if (history[i].find(command.text) != std::string::npos) {
            toastCursor_ = i + 1;
            return;
        }
    }
    std::string seen;
    for (std::size_t i = toastCursor_; i < history.size(); ++i) {
        seen += (seen.empty() ? "" : ", ") + quoted(history[i]);
    }
    throw Failure{fmt::format(
        "expect-toast {}: no such toast ({})", quoted(command.text),
        seen.empty() ? (toastCursor_ > 0 ? "none shown since the last match" : "no toast was shown")
                     : "shown: " + seen)};
}

void ScriptRunner::expectShare(const ScriptCommand& command) {
    auto* shares =
        dynamic_cast<platform::RecordingShareService*>(&platform::Services::shareSheet());
    if (shares == nullptr) {
        throw Failure{"expect-share: this host does not record share requests"};
    }
    const auto& history = shares->history();
    auto matches = [&](const platform::ShareService::Request& request) {
        return request.text.find(command.text) != std::string::npos ||
               (request.file && request.file->string().find(command.text) != std::string::npos);
    };
    for (std::size_t i = shareCursor_; i < history.size(); ++i) {
        if (matches(history[i])) {
            shareCursor_ = i + 1;
            return;
        }
    }
    std::string seen;
    for (std::size_t i = shareCursor_; i < history.size(); ++i) {
        seen += (seen.empty() ? "" : ", ") + quoted(history[i].text);
        if (history[i].file) {
            seen += " with " + history[i].file->string();
        }
    }
    throw Failure{fmt::format(
        "expect-share {}: no such share request ({})", quoted(command.text),
        seen.empty() ? (shareCursor_ > 0 ? "none since the last match" : "nothing was shared")
                     : "shared: " + seen)};
}

void ScriptRunner::expectText(const ScriptCommand& command) {
    const ObjectPath& path = *command.path;
    Object* object = path.resolve(scene());
    if (object == nullptr) {
        throw Failure{fmt::format("expect-text {}: no such object ({})", path.text(),
                                  path.describeMissing(scene()))};
    }
    const auto* text = object->getComponent<ui::Text>();
    if (text == nullptr) {
        throw Failure{fmt::format("expect-text {}: not a text element", path.text())};
    }
    if (text->text.find(command.text) == std::string::npos) {
        throw Failure{fmt::format("expect-text {} {}: it shows {}", path.text(),
                                  quoted(command.text), quoted(text->text))};
    }
}

namespace {

// The colour most of a picture's pixels have, sampled on a grid and grouped by their top bits.
std::uint32_t dominantColour(const render::Texture& texture) {
    std::map<std::uint32_t, int> counts;
    constexpr int kGrid = 24;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const Color c = texture.getPixel((2 * i + 1) * texture.width() / (2 * kGrid),
                                             (2 * j + 1) * texture.height() / (2 * kGrid));
            const auto channel = [](float v) {
                return static_cast<std::uint32_t>(std::lround(v * 255.0f)) & 0xE0u;
            };
            ++counts[(channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b)];
        }
    }
    std::uint32_t best = 0;
    int most = -1;
    for (const auto& [key, count] : counts) {
        if (count > most) {
            best = key;
            most = count;
        }
    }
    return best;
}

}  // namespace

void ScriptRunner::expectImage(const ScriptCommand& command) {
    const ObjectPath& path = *command.path;
    Object* object = path.resolve(scene());
    if (object == nullptr) {
        throw Failure{fmt::format("expect-image {}: no such object ({})", path.text(),
                                  path.describeMissing(scene()))};
    }
    const auto* image = object->getComponent<ui::Image>();
    if (image == nullptr) {
        throw Failure{fmt::format("expect-image {}: not an image element", path.text())};
    }
    const std::shared_ptr<render::Texture> texture = image->texture();
    if (!texture || texture->isDestroyed()) {
        throw Failure{fmt::format("expect-image {}: it shows no picture", path.text())};
    }
    const int width = static_cast<int>(command.delta.x);
    const int height = static_cast<int>(command.delta.y);
    if (texture->width() != width || texture->height() != height) {
        throw Failure{fmt::format("expect-image {}: its picture is {} x {}, not {} x {}",
                                  path.text(), texture->width(), texture->height(), width, height)};
    }
    const auto wanted =
        static_cast<std::uint32_t>(std::strtoul(command.text.c_str() + 1, nullptr, 16));
    const std::uint32_t seen = dominantColour(*texture);
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((wanted >> shift) & 0xFFu);
        const int b = static_cast<int>((seen >> shift) & 0xFFu);
        if (std::abs(a - b) > 40) {
            throw Failure{fmt::format("expect-image {}: its picture is mostly #{:06X}, not {}",
                                      path.text(), seen, command.text)};
        }
    }
}

void ScriptRunner::expectTexturesMarked() const {
    if (markedTextures_ < 0) {
        throw Failure{"expect-textures-marked: no mark-textures before it"};
    }
    const std::int64_t now = render::Texture::liveCount();
    if (now != markedTextures_) {
        throw Failure{fmt::format("expect-textures-marked: {} textures hold pixels, {} at the mark",
                                  now, markedTextures_)};
    }
}

void ScriptRunner::screenshot(const ScriptCommand& command) {
    host_.requestRender();
    frame();
    const auto& picture = host_.lastFrame();
    if (!picture) {
        throw Failure{"screenshot " + command.text + ": no frame was drawn"};
    }
    try {
        FrameImageFile::savePng(*picture, command.text);
    } catch (const std::runtime_error& e) {
        throw Failure{std::string("screenshot: ") + e.what()};
    }
}

}  // namespace eng::host
