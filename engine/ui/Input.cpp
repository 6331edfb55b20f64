#include "engine/ui/Input.h"

#include <algorithm>
#include <array>

namespace eng::ui {
namespace {

constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

struct InputState {
    std::vector<Touch> touches;
    std::vector<PointerInput> events;
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    bool anyDown = false;
    std::string typed;
    Vector2 mouse;
    Vector2 wheel;
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    std::uint64_t serial = 1;

    InputState() {
        touches.reserve(10);
        events.reserve(64);
        typed.reserve(64);
    }
};

InputState& state() {
    static InputState s;
    return s;
}

std::size_t index(Key key) {
    return std::min(static_cast<std::size_t>(key), kKeys - 1);
}

Touch* findTouch(int id) {
    for (Touch& t : state().touches) {
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return &t;
        }
    }
    return nullptr;
}

}  // namespace

void Input::beginFrame() {
    InputState& s = state();
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.events.clear();
    s.down.fill(false);
    s.up.fill(false);
    s.anyDown = false;
    s.typed.clear();
    s.wheel = {};
    s.mouseDown = s.mouseUp = false;
    ++s.serial;
}

void Input::pointerDown(int pointerId, Vector2 position) {
    InputState& s = state();
    if (Touch* existing = findTouch(pointerId)) {
        existing->phase = TouchPhase::Ended;  // a lost up: end the old touch first
    }
    s.touches.push_back({pointerId, position, {}, TouchPhase::Began});
    s.events.push_back({PointerInput::Kind::Down, pointerId, position, {}});
    if (pointerId == 0) {
        s.mouse = position;
        s.mouseHeld = s.mouseDown = true;
    }
}

void Input::pointerMove(int pointerId, Vector2 position) {
    InputState& s = state();
    if (Touch* t = findTouch(pointerId)) {
        t->deltaPosition += position - t->position;
        t->position = position;
        if (t->phase != TouchPhase::Began) {
            t->phase = TouchPhase::Moved;
        }
    }
    s.events.push_back({PointerInput::Kind::Move, pointerId, position, {}});
    if (pointerId == 0) {
        s.mouse = position;
    }
}

void Input::pointerUp(int pointerId, Vector2 position) {
    InputState& s = state();
    if (Touch* t = findTouch(pointerId)) {
        t->deltaPosition += position - t->position;
        t->position = position;
        t->phase = TouchPhase::Ended;
    }
    s.events.push_back({PointerInput::Kind::Up, pointerId, position, {}});
    if (pointerId == 0) {
        s.mouse = position;
        s.mouseHeld = false;
        s.mouseUp = true;
    }
}

void Input::scroll(Vector2 position, Vector2 notches) {
    InputState& s = state();
    s.wheel += notches;
    s.mouse = position;
    s.events.push_back({PointerInput::Kind::Scroll, 0, position, notches});
}

void Input::keyDown(Key key) {
    InputState& s = state();
    if (!s.held[index(key)]) {
        s.down[index(key)] = true;
        s.anyDown = true;
    }
    s.held[index(key)] = true;
}

void Input::keyUp(Key key) {
    InputState& s = state();
    s.held[index(key)] = false;
    s.up[index(key)] = true;
}

void Input::text(std::string_view utf8) {
    state().typed.append(utf8);
}

void Input::reset() {
    const std::uint64_t serial = state().serial;
    state() = InputState{};
    state().serial = serial + 1;  // consumers must not mistake the new frame for the old one
}

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

const Touch& Input::getTouch(int i) {
    return state().touches.at(static_cast<std::size_t>(i));
}

const std::vector<Touch>& Input::touches() {
    return state().touches;
}

Vector2 Input::mousePosition() {
    return state().mouse;
}

bool Input::getMouseButton(int button) {
    return button == 0 && state().mouseHeld;
}

bool Input::getMouseButtonDown(int button) {
    return button == 0 && state().mouseDown;
}

bool Input::getMouseButtonUp(int button) {
    return button == 0 && state().mouseUp;
}

Vector2 Input::mouseScrollDelta() {
    return state().wheel;
}

bool Input::GetKey(Key key) {
    return state().held[index(key)];
}

bool Input::GetKeyDown(Key key) {
    return state().down[index(key)];
}

void Input::consumeKeyDown(Key key) {
    state().down[index(key)] = false;
}

namespace {
std::function<std::string()>& clipboardReader() {
    static std::function<std::string()> reader;
    return reader;
}
}  // namespace

std::string Input::clipboardText() {
    return clipboardReader() ? clipboardReader()() : std::string();
}

void Input::setClipboardReader(std::function<std::string()> reader) {
    clipboardReader() = std::move(reader);
}

bool Input::GetKeyUp(Key key) {
    return state().up[index(key)];
}

bool Input::anyKeyDown() {
    return state().anyDown;
}

const std::string& Input::inputString() {
    return state().typed;
}

const std::vector<PointerInput>& Input::pointerEvents() {
    return state().events;
}

std::uint64_t Input::frameSerial() {
    return state().serial;
}

}  // namespace eng::ui
