#include "engine/audio/BeatAnalyzer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "engine/audio/FfmpegHandles.h"

namespace eng::audio {
namespace {

constexpr int kFrame = 2048;  // samples per spectrum
constexpr int kHop = 512;
constexpr int kRiseHops = 2;  // a band's rise is measured over this many hops

// Band edges in Hz; the first two bands hold a kick's body and are weighted up.
constexpr std::array<double, 10> kBandEdges = {25,   60,   120,  250,  500,
                                               1000, 2000, 4000, 8000, 16000};
constexpr std::array<double, 9> kBandWeights = {3, 3, 1, 1, 1, 1, 1, 1, 1};
constexpr double kFloorUnderLoudestBand = 1e-5;  // 50 dB

constexpr double kThresholdWindow = 1.0;  // seconds either side
constexpr int kThresholdStride = 4;       // hops between two threshold estimates
constexpr float kMadFactor = 3.0f;
// Weighted dB rise over two hops that a slow swell never reaches: a kick, a snare or a plucked
// note rises by tens of dB in its bands, pads by a fraction of a dB per hop.
constexpr float kThresholdFloor = 1.5f;
constexpr float kWeakestPeak = 0.5f;
constexpr float kOnsetShare = 0.5f;  // of a peak's rise where its onset is placed
constexpr std::ptrdiff_t kOnsetReach =
    4;  // hops before the peak at most  // peaks kept for the tempo stage (strength over threshold)

constexpr double kTempoWindow = 8.0;  // seconds
constexpr double kTempoStep = 2.0;
constexpr double kShortestPeriod = 60.0 / 200.0;
constexpr double kLongestPeriod = 60.0 / 60.0;
constexpr double kNearlyStrongest = 0.93;
constexpr double kPeriodicity = 0.3;  // autocorrelation at the period over the one at lag 0
constexpr int kPeaksForAPeriod = 4;
constexpr double kDrift = 1.45;        // a window's period within this factor of the song's
constexpr float kMarkedShare = 0.35f;  // of the window's loud peaks (its 90th percentile)

constexpr double kOffGridCost = 12.0;  // x the median beat strength x (log of the ratio)^2
constexpr double kSkipCost = 0.1;      // x the median beat strength per beat left out
constexpr int kLongestSkip = 20;
constexpr double kGainCap = 2.0;
constexpr double kLongestStep = 30.0;  // seconds: a longer break starts a new stretch of beats

using namespace ffmpeg;

struct Peak {
    double time = 0.0;
    float strength = 0.0f;
};

float median(std::vector<float>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::vector<float> stereoSum(std::span<const float> interleaved, int channels) {
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> mono(std::max<std::size_t>(frames, kFrame), 0.0f);
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            sum +=
                interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        }
        mono[i] = sum * scale;
    }
    return mono;
}

// Band energies of every frame, frames x bands.
std::vector<double> bandEnergies(const std::vector<float>& mono, int sampleRate, int frames,
                                 const std::stop_token& stop) {
    AVTXContext* raw = nullptr;
    av_tx_fn transform = nullptr;
    const float scale = 1.0f;
    const int made = av_tx_init(&raw, &transform, AV_TX_FLOAT_RDFT, 0, kFrame, &scale, 0);
    TxContext context(raw);
    AlignedBuffer<float> input(static_cast<float*>(av_malloc(sizeof(float) * kFrame)));
    AlignedBuffer<AVComplexFloat> output(
        static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * (kFrame / 2 + 1))));
    if (made < 0 || !input || !output) {
        throw std::runtime_error("beat analysis: cannot set up the FFT (" + errorText(made) + ")");
    }
    std::array<float, kFrame> window{};
    for (int i = 0; i < kFrame; ++i) {
        window[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFrame));
    }
    // band of every bin, -1 outside the bands
    std::vector<int> bandOf(kFrame / 2 + 1, -1);
    for (int k = 0; k <= kFrame / 2; ++k) {
        const double hz = static_cast<double>(k) * sampleRate / kFrame;
        for (std::size_t b = 0; b + 1 < kBandEdges.size(); ++b) {
            if (hz >= kBandEdges[b] && hz < kBandEdges[b + 1]) {
                bandOf[static_cast<std::size_t>(k)] = static_cast<int>(b);
            }
        }
    }
    const std::size_t bands = kBandWeights.size();
    std::vector<double> energy(static_cast<std::size_t>(frames) * bands, 0.0);
    for (int f = 0; f < frames; ++f) {
        if (stop.stop_requested()) {
            return {};
        }
        const float* segment = mono.data() + static_cast<std::ptrdiff_t>(f) * kHop;
        for (std::size_t i = 0; i < kFrame; ++i) {
            input[i] = segment[i] * window[i];
        }
        transform(context.get(), output.get(), input.get(), sizeof(float));
        double* row = energy.data() + static_cast<std::size_t>(f) * bands;
        for (std::size_t k = 0; k <= kFrame / 2; ++k) {
            const int band = bandOf[k];
            if (band >= 0) {
                const auto re = static_cast<double>(output[k].re);
                const auto im = static_cast<double>(output[k].im);
                row[band] += re * re + im * im;
            }
        }
    }
    return energy;
}

std::vector<float> weightedRise(const std::vector<double>& energy, int frames) {
    const std::size_t bands = kBandWeights.size();
    std::array<double, kBandWeights.size()> mean{};
    for (int f = 0; f < frames; ++f) {
        for (std::size_t b = 0; b < bands; ++b) {
            mean[b] += energy[static_cast<std::size_t>(f) * bands + b];
        }
    }
    const double loudest = *std::max_element(mean.begin(), mean.end()) / std::max(frames, 1);
    const double floor = loudest * kFloorUnderLoudestBand + 1e-20;
    std::vector<double> db(energy.size());
    std::transform(energy.begin(), energy.end(), db.begin(),
                   [floor](double e) { return 10.0 * std::log10(e + floor); });
    double weightSum = 0.0;
    for (double w : kBandWeights) {
        weightSum += w;
    }
    std::vector<float> rise(static_cast<std::size_t>(frames), 0.0f);
    for (int f = kRiseHops; f < frames; ++f) {
        double sum = 0.0;
        for (std::size_t b = 0; b < bands; ++b) {
            const double up = db[static_cast<std::size_t>(f) * bands + b] -
                              db[static_cast<std::size_t>(f - kRiseHops) * bands + b];
            sum += kBandWeights[b] * std::max(0.0, up);
        }
        rise[static_cast<std::size_t>(f)] = static_cast<float>(sum / weightSum);
    }
    return rise;
}

std::vector<float> adaptiveThreshold(const std::vector<float>& strength, double hopSeconds) {
    const auto reach = static_cast<std::ptrdiff_t>(std::lround(kThresholdWindow / hopSeconds));
    const auto count = static_cast<std::ptrdiff_t>(strength.size());
    std::vector<float> threshold(strength.size(), kThresholdFloor);
    std::vector<float> scratch;
    for (std::ptrdiff_t at = 0; at < count; at += kThresholdStride) {
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, at - reach);
        const std::ptrdiff_t to = std::min(count, at + reach + 1);
        scratch.assign(strength.begin() + from, strength.begin() + to);
        const float middle = median(scratch);
        for (float& v : scratch) {
            v = std::fabs(v - middle);
        }
        const float deviation = median(scratch);
        const float value = std::max(kThresholdFloor, middle + kMadFactor * deviation);
        std::fill(threshold.begin() + at,
                  threshold.begin() + std::min(count, at + kThresholdStride), value);
    }
    return threshold;
}

std::vector<float> loudnessPerHop(const std::vector<float>& mono, std::size_t frames) {
    std::vector<float> loudness;
    loudness.reserve(frames / kHop + 1);
    for (std::size_t start = 0; start < frames; start += kHop) {
        const std::size_t end = std::min(frames, start + kHop);
        double power = 0.0;
        for (std::size_t i = start; i < end; ++i) {
            power += static_cast<double>(mono[i]) * mono[i];
        }
        power /= static_cast<double>(end - start);
        // to a tenth of a dB, so a cached map reads back exactly what was analysed
        const double db = 10.0 * std::log10(power + 1e-12);
        loudness.push_back(static_cast<float>(std::lround(db * 10.0)) / 10.0f);
    }
    return loudness;
}

std::vector<Peak> pickPeaks(const BeatAnalyzer::Onsets& o) {
    std::vector<Peak> peaks;
    const auto& s = o.strength;
    const auto count = static_cast<std::ptrdiff_t>(s.size());
    for (std::ptrdiff_t n = 2; n + 2 < count; ++n) {
        const float v = s[static_cast<std::size_t>(n)];
        const bool isMaximum =
            v > s[static_cast<std::size_t>(n - 1)] && v > s[static_cast<std::size_t>(n - 2)] &&
            v >= s[static_cast<std::size_t>(n + 1)] && v >= s[static_cast<std::size_t>(n + 2)];
        const float strength = v / o.threshold[static_cast<std::size_t>(n)];
        if (!isMaximum || strength < kWeakestPeak) {
            continue;
        }
        // An onset is heard where its rise begins, not where it is steepest: the hop at which the
        // rise first reaches half the peak's, between hops by linear interpolation. A sharp kick
        // reaches it within a hop; a soft attack several hops before its peak.
        std::ptrdiff_t first = n;
        while (first > n - kOnsetReach &&
               s[static_cast<std::size_t>(first - 1)] >= kOnsetShare * v) {
            --first;
        }
        const double below = s[static_cast<std::size_t>(first - 1)];
        const double at = s[static_cast<std::size_t>(first)];
        const double fraction =
            at > below ? std::clamp((kOnsetShare * v - below) / (at - below), 0.0, 1.0) : 0.0;
        const double hop = static_cast<double>(first) - 1.0 + fraction;
        const Peak peak{o.firstTime + hop * o.hopSeconds, strength};
        if (!peaks.empty() && peak.time - peaks.back().time < BeatAnalyzer::kShortestGap) {
            if (peak.strength > peaks.back().strength) {
                peaks.back() = peak;
            }
            continue;
        }
        peaks.push_back(peak);
    }
    return peaks;
}

// The beat period around each tempo window's centre, NaN where the music has no steady one.
// Which multiple of the pulse is the beat is decided once for the whole song, from the
// autocorrelation of all windows together: the shortest period that carries nearly the
// strongest regularity. Each window then takes its own period near that one, which follows a
// tempo change without jumping between the beat and its double or half.
class TempoCurve {
  public:
    TempoCurve(const std::vector<Peak>& peaks, double songSeconds, double hopSeconds)
        : hop_(hopSeconds),
          shortest_(static_cast<std::size_t>(std::floor(kShortestPeriod / hopSeconds))),
          longest_(static_cast<std::size_t>(std::ceil(kLongestPeriod / hopSeconds))) {
        const double windowLength = std::min(kTempoWindow, songSeconds);
        std::vector<std::vector<double>> correlations;
        for (double start = 0.0;; start += kTempoStep) {
            const double end = std::min(songSeconds, start + windowLength);
            centres_.push_back(0.5 * (start + end));
            correlations.push_back(correlationBetween(peaks, start, end));
            if (end >= songSeconds) {
                break;
            }
        }
        std::vector<double> whole(longest_ + 2, 0.0);
        for (const auto& c : correlations) {
            for (std::size_t lag = 0; lag < c.size(); ++lag) {
                whole[lag] += c[lag];
            }
        }
        const double beat = pickPeriod(whole, shortest_, longest_, kNearlyStrongest);
        for (const auto& c : correlations) {
            if (c.empty() || std::isnan(beat)) {
                periods_.push_back(beat);
                continue;
            }
            const auto low = std::max(shortest_, static_cast<std::size_t>(beat / hop_ / kDrift));
            const auto high =
                std::min(longest_, static_cast<std::size_t>(beat / hop_ * kDrift) + 1);
            periods_.push_back(pickPeriod(c, low, high, 1.0));
        }
        // A stretch without a clear period of its own (a break, a fill, a quiet bar) keeps the
        // song's grid rather than taking every onset as a beat.
        for (double& p : periods_) {
            if (std::isnan(p)) {
                p = beat;
            }
        }
        smooth();
    }

    double at(double time) const {
        if (periods_.empty()) {
            return std::nan("");
        }
        // the centres are kTempoStep apart
        const double index = std::round((time - centres_.front()) / kTempoStep);
        const auto last = static_cast<double>(periods_.size() - 1);
        return periods_[static_cast<std::size_t>(std::clamp(index, 0.0, last))];
    }

    double medianPeriod() const {
        std::vector<float> defined;
        for (double p : periods_) {
            if (!std::isnan(p)) {
                defined.push_back(static_cast<float>(p));
            }
        }
        return defined.empty() ? std::nan("") : static_cast<double>(median(defined));
    }

  private:
    // The autocorrelation of the window's marked peaks over lag 0 .. longest + 1, divided by its
    // value at lag 0; empty when the window has too few marked peaks or no regularity.
    std::vector<double> correlationBetween(const std::vector<Peak>& peaks, double start,
                                           double end) const {
        const auto hops = static_cast<std::size_t>(std::ceil((end - start) / hop_)) + 1;
        if (hops <= longest_ + 2) {
            return {};
        }
        // Only the marked onsets count: hats between the beats are sharp too, but far weaker
        // than the kicks and snares a listener taps.
        std::vector<float> strengths;
        for (const Peak& p : peaks) {
            if (p.time >= start && p.time < end) {
                strengths.push_back(p.strength);
            }
        }
        if (strengths.empty()) {
            return {};
        }
        std::sort(strengths.begin(), strengths.end());
        const float loud = strengths[strengths.size() * 9 / 10];
        const float marked = std::max(1.0f, kMarkedShare * loud);
        // the peaks as a train of short triangles (a peak's time is known to about a hop), each
        // as high as the root of its strength: a snare weaker than the kick still counts
        std::vector<double> train(hops, 0.0);
        int markedPeaks = 0;
        for (const Peak& p : peaks) {
            if (p.time < start || p.time >= end || p.strength < marked) {
                continue;
            }
            ++markedPeaks;
            const double at = (p.time - start) / hop_;
            const auto centre = static_cast<std::ptrdiff_t>(std::lround(at));
            for (std::ptrdiff_t d = -2; d <= 2; ++d) {
                const std::ptrdiff_t i = centre + d;
                if (i >= 0 && i < static_cast<std::ptrdiff_t>(hops)) {
                    train[static_cast<std::size_t>(i)] +=
                        std::sqrt(p.strength) *
                        std::max(0.0, 1.0 - std::fabs(at - static_cast<double>(i)) / 2.5);
                }
            }
        }
        if (markedPeaks < kPeaksForAPeriod) {
            return {};
        }
        std::vector<double> ac(longest_ + 2, 0.0);
        for (std::size_t lag = 0; lag < ac.size(); ++lag) {
            for (std::size_t i = 0; i + lag < train.size(); ++i) {
                ac[lag] += train[i] * train[i + lag];
            }
        }
        const double zero = ac[0];
        for (double& v : ac) {
            v /= zero;
        }
        const double strongest =
            *std::max_element(ac.begin() + static_cast<std::ptrdiff_t>(shortest_),
                              ac.begin() + static_cast<std::ptrdiff_t>(longest_) + 1);
        if (strongest < kPeriodicity) {
            return {};
        }
        return ac;
    }

    // The shortest lag from low to high that is a local maximum at least share x the strongest
    // there, refined between hops; NaN when there is none.
    double pickPeriod(const std::vector<double>& ac, std::size_t low, std::size_t high,
                      double share) const {
        if (ac.size() < high + 2 || low < 1 || low > high) {
            return std::nan("");
        }
        double strongest = 0.0;
        for (std::size_t lag = low; lag <= high; ++lag) {
            strongest = std::max(strongest, ac[lag]);
        }
        if (strongest <= 0.0) {
            return std::nan("");
        }
        for (std::size_t lag = low; lag <= high; ++lag) {
            if (ac[lag] >= share * strongest && ac[lag] >= ac[lag - 1] && ac[lag] >= ac[lag + 1]) {
                const double bend = ac[lag - 1] - 2.0 * ac[lag] + ac[lag + 1];
                const double shift =
                    bend < 0.0 ? std::clamp(0.5 * (ac[lag - 1] - ac[lag + 1]) / bend, -0.5, 0.5)
                               : 0.0;
                return (static_cast<double>(lag) + shift) * hop_;
            }
        }
        return std::nan("");
    }

    // A median of three neighbouring windows, so one window that straddles a change or caught a
    // fill does not bend the grid.
    void smooth() {
        std::vector<double> smoothed = periods_;
        for (std::size_t i = 1; i + 1 < periods_.size(); ++i) {
            std::array<double, 3> three = {periods_[i - 1], periods_[i], periods_[i + 1]};
            if (std::none_of(three.begin(), three.end(), [](double p) { return std::isnan(p); })) {
                std::sort(three.begin(), three.end());
                smoothed[i] = three[1];
            }
        }
        periods_ = std::move(smoothed);
    }

    double hop_;
    std::size_t shortest_;
    std::size_t longest_;
    std::vector<double> centres_;
    std::vector<double> periods_;
};

// The chain of peaks that best keeps to the local period: each beat adds its strength; a step
// between two beats costs by how far it is off a whole number of periods, and a little per
// period left empty.
std::vector<BeatMap::Beat> followGrid(const std::vector<Peak>& peaks, const TempoCurve& tempo) {
    if (peaks.empty()) {
        return {};
    }
    std::vector<float> strong;
    for (const Peak& p : peaks) {
        if (p.strength >= 1.0f) {
            strong.push_back(p.strength);
        }
    }
    const double typical = strong.empty() ? 1.0 : median(strong);
    const std::size_t count = peaks.size();
    std::vector<double> best(count, 0.0);
    std::vector<std::ptrdiff_t> previous(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        // One loud off-beat hit must not pay for leaving the grid: a beat adds at most twice
        // the typical strength.
        const double gain = std::min(static_cast<double>(peaks[i].strength), kGainCap * typical);
        best[i] = gain;
        for (std::size_t j = i; j-- > 0;) {
            const double step = peaks[i].time - peaks[j].time;
            const double period = tempo.at(0.5 * (peaks[i].time + peaks[j].time));
            double cost = 0.0;
            if (step > kLongestStep) {
                break;
            }
            if (!std::isnan(period)) {
                if (step > period * (kLongestSkip + 1)) {
                    break;
                }
                const double periods = std::max(1.0, std::round(step / period));
                const double off = std::log(step / (periods * period));
                cost = typical * (kOffGridCost * off * off + kSkipCost * (periods - 1.0));
            } else if (j + 1 < i) {
                continue;  // no grid: every peak follows the one before it
            }
            if (best[j] - cost + gain > best[i]) {
                best[i] = best[j] - cost + gain;
                previous[i] = static_cast<std::ptrdiff_t>(j);
            }
        }
    }
    auto at =
        static_cast<std::ptrdiff_t>(std::max_element(best.begin(), best.end()) - best.begin());
    std::vector<BeatMap::Beat> beats;
    for (; at >= 0; at = previous[static_cast<std::size_t>(at)]) {
        beats.push_back({peaks[static_cast<std::size_t>(at)].time,
                         peaks[static_cast<std::size_t>(at)].strength});
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

}  // namespace

BeatAnalyzer::Onsets BeatAnalyzer::onsets(std::span<const float> interleaved, int channels,
                                          int sampleRate, std::stop_token stop) {
    if (channels < 1 || sampleRate < 8000) {
        throw std::invalid_argument(
            "beat analysis needs at least one channel at 8 kHz or more, not " +
            std::to_string(channels) + " at " + std::to_string(sampleRate) + " Hz");
    }
    Onsets o;
    o.hopSeconds = static_cast<double>(kHop) / sampleRate;
    // A frame's rise is heard when the onset enters the newest part of its window.
    o.firstTime = 0.82 * kFrame / sampleRate;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    const std::vector<float> mono = stereoSum(interleaved, channels);
    const int spectra = 1 + static_cast<int>((mono.size() - kFrame) / kHop);
    const std::vector<double> energy = bandEnergies(mono, sampleRate, spectra, stop);
    if (energy.empty()) {
        return {};
    }
    o.strength = weightedRise(energy, spectra);
    o.threshold = adaptiveThreshold(o.strength, o.hopSeconds);
    o.loudness = loudnessPerHop(mono, frames);
    return o;
}

BeatMap BeatAnalyzer::analyze(std::span<const float> interleaved, int channels, int sampleRate,
                              std::stop_token stop) {
    if (channels < 1 || sampleRate < 8000 || interleaved.empty()) {
        return {};  // nothing a listener would tap
    }
    Onsets o = onsets(interleaved, channels, sampleRate, stop);
    if (o.strength.empty()) {
        return {};
    }
    const double seconds =
        static_cast<double>(interleaved.size()) / channels / static_cast<double>(sampleRate);
    const std::vector<Peak> peaks = pickPeaks(o);
    const TempoCurve tempo(peaks, seconds, o.hopSeconds);
    const double period = tempo.medianPeriod();
    return BeatMap(followGrid(peaks, tempo), std::isnan(period) ? 0.0 : 60.0 / period, o.hopSeconds,
                   std::move(o.loudness));
}

}  // namespace eng::audio
