#pragma once

#include <optional>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/host/ObjectPath.h"

namespace eng::host {

// One line of a script, checked and ready to run.
struct ScriptCommand {
    enum class Kind {
        Wait,            // frames
        WaitUntil,       // path, condition, seconds
        WaitIdle,        // seconds
        Tap,             // path
        Drag,            // path, delta (screen pixels, y down)
        Pinch,           // path, factor
        Type,            // path, text
        Key,             // text = back, enter or space
        Pick,            // text = file
        Dialog,          // text = button label
        ExpectLog,       // text
        ExpectToast,     // text
        ExpectShare,     // text
        ExpectText,      // path, text
        Screenshot,      // text = file
        ExpectImage,     // path, delta = expected size in pixels, text = "#RRGGBB"
        MarkTextures,    // remembers the engine's live texture count
        ExpectTextures,  // the live texture count is the one remembered
        Quit,
    };
    enum class Condition { Shown, Hidden, Exists, Gone };

    Kind kind = Kind::Quit;
    int line = 0;
    // The line as written, for messages.
    std::string source;
    std::optional<ObjectPath> path;
    std::string text;
    Condition condition = Condition::Shown;
    long frames = 0;
    double seconds = 0.0;
    double factor = 1.0;
    Vector2 delta;
};

}  // namespace eng::host
