#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The engine's log: plain lines at three levels, as the app's developer messages expect. Lines go
// to standard error unless a capture is active (tests) or another sink is installed (the window
// host's console).
class Log {
  public:
    enum class Level { Log, Warning, Error };

    struct Line {
        Level level;
        std::string text;
    };

    using Sink = std::function<void(const Line&)>;
    // Sees every line before the sink does, whatever the sink; a plain function so that it can
    // keep lines without the log's own allocations (the crash reporter's ring).
    using Tap = void (*)(Level, std::string_view);

    static void log(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(Level level, std::string_view text);
    // How a line of this level starts on standard error ("warning: ", "error: " or nothing).
    static const char* prefix(Level level);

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
