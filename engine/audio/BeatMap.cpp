#include "engine/audio/BeatMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng::audio {

BeatMap::BeatMap(std::vector<Beat> beats, double tempo, double hopSeconds,
                 std::vector<float> loudness)
    : beats_(std::move(beats)),
      tempo_(tempo),
      hopSeconds_(hopSeconds),
      loudness_(std::move(loudness)) {}

float BeatMap::strongestIn(double from, double to) const {
    auto it = std::lower_bound(beats_.begin(), beats_.end(), from,
                               [](const Beat& b, double t) { return b.time < t; });
    float strongest = 0.0f;
    for (; it != beats_.end() && it->time < to; ++it) {
        strongest = std::max(strongest, it->strength);
    }
    return strongest;
}

double BeatMap::loudestStart(double seconds) const {
    const auto span = static_cast<std::size_t>(std::max(1.0, std::round(seconds / hopSeconds_)));
    if (loudness_.size() <= span) {
        return 0.0;
    }
    std::vector<double> power(loudness_.size());
    std::transform(loudness_.begin(), loudness_.end(), power.begin(),
                   [](float db) { return std::pow(10.0, db / 10.0); });
    double sum = 0.0;
    for (std::size_t i = 0; i < span; ++i) {
        sum += power[i];
    }
    double best = sum;
    std::size_t bestStart = 0;
    for (std::size_t start = 1; start + span <= power.size(); ++start) {
        sum += power[start + span - 1] - power[start - 1];
        if (sum > best) {
            best = sum;
            bestStart = start;
        }
    }
    return static_cast<double>(bestStart) * hopSeconds_;
}

}  // namespace eng::audio
