#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Vector2.h"
#include "engine/host/Script.h"

namespace eng {
class Object;
class Scene;
}  // namespace eng

namespace eng::host {

class ScriptHost;

// Plays a script against the active scene of a host (headless or the window), frame by frame. Input
// goes the way a finger's would: taps, drags and pinches are pointer happenings at the object's
// rect centre on screen, handled by the scene's event system, so a covered control cannot be
// tapped.
//
// Exit codes: 0 when the script ran to its end or to quit; 1 when a wait-until, expect-* or an
// action failed (the message says what was expected and what was seen); 2 for script errors.
// Log lines are recorded from construction on (create the runner before the scene loads to see
// start-up lines) and still reach the previous log sink.
class ScriptRunner {
  public:
    struct Result {
        int exitCode = 0;
        std::string message;  // "file:line: ..." when the script failed
    };

    explicit ScriptRunner(ScriptHost& host);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    Result run(const Script& script);

    // How many frames a drag or pinch takes from press to release.
    static constexpr int kGestureFrames = 10;
    // Finger distance at the start of a pinch, in screen pixels.
    static constexpr float kPinchStartDistance = 200.0f;

  private:
    struct Failure {
        std::string message;
    };

    void execute(const ScriptCommand& command);
    void frame();
    Scene& scene() const;
    Object& shownObject(const ScriptCommand& command, const char* verb) const;
    // The object's rect centre in screen points, after checking a finger would land on it.
    Vector2 reachablePoint(const ScriptCommand& command, const char* verb) const;

    void waitUntil(const ScriptCommand& command);
    void waitIdle(const ScriptCommand& command);
    void tap(const ScriptCommand& command);
    void drag(const ScriptCommand& command);
    void pinch(const ScriptCommand& command);
    void type(const ScriptCommand& command);
    void key(const ScriptCommand& command);
    void pick(const ScriptCommand& command);
    void pressDialogButton(const ScriptCommand& command);
    void expectLog(const ScriptCommand& command);
    void expectToast(const ScriptCommand& command);
    void expectShare(const ScriptCommand& command);
    void expectText(const ScriptCommand& command);
    void screenshot(const ScriptCommand& command);
    // The image at the path shows a texture of the size given whose most common colour is the
    // one given (within a small tolerance per channel).
    void expectImage(const ScriptCommand& command);
    void expectTexturesMarked() const;

    ScriptHost& host_;
    Log::Sink previousSink_;
    std::vector<std::string> logLines_;
    std::size_t logCursor_ = 0;
    std::size_t toastCursor_ = 0;
    std::size_t shareCursor_ = 0;
    std::int64_t markedTextures_ = -1;
};

}  // namespace eng::host
