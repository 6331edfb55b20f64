#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::content {

// Runs a program with an argument vector (no shell), its standard output and error going to a
// log file, and waits for it up to a time limit, after which it is killed.
class MakeProcess {
  public:
    struct Result {
        bool finished = false;  // exited by itself within the time limit
        int exitCode = -1;      // when finished; -1 when it did not exit normally
        std::string logTail;    // the end of the log, for messages
    };

    // Throws std::runtime_error when the program cannot be started.
    static Result run(const std::vector<std::string>& argv, const std::filesystem::path& log,
                      std::chrono::seconds limit);
};

}  // namespace zorvik::content
