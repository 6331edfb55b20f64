#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The engine's log: plain lines at the three levels the app's developer messages use, plus a debug
// level for chatter that only helps while tracing (per-frame lines). Lines go to standard error
// unless a capture is active (tests) or another sink is installed (the window host's console).
// Standard error shows lines from consoleLevel() up: Log by default, so debug lines stay out of
// the console unless ZORVIK_LOG_LEVEL=debug is set or setConsoleLevel(Debug) is called. Sinks
// and captures receive every line, debug included.
class Log {
  public:
    enum class Level { Debug, Log, Warning, Error };

    struct Line {
        Level level;
        std::string text;
    };

    using Sink = std::function<void(const Line&)>;
    // Sees every line before the sink does, whatever the sink; a plain function so that it can
    // keep lines without the log's own allocations (the crash reporter's ring).
    using Tap = void (*)(Level, std::string_view);

    static void debug(std::string_view text);
    static void log(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(Level level, std::string_view text);
    // How a line of this level starts on standard error ("debug: ", "warning: ", "error: " or
    // nothing).
    static const char* prefix(Level level);

    // The lowest level written to standard error.
    static Level consoleLevel();
    static void setConsoleLevel(Level level);

    // Writes a line to standard error if its level is shown there (for sinks that pass lines on).
    static void writeToConsole(const Line& line);

    // Replaces the sink; returns the previous one. An empty sink restores standard error.
    static Sink setSink(Sink sink);
    // Installs the tap (nullptr removes it).
    static void setTap(Tap tap);

    // Collects every line written while it lives (nested captures see the same lines).
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<Line>& lines() const { return lines_; }
        bool contains(std::string_view fragment) const;
        bool contains(Level level, std::string_view fragment) const;
        int count(std::string_view fragment) const;
        void clear() { lines_.clear(); }

      private:
        std::vector<Line> lines_;
        Sink previous_;
    };
};

}  // namespace eng
