#pragma once

#include <functional>

#include "app/MakeOptions.h"
#include "engine/host/FrameHooks.h"

namespace zorvik {

// `zorvik make`: photos and a template in, the path of an MP4 out, in one process that runs the
// app headless on its main scene and drives its screens (MakeDriver). Exit codes: 0 with the
// path on standard output; 1 on a failure, with the reason on standard error; 2 for a usage
// error. Photos are checked before the app starts.
class MakeCommand {
  public:
    // What the program shares with its other modes.
    struct Environment {
        // Paths and the server from the options; throws std::exception on bad values.
        std::function<void(const MakeOptions&)> applySettings;
        // Network polling, offline audio at framesPerSecond and I/O waits around each frame.
        std::function<eng::host::FrameHooks(int framesPerSecond)> frameHooks;
    };

    // Whether the command line asks for this command ("zorvik make ...").
    static bool isInvoked(int argc, const char* const* argv);
    static int main(int argc, const char* const* argv, const Environment& environment);
};

}  // namespace zorvik
