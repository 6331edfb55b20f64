/*
 * Cuts the samples into steps of kStepSeconds, sums the squares in each step over all channels,
 * then slides a window of whole steps along those sums; the start of the greatest total is
 * returned in seconds.
 */
#include "app/audio/LoudestWindow.h"

#include <cmath>
#include <vector>

namespace zorvik {

double LoudestWindow::start(std::span<const float> interleaved, int channels, int sampleRate,
                            double windowSeconds) {
    if (channels <= 0 || sampleRate <= 0) {
        return 0.0;
    }
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    const auto step = static_cast<std::size_t>(std::lround(kStepSeconds * sampleRate));
    const auto window = static_cast<std::size_t>(std::lround(windowSeconds / kStepSeconds));
    // The step test comes first because it guards the division. A window as long as the song
    // leaves only one place to start.
    if (step == 0 || frames / step <= window) {
        return 0.0;
    }
    // The energy of each step, then a running sum over window steps.
    std::vector<double> energy(frames / step, 0.0);
    for (std::size_t s = 0; s < energy.size(); ++s) {
        const std::size_t begin = s * step * static_cast<std::size_t>(channels);
        const std::size_t end = begin + step * static_cast<std::size_t>(channels);
        double sum = 0.0;
        for (std::size_t i = begin; i < end; ++i) {
            sum += static_cast<double>(interleaved[i]) * interleaved[i];
        }
        energy[s] = sum;
    }
    double running = 0.0;
    for (std::size_t s = 0; s < window; ++s) {
        running += energy[s];
    }
    double best = running;
    std::size_t bestStart = 0;
    for (std::size_t s = window; s < energy.size(); ++s) {
        // With a window of 300 steps, s = 300 adds step 300 and drops step 0, so the window starts
        // at step 1, or 0.1 s.
        running += energy[s] - energy[s - window];
        if (running > best) {
            best = running;
            bestStart = s - window + 1;
        }
    }
    return static_cast<double>(bestStart) * kStepSeconds;
}

}  // namespace zorvik
