#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zorvik {

// The progress line of `zorvik make` on a terminal: how much of the song is recorded, how many
// frames a second the recording runs at, and how long it still takes. Redrawn in place a few
// times a second; a disabled bar draws nothing.
class MakeProgressBar {
  public:
    using Clock = std::chrono::steady_clock;

    MakeProgressBar(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}

    // One recorded frame, with the song's position and length in seconds.
    void frame(double songSeconds, double songLength, Clock::time_point now = Clock::now());
    // Ends the line (once something was drawn); a completed recording shows its whole length.
    void finish(bool completed, Clock::time_point now = Clock::now());

    // The line for a state of the recording, without the carriage return.
    static std::string line(double songSeconds, double songLength, double framesPerSecond,
                            double etaSeconds);

  private:
    void draw(double songSeconds, double songLength, Clock::time_point now);

    std::FILE* out_;
    bool enabled_;
    bool drawn_ = false;
    std::int64_t frames_ = 0;
    double songLength_ = 0.0;
    Clock::time_point start_{};
    Clock::time_point lastDraw_{};
};

}  // namespace zorvik
