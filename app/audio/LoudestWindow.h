#pragma once

#include <cstddef>
#include <span>

namespace zorvik {

// Where a song is loudest for a stretch of a given length: the start of the window with the
// highest mean square over all channels, searched in steps of a tenth of a second. A lyrical
// video is short, so a long song plays from there by default (usually the chorus).
class LoudestWindow {
  public:
    static constexpr double kStepSeconds = 0.1;

    // interleaved: frames x channels samples. A song no longer than the window starts at 0.
    static double start(std::span<const float> interleaved, int channels, int sampleRate,
                        double windowSeconds);
};

}  // namespace zorvik
