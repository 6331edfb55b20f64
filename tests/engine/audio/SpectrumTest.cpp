#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <numbers>
#include <stdexcept>

#include "AudioTestSupport.h"
#include "engine/audio/SpectrumAnalyzer.h"

namespace {

using audio_test::OfflineAudio;
using eng::audio::AudioListener;
using eng::audio::FFTWindow;
using eng::audio::SpectrumAnalyzer;

constexpr double kRate = 48000.0;

std::vector<float> sine(int length, double hz, double amplitude, double phase = 0.0) {
    std::vector<float> samples(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        samples[static_cast<std::size_t>(i)] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * i / kRate + phase));
    }
    return samples;
}

// The Hamming window as the header defines it, w[i] = 0.54 - 0.46 cos(2 pi i / (L - 1)).
double hamming(int i, int length) {
    return 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (length - 1));
}

double hammingSum(int length, int from = 0) {
    double sum = 0.0;
    for (int i = from; i < length; ++i) {
        sum += hamming(i, length);
    }
    return sum;
}

// g(f): the window's response at f relative to 0 Hz, |sum w[i] e^(-2 pi i f i / rate)| / sum w.
double hammingGain(double hz, int length) {
    std::complex<double> sum = 0.0;
    for (int i = 0; i < length; ++i) {
        sum += hamming(i, length) * std::polar(1.0, -2.0 * std::numbers::pi * hz * i / kRate);
    }
    return std::abs(sum) / hammingSum(length);
}

// The documented scale: a sine of amplitude A at a bin centre reads A / 56 in its bin with every
// window, and a steady level a reads a / 28 in bin 0, over one segment or many.
TEST(SpectrumScale, SineAtABinCentreAndSteadyLevelReadTheDocumentedMagnitudes) {
    SpectrumAnalyzer analyzer;
    for (const FFTWindow window :
         {FFTWindow::Rectangular, FFTWindow::Hamming, FFTWindow::Blackman}) {
        for (const int bins : {64, 128, 1024, 8192}) {
            for (const int length : {2 * bins, 5 * bins + bins / 2}) {
                SCOPED_TRACE(std::to_string(bins) + " bins over " + std::to_string(length) +
                             " samples, window " + std::to_string(static_cast<int>(window)));
                const int bin = bins / 4 + 3;
                const double hz = bin * kRate / (2.0 * bins);
                std::vector<float> out(static_cast<std::size_t>(bins));
                analyzer.analyze(sine(length, hz, 1.0), window, out);
                EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), bin);
                EXPECT_NEAR(out[static_cast<std::size_t>(bin)], 1.0f / 56.0f, 1.0f / 56.0f * 0.01f);

                analyzer.analyze(std::vector<float>(static_cast<std::size_t>(length), 0.3f), window,
                                 out);
                EXPECT_NEAR(out[0], 0.3f / 28.0f, 1e-5f);
            }
        }
    }
}

// Segments of 2n samples step back from the newest sample by n; their powers are averaged and
// a remainder older than the last whole segment is left out.
TEST(SpectrumScale, ReadsTheMeanPowerOfHalfOverlappingSegments) {
    SpectrumAnalyzer analyzer;
    const int bins = 128;
    const int segment = 2 * bins;
    const float a = 0.6f;
    // oldest: n - 1 samples of a loud remainder, then 2n of level a, then 2n of silence
    std::vector<float> samples(static_cast<std::size_t>(bins - 1), 5.0f);
    samples.insert(samples.end(), static_cast<std::size_t>(segment), a);
    samples.insert(samples.end(), static_cast<std::size_t>(segment), 0.0f);
    std::vector<float> out(static_cast<std::size_t>(bins));
    analyzer.analyze(samples, FFTWindow::Hamming, out);
    // three segments: silent, half level (the window's first half holds half its sum), level
    const double half = hammingSum(segment, bins) / hammingSum(segment);
    const double expected = a * std::sqrt((0.0 + half * half + 1.0) / 3.0) / 28.0;
    EXPECT_NEAR(half, 0.5, 1e-9);
    EXPECT_NEAR(out[0], expected, expected * 1e-4);
}

// A 55 Hz kick or bass note is longer than one 256-sample segment. For a sine of amplitude A and
// phase p at sample i, a symmetric window's segment centred on sample c reads
// A g(f) sum(w) |sin(w c + p)| in bin 0, so one segment follows the waveform, and the mean power
// over M segments one hop H apart reads A g(f) / sqrt(2) / 28 x sqrt(1 - D cos(...)), with
// D = |sin(M w H)| / (M |sin(w H)|): 0.074 over a 30 fps block (1600 samples, M = 11), 0.25
// over a 60 fps block (800 samples, M = 5), whatever the phase.
TEST(SpectrumScale, AFramesBlockReadsALowToneByItsEnergyWhateverItsPhase) {
    SpectrumAnalyzer analyzer;
    const double amplitude = 0.5;
    const double hz = 55.0;
    const double omega = 2.0 * std::numbers::pi * hz / kRate;
    const double rms = amplitude / std::sqrt(2.0) * hammingGain(hz, 256) / 28.0;
    std::vector<float> out(128);
    struct Case {
        int length;
        int segments;
        double spread;  // D
    };
    for (const Case c : {Case{1600, 11, 0.074}, Case{800, 5, 0.25}, Case{256, 1, 1.0}}) {
        SCOPED_TRACE(std::to_string(c.length) + " samples");
        const double d = std::fabs(std::sin(c.segments * omega * 128.0)) /
                         (c.segments * std::fabs(std::sin(omega * 128.0)));
        EXPECT_NEAR(d, c.spread, 0.005);
        double low = 1.0;
        double high = 0.0;
        for (int step = 0; step < 16; ++step) {
            const double phase = 2.0 * std::numbers::pi * step / 16.0;
            analyzer.analyze(sine(c.length, hz, amplitude, phase), FFTWindow::Hamming, out);
            double meanSquare = 0.0;
            for (int m = 0; m < c.segments; ++m) {
                const double centre = c.length - 256 - m * 128 + 127.5;
                meanSquare += std::pow(std::sin(omega * centre + phase), 2.0) / c.segments;
            }
            const double expected = rms * std::sqrt(2.0 * meanSquare);
            EXPECT_NEAR(out[0], expected, rms * 1e-3) << "phase step " << step;
            low = std::min(low, static_cast<double>(out[0]));
            high = std::max(high, static_cast<double>(out[0]));
        }
        EXPECT_GE(low, rms * std::sqrt(1.0 - d) - rms * 1e-3);
        EXPECT_LE(high, rms * std::sqrt(1.0 + d) + rms * 1e-3);
    }
}

TEST(SpectrumScale, SizesOutsideTheRangeAndShortBlocksAreRefused) {
    SpectrumAnalyzer analyzer;
    for (const int bins : {0, 32, 100, 16384}) {
        std::vector<float> out(static_cast<std::size_t>(bins));
        EXPECT_THROW(analyzer.analyze(std::vector<float>(2 * out.size()), FFTWindow::Hamming, out),
                     std::invalid_argument)
            << bins;
    }
    std::vector<float> out(128);
    EXPECT_THROW(analyzer.analyze(std::vector<float>(255), FFTWindow::Hamming, out),
                 std::invalid_argument);  // shorter than one segment
}

using ListenerSpectrum = OfflineAudio;

TEST_F(ListenerSpectrum, SilenceReadsZero) {
    start(30);
    std::vector<float> out(128, -1.0f);
    AudioListener::GetSpectrumData(out, 0, FFTWindow::Hamming);  // before anything was mixed
    EXPECT_EQ(out, std::vector<float>(128, 0.0f));
    frame();
    AudioListener::GetSpectrumData(out, 1, FFTWindow::Hamming);
    EXPECT_EQ(out, std::vector<float>(128, 0.0f));
}

// The listener analyses the newest output of the chosen channel.
TEST_F(ListenerSpectrum, ChannelsAreAnalysedSeparately) {
    start(30);
    // 48000 / 256 = 187.5 Hz per bin of a 128-bin spectrum: left at bin 10, right at bin 20
    auto clip = audio_test::stereoClip("two-tones", 48000, [](int i) {
        const double t = i / 48000.0;
        return std::pair{static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * 1875.0 * t)),
                         static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 3750.0 * t))};
    });
    source("Tones", clip).Play();
    frame();
    std::vector<float> left(128), right(128);
    AudioListener::GetSpectrumData(left, 0, FFTWindow::Hamming);
    AudioListener::GetSpectrumData(right, 1, FFTWindow::Hamming);
    EXPECT_EQ(std::max_element(left.begin(), left.end()) - left.begin(), 10);
    EXPECT_EQ(std::max_element(right.begin(), right.end()) - right.begin(), 20);
    EXPECT_NEAR(left[10], 0.8f / 56.0f, 0.0005f);
    EXPECT_NEAR(right[20], 0.4f / 56.0f, 0.0005f);

    EXPECT_THROW(AudioListener::GetSpectrumData(left, 2, FFTWindow::Hamming),
                 std::invalid_argument);
}

// Headless, frame n's spectrum reads the block mixed at the end of frame n - 1, and no older
// samples unless the block is shorter than one window.
TEST_F(ListenerSpectrum, ReadsTheBlockMixedSinceThePreviousFrame) {
    start(30);  // blocks of 1600 samples
    const float level = 0.5f;
    auto clip = audio_test::stereoClip("one-block", 4 * 1600, [level](int i) {
        return std::pair{i >= 1600 && i < 3200 ? level : 0.0f, 0.0f};
    });
    source("Level", clip).Play();
    frame();                        // mixes samples 0..1600
    frame();                        // mixes the level, 1600..3200
    std::vector<float> narrow(64);  // 128-sample segments: 23 hops fill the block exactly
    AudioListener::GetSpectrumData(narrow, 0, FFTWindow::Hamming);
    EXPECT_NEAR(narrow[0], level / 28.0f, 1e-6f);
    // 16384-sample segments are longer than the block: the newest 16384 samples, zeros before
    // the first, with the level at their last 1600
    std::vector<float> wide(8192);
    AudioListener::GetSpectrumData(wide, 0, FFTWindow::Hamming);
    const double expected = level * hammingSum(16384, 16384 - 1600) / hammingSum(16384) / 28.0;
    EXPECT_NEAR(wide[0], expected, expected * 1e-3);

    frame();  // mixes silence, 3200..4800
    AudioListener::GetSpectrumData(narrow, 0, FFTWindow::Hamming);
    EXPECT_EQ(narrow[0], 0.0f);
}

// A device mixes in chunks of its own, so a frame may find less new output than it lasted; it
// still reads a frame's worth. Here the engine mixes 800 samples a frame (60 fps) while the frame
// lasts 1/30 s: the level mixed one frame earlier is still read.
TEST_F(ListenerSpectrum, ReadsAtLeastAsMuchOutputAsTheFrameLasted) {
    start(60);
    const float level = 0.5f;
    auto clip = audio_test::stereoClip("one-block", 4 * 800, [level](int i) {
        return std::pair{i >= 800 && i < 1600 ? level : 0.0f, 0.0f};
    });
    source("Level", clip).Play();
    eng::FixedStepClock clock(1.0 / 30.0);
    for (int f = 0; f < 3; ++f) {  // mixes 0..800, the level at 800..1600, then 1600..2400
        clock.advanceFrame();
        eng::Time::beginFrame(clock);
        frame();
    }
    std::vector<float> narrow(64);
    AudioListener::GetSpectrumData(narrow, 0, FFTWindow::Hamming);
    // 1600 samples with the level in the older half: of 24 segments of 128 starting at multiples of
    // 64, 11 lie in the level, two hold it in their first 96 and 32 samples, the rest in silence
    const double total = hammingSum(128);
    const double first96 = (total - hammingSum(128, 96)) / total;
    const double first32 = (total - hammingSum(128, 32)) / total;
    const double expected =
        level * std::sqrt((11.0 + first96 * first96 + first32 * first32) / 24.0) / 28.0;
    EXPECT_NEAR(narrow[0], expected, expected * 1e-4);
}

std::atomic<bool> countAllocations{false};
std::atomic<int> allocations{0};

// Once warmed up, a frame's spectra allocate nothing, whatever their sizes.
TEST_F(ListenerSpectrum, AllocatesNothingOnceWarmedUp) {
    start(30);
    source("Tone", audio_test::stereoClip(
                       "tone", 48000,
                       [](int i) {
                           const auto v = static_cast<float>(
                               0.5 * std::sin(2 * std::numbers::pi * 55.0 * i / 48000.0));
                           return std::pair{v, v};
                       }))
        .Play();
    std::vector<float> beats(128);
    std::vector<float> bars(1024);
    for (int f = 0; f < 10; ++f) {
        frame();
        allocations = 0;
        countAllocations = true;
        AudioListener::GetSpectrumData(beats, 0, FFTWindow::Hamming);
        AudioListener::GetSpectrumData(bars, 1, FFTWindow::Hamming);
        countAllocations = false;
        if (f > 0) {  // the first frame makes the plans, windows and buffers
            EXPECT_EQ(allocations.load(), 0) << "frame " << f;
        }
    }
    countAllocations = false;
}

}  // namespace

// Counts allocations of this program while a test asks for it.
void* operator new(std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
