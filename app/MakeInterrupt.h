#pragma once

namespace zorvik {

// SIGINT, SIGTERM and SIGHUP during `zorvik make`: the signal is noted and the make ends at the
// next frame as a quit does (the recording is abandoned and its work file removed), instead of
// dying with its temporary files in place.
class MakeInterrupt {
  public:
    // Installs the handlers until restore().
    static void install();
    static void restore();
    // The signal that arrived, or 0.
    static int signal();
    // The exit code a shell gives a process ended by that signal (128 + its number).
    static int exitCode() { return 128 + signal(); }
};

}  // namespace zorvik
