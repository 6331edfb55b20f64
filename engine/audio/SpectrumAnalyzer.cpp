#include "engine/audio/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <string>

#include "engine/audio/FfmpegHandles.h"

namespace eng::audio {

struct SpectrumAnalyzer::Plan {
    ffmpeg::TxContext context;
    av_tx_fn transform = nullptr;
    int length = 0;
    ffmpeg::AlignedBuffer<float> input;
    ffmpeg::AlignedBuffer<AVComplexFloat> output;
    std::vector<double> power;  // sum over the segments of |X[k]|^2
};

SpectrumAnalyzer::SpectrumAnalyzer() = default;
SpectrumAnalyzer::~SpectrumAnalyzer() = default;

bool SpectrumAnalyzer::isValidBinCount(int bins) {
    return bins >= kMinimumBins && bins <= kMaximumBins && (bins & (bins - 1)) == 0;
}

SpectrumAnalyzer::Plan& SpectrumAnalyzer::plan(int bins) {
    auto& slot = plans_[bins];
    if (slot) {
        return *slot;
    }
    auto made = std::make_unique<Plan>();
    made->length = 2 * bins;
    AVTXContext* raw = nullptr;
    const float scale = 1.0f;
    const int result =
        av_tx_init(&raw, &made->transform, AV_TX_FLOAT_RDFT, 0, made->length, &scale, 0);
    made->context.reset(raw);
    made->input.reset(
        static_cast<float*>(av_malloc(sizeof(float) * static_cast<std::size_t>(made->length))));
    made->output.reset(static_cast<AVComplexFloat*>(
        av_malloc(sizeof(AVComplexFloat) * static_cast<std::size_t>(bins + 1))));
    made->power.assign(static_cast<std::size_t>(bins), 0.0);
    if (result < 0 || !made->input || !made->output) {
        plans_.erase(bins);
        throw std::runtime_error("spectrum: cannot set up a " + std::to_string(2 * bins) +
                                 "-point FFT (" + ffmpeg::errorText(result) + ")");
    }
    slot = std::move(made);
    return *slot;
}

const std::vector<float>& SpectrumAnalyzer::windowTable(FFTWindow window, int length) {
    auto& table = windows_[{window, length}];
    if (!table.empty()) {
        return table;
    }
    table.resize(static_cast<std::size_t>(length));
    const double last = length - 1;
    for (int i = 0; i < length; ++i) {
        const double phase = 2.0 * std::numbers::pi * i / last;
        double w = 1.0;
        if (window == FFTWindow::Hamming) {
            w = 0.54 - 0.46 * std::cos(phase);
        } else if (window == FFTWindow::Blackman) {
            w = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        }
        table[static_cast<std::size_t>(i)] = static_cast<float>(w);
    }
    double sum = 0.0;
    for (float value : table) {
        sum += static_cast<double>(value);
    }
    windowSums_[{window, length}] = sum;
    return table;
}

void SpectrumAnalyzer::addSegmentPower(Plan& p, const float* segment, const std::vector<float>& w) {
    for (int i = 0; i < p.length; ++i) {
        const auto index = static_cast<std::size_t>(i);
        p.input[index] = segment[index] * w[index];
    }
    p.transform(p.context.get(), p.output.get(), p.input.get(), sizeof(float));
    for (std::size_t k = 0; k < p.power.size(); ++k) {
        const auto re = static_cast<double>(p.output[k].re);
        const auto im = static_cast<double>(p.output[k].im);
        p.power[k] += re * re + im * im;
    }
}

void SpectrumAnalyzer::analyze(std::span<const float> samples, FFTWindow window,
                               std::span<float> out) {
    const int bins = static_cast<int>(out.size());
    if (!isValidBinCount(bins)) {
        throw std::invalid_argument("spectrum size must be a power of two from 64 to 8192, not " +
                                    std::to_string(bins));
    }
    if (samples.size() < 2 * out.size()) {
        throw std::invalid_argument("spectrum of " + std::to_string(bins) +
                                    " bins needs at least " + std::to_string(2 * bins) +
                                    " samples, not " + std::to_string(samples.size()));
    }
    Plan& p = plan(bins);
    const std::vector<float>& w = windowTable(window, p.length);
    const std::size_t segments = 1 + (samples.size() - 2 * out.size()) / out.size();
    // the newest segment ends at the last sample; the others step back by half a segment
    const float* newest = samples.data() + samples.size() - 2 * out.size();
    std::fill(p.power.begin(), p.power.end(), 0.0);
    for (std::size_t m = 0; m < segments; ++m) {
        addSegmentPower(p, newest - m * out.size(), w);
    }
    const double windowSum = windowSums_[{window, p.length}];
    const double normaliser = 1.0 / (static_cast<double>(kReference) * windowSum);
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] =
            static_cast<float>(std::sqrt(p.power[k] / static_cast<double>(segments)) * normaliser);
    }
}

}  // namespace eng::audio
