#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace eng::platform {

// The last log lines, kept in memory that never moves or grows, so a fatal-signal handler can write
// them out without allocating. Lines longer than a slot are cut; older lines are overwritten.
class CrashLogRing {
  public:
    static constexpr std::size_t kLines = 200;
    static constexpr std::size_t kLineBytes = 240;

    // Called for every log line (any thread); copies at most kLineBytes - 1 bytes.
    void add(std::string_view prefix, std::string_view text);

    // Writes the kept lines, oldest first, one per line, to a file descriptor. Async-signal-safe.
    void writeTo(int fd) const;

  private:
    struct Slot {
        std::array<char, kLineBytes> text{};
        std::atomic<std::size_t> length{0};
    };
    std::array<Slot, kLines> slots_{};
    std::atomic<std::size_t> next_{0};
};

}  // namespace eng::platform
