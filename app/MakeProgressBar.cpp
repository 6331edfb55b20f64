/*
 * Draws one terminal line that is rewritten in place as frames arrive. frame() counts every call
 * but draws only at intervals, and finish() closes the line. The counter and start time are never
 * reset, so one object measures one recording.
 */
#include "app/MakeProgressBar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

std::string minutesSeconds(double seconds) {
    const auto whole = static_cast<long>(std::max(0.0, std::round(seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

}  // namespace

std::string MakeProgressBar::line(double songSeconds, double songLength, double framesPerSecond,
                                  double etaSeconds) {
    // At 45 of 180 seconds the fraction is 0.25, giving 7 of 30 marks and 25%. Rounding down keeps
    // 100% for the full length, and a length of zero shows 0%.
    const double fraction = songLength > 0.0 ? std::clamp(songSeconds / songLength, 0.0, 1.0) : 0.0;
    const int filled = static_cast<int>(std::floor(fraction * kBarWidth));
    return fmt::format("[{}{}] {:3}%  {} / {}  {:.0f} fps  ETA {}", std::string(filled, '#'),
                       std::string(kBarWidth - filled, '-'),
                       static_cast<int>(std::floor(fraction * 100.0)), minutesSeconds(songSeconds),
                       minutesSeconds(songLength), framesPerSecond, minutesSeconds(etaSeconds));
}

void MakeProgressBar::frame(double songSeconds, double songLength, Clock::time_point now) {
    // The first frame only starts the clock, so draw() divides the intervals: 31 frames in one
    // second are 30 fps.
    if (frames_++ == 0) {
        start_ = now;
    }
    songLength_ = songLength;
    if (enabled_ && (!drawn_ || now - lastDraw_ >= kRedrawEvery)) {
        draw(songSeconds, songLength, now);
    }
}

void MakeProgressBar::draw(double songSeconds, double songLength, Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double fps = elapsed > 0.0 ? static_cast<double>(frames_ - 1) / elapsed : 0.0;
    // Song seconds recorded per second of waiting tells the rest of the wait.
    const double speed = elapsed > 0.0 ? songSeconds / elapsed : 0.0;
    // With 60 of 180 seconds recorded in 30, the speed is 2 and the remaining 120 take 60.
    const double eta = speed > 0.0 ? std::max(0.0, songLength - songSeconds) / speed : 0.0;
    // The escape code clears what a longer earlier line left behind.
    std::fprintf(out_, "\r%s\x1b[K", line(songSeconds, songLength, fps, eta).c_str());
    std::fflush(out_);
    drawn_ = true;
    lastDraw_ = now;
}

void MakeProgressBar::finish(bool completed, Clock::time_point now) {
    if (enabled_ && completed && frames_ > 0) {
        draw(songLength_, songLength_, now);
    }
    if (drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        drawn_ = false;
    }
}

}  // namespace zorvik
