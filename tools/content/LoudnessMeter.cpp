#include "tools/content/LoudnessMeter.h"

#include <cmath>
#include <numbers>

namespace zorvik::content {
namespace {

constexpr double kSilence = -200.0;

// One second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages for a sample rate, from the standard's analogue prototypes.
Biquad highShelf(int rate) {
    const double f0 = 1681.974450955533;
    const double gainDb = 3.999843853973347;
    const double q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
    const double f0 = 38.13547087602444;
    const double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

std::vector<double> weightedSquares(const std::vector<float>& samples, int rate) {
    Biquad shelf = highShelf(rate);
    Biquad pass = highPass(rate);
    std::vector<double> squares(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double y = pass.step(shelf.step(samples[n]));
        squares[n] = y * y;
    }
    return squares;
}

double loudnessOf(double meanSquare) {
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : kSilence;
}

double integratedOf(const std::vector<std::vector<double>>& channels, int rate) {
    const std::size_t total = channels.empty() ? 0 : channels.front().size();
    const auto block = static_cast<std::size_t>(0.4 * rate);
    const std::size_t hop = block / 4;
    std::vector<double> blocks;
    for (std::size_t start = 0; block > 0 && start + block <= total; start += hop) {
        double sum = 0.0;
        for (const auto& channel : channels) {
            for (std::size_t n = start; n < start + block; ++n) {
                sum += channel[n];
            }
        }
        blocks.push_back(sum / static_cast<double>(block));
    }
    auto gatedMean = [&blocks](double gate) {
        double sum = 0.0;
        int count = 0;
        for (const double z : blocks) {
            if (loudnessOf(z) > gate) {
                sum += z;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    const double ungated = gatedMean(-70.0);
    if (ungated <= 0.0) {
        return kSilence;
    }
    return loudnessOf(gatedMean(loudnessOf(ungated) - 10.0));
}

}  // namespace

double LoudnessMeter::integrated(const std::vector<float>& left, const std::vector<float>& right,
                                 int sampleRate) {
    return integratedOf({weightedSquares(left, sampleRate), weightedSquares(right, sampleRate)},
                        sampleRate);
}

double LoudnessMeter::integrated(const std::vector<float>& mono, int sampleRate) {
    return integratedOf({weightedSquares(mono, sampleRate)}, sampleRate);
}

}  // namespace zorvik::content
