#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "app/audio/AudioSpectrum.h"

namespace beat_test {

// A sampler that publishes a scripted level, one value per frame (the last one repeats), so a
// table can place beats on exact frames.
class ScriptedSpectrum : public zorvik::AudioSpectrum {
  public:
    std::vector<float> levels;

  protected:
    float sampleBeats() override {
        const std::size_t frame = next_ < levels.size() ? next_ : levels.size() - 1;
        ++next_;
        return levels.empty() ? 0.0f : levels[frame];
    }

  private:
    std::size_t next_ = 0;
};

// `level` for `frames` frames, run after run.
inline std::vector<float> levels(std::initializer_list<std::pair<float, int>> runs) {
    std::vector<float> out;
    for (const auto& [level, frames] : runs) {
        out.insert(out.end(), static_cast<std::size_t>(frames), level);
    }
    return out;
}

}  // namespace beat_test
