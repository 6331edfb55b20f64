#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/Key.h"

namespace eng::ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse, which is finger 0). Positions are screen pixels, origin bottom-left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// One pointer happening of this frame, in the order the host reported it.
struct PointerInput {
    enum class Kind { Down, Move, Up, Scroll };
    Kind kind = Kind::Move;
    int pointerId = 0;
    Vector2 position;
    // Wheel notches (y > 0: away from the user) for Scroll.
    Vector2 scrollDelta;
};

// Input state of the current frame. The host feeds what happened (pointerDown, key, text ...)
// and calls beginFrame() once at the start of every frame, before anything reads it; the app
// polls (touches, GetKeyDown) and the EventSystem replays the pointer happenings in order.
class Input {
  public:
    // ---- host side ----
    static void beginFrame();
    static void pointerDown(int pointerId, Vector2 screenPosition);
    static void pointerMove(int pointerId, Vector2 screenPosition);
    static void pointerUp(int pointerId, Vector2 screenPosition);
    static void scroll(Vector2 screenPosition, Vector2 notches);
    static void keyDown(Key key);
    static void keyUp(Key key);
    static void text(std::string_view utf8);
    // Forgets everything (tests, a new host).
    static void reset();

    // ---- app side ----
    static int touchCount();
    static const Touch& getTouch(int index);
    static const std::vector<Touch>& touches();
    static Vector2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // Takes this frame's press of key: whoever reads it later in the frame sees no press (a text
    // field that ends editing on Escape keeps the screen under it from going back as well).
    static void consumeKeyDown(Key key);
    // The system clipboard's text ("" without one); the host provides the reader.
    static std::string clipboardText();
    static void setClipboardReader(std::function<std::string()> reader);
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();

    // This frame's pointer happenings and a counter that changes every frame, so a consumer can
    // tell which ones it has already handled.
    static const std::vector<PointerInput>& pointerEvents();
    static std::uint64_t frameSerial();
};

}  // namespace eng::ui
