#pragma once

#include <vector>

namespace zorvik::content {

// Integrated loudness in LUFS as broadcast meters give it (ITU-R BS.1770-4): K-weighting (a
// high shelf and a high pass), mean square over 400 ms blocks overlapping by 75 %, an absolute
// gate at -70 LUFS and a relative gate 10 LU below the ungated level. Mono is one channel;
// stereo two, summed with equal weights.
class LoudnessMeter {
  public:
    // -inf (as -200) for silence.
    static double integrated(const std::vector<float>& left, const std::vector<float>& right,
                             int sampleRate);
    static double integrated(const std::vector<float>& mono, int sampleRate);
};

}  // namespace zorvik::content
