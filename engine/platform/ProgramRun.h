#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace eng::platform {

// Runs a helper program of the desktop with an argument vector (never through a shell, so
// nothing in an argument is interpreted), hands it its standard input and waits a bounded time
// for it to exit. Programs that serve in the background after they are done (clipboard owners)
// fork and exit, and their background part keeps nothing of ours but what it reads.
class ProgramRun {
  public:
    struct Outcome {
        bool ran = false;  // started and exited by itself within the time
        int exitStatus = -1;
        std::string errorText;  // its standard error, or why it could not be run
        bool succeeded() const { return ran && exitStatus == 0; }
        // A line for the log: "xclip exited with status 1: Error: Can't open display".
        std::string describe(const std::string& program) const;
    };

    static Outcome run(const std::vector<std::string>& argv, const std::string& input,
                       std::chrono::milliseconds timeout);
};

}  // namespace eng::platform
