#include "tools/content/SongSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/content/LoudnessMeter.h"

namespace zorvik::content {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// xorshift32: tiny, fast and identical everywhere (the standard distributions are not).
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double uniform() { return static_cast<double>(next()) / 4294967296.0; }  // [0, 1)
    double bipolar() { return uniform() * 2.0 - 1.0; }

  private:
    std::uint32_t state_;
};

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Semitone offsets of scale degrees 1-7.
int degreeOffset(int degree, bool minor) {
    static constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
    const auto index = static_cast<std::size_t>((degree - 1) % 7);
    return minor ? kMinor[index] : kMajor[index];
}

// The triad on a degree, built from the scale (so chords stay diatonic).
std::array<int, 3> triad(int rootNote, int degree, bool minor) {
    std::array<int, 3> notes{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int step = degree - 1 + static_cast<int>(i) * 2;
        notes[i] = rootNote + degreeOffset(step % 7 + 1, minor) + 12 * (step / 7);
    }
    return notes;
}

struct Mix {
    std::vector<float>& left;
    std::vector<float>& right;

    void add(std::size_t index, double value, double pan) {  // pan -1 (left) .. 1 (right)
        if (index >= left.size()) {
            return;
        }
        left[index] += static_cast<float>(value * std::sqrt(0.5 * (1.0 - pan)));
        right[index] += static_cast<float>(value * std::sqrt(0.5 * (1.0 + pan)));
    }
};

std::size_t sampleAt(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * SongSynth::kSampleRate));
}

void addKick(Mix& mix, double at, double gain) {
    const std::size_t start = sampleAt(at);
    const std::size_t length = sampleAt(0.45);
    double phase = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / SongSynth::kSampleRate;
        const double frequency = 45.0 + 95.0 * std::exp(-t * 28.0);
        phase += kTwoPi * frequency / SongSynth::kSampleRate;
        const double click = n < 64 ? 0.3 * (1.0 - static_cast<double>(n) / 64.0) : 0.0;
        mix.add(start + n, gain * (std::sin(phase) * std::exp(-t * 7.5) + click), 0.0);
    }
}

void addSnare(Mix& mix, double at, double gain, Noise& noise) {
    const std::size_t start = sampleAt(at);
    const std::size_t length = sampleAt(0.25);
    double low = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / SongSynth::kSampleRate;
        const double white = noise.bipolar();
        low += 0.35 * (white - low);  // a gentle low-pass takes the hiss off
        const double tone = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 30.0);
        mix.add(start + n, gain * (0.55 * low * std::exp(-t * 17.0) + 0.35 * tone), 0.1);
    }
}

void addHat(Mix& mix, double at, double gain, Noise& noise) {
    const std::size_t start = sampleAt(at);
    const std::size_t length = sampleAt(0.06);
    double previous = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / SongSynth::kSampleRate;
        const double white = noise.bipolar();
        const double high = white - previous;  // first difference: a cheap high-pass
        previous = white;
        mix.add(start + n, gain * 0.25 * high * std::exp(-t * 70.0), -0.35);
    }
}

void addBassNote(Mix& mix, double at, double seconds, double note, double gain) {
    const std::size_t start = sampleAt(at);
    const std::size_t length = sampleAt(seconds);
    const double frequency = midiToHz(note);
    double smooth = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / SongSynth::kSampleRate;
        const double phase = std::fmod(frequency * t, 1.0);
        const double saw = 2.0 * phase - 1.0;
        smooth += 0.12 * (saw - smooth);
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (seconds - t) / 0.03);
        const double body = 0.6 * smooth + 0.4 * std::sin(kTwoPi * frequency * t);
        mix.add(start + n, gain * body * attack * std::max(0.0, release) * std::exp(-t * 2.0), 0.0);
    }
}

void addPadChord(Mix& mix, double at, double seconds, const std::array<int, 3>& chord,
                 double gain) {
    const std::size_t start = sampleAt(at);
    const std::size_t length = sampleAt(seconds);
    std::array<double, 6> smooth{};
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / SongSynth::kSampleRate;
        const double envelope =
            std::min(1.0, t / 0.35) * std::max(0.0, std::min(1.0, (seconds - t) / 0.4));
        double left = 0;
        double right = 0;
        for (std::size_t v = 0; v < chord.size(); ++v) {
            const double base = midiToHz(chord[v]);
            for (std::size_t d = 0; d < 2; ++d) {  // two detuned voices, one per side
                const double detune = d == 0 ? 0.997 : 1.003;
                const double phase = std::fmod(base * detune * t, 1.0);
                const double saw = 2.0 * phase - 1.0;
                double& state = smooth[v * 2 + d];
                state += 0.04 * (saw - state);
                (d == 0 ? left : right) += state;
            }
        }
        const double value = gain * envelope / 3.0;
        if (start + n < mix.left.size()) {
            mix.left[start + n] += static_cast<float>(value * left);
            mix.right[start + n] += static_cast<float>(value * right);
        }
    }
}

bool isKickBeat(const SongRecipe& recipe, int beatInBar) {
    if (recipe.drums == "four_on_floor") {
        return true;
    }
    return beatInBar == 0 || (recipe.drums == "backbeat" && beatInBar == 2);
}

bool isSnareBeat(const SongRecipe& recipe, int beatInBar) {
    if (recipe.drums == "half_time") {
        return beatInBar == 2;
    }
    return beatInBar == 1 || beatInBar == 3;
}

}  // namespace

SongSynth::Beats SongSynth::beats(const SongRecipe& recipe) {
    Beats result;
    for (int beat = 0; beat < recipe.totalBeats(); ++beat) {
        const double at = beat * recipe.beatSeconds();
        result.beats.push_back(at);
        if (beat % recipe.beatsPerBar == 0) {
            result.downbeats.push_back(at);
        }
        if (isKickBeat(recipe, beat % recipe.beatsPerBar)) {
            result.kicks.push_back(at);
        }
    }
    return result;
}

SongSynth::Pcm SongSynth::render(const SongRecipe& recipe) {
    const double beat = recipe.beatSeconds();
    const double bar = beat * recipe.beatsPerBar;
    const std::size_t total = sampleAt(recipe.durationSeconds());
    Pcm pcm;
    pcm.left.assign(total, 0.0f);
    pcm.right.assign(total, 0.0f);
    Mix mix{pcm.left, pcm.right};
    Noise noise(recipe.seed);
    Noise pattern(recipe.seed * 2654435761u + 1u);

    for (int b = 0; b < recipe.bars; ++b) {
        const double barStart = b * bar;
        const int degree =
            recipe.progression[static_cast<std::size_t>(b) % recipe.progression.size()];
        const std::array<int, 3> chord = triad(recipe.rootNote, degree, recipe.minor);
        addPadChord(mix, barStart, bar, chord, 0.10);

        // Bass: eighth notes on the chord root, with a few rests and octave jumps by the seed.
        const double bassRoot = chord[0] - 24;
        for (int eighth = 0; eighth < recipe.beatsPerBar * 2; ++eighth) {
            const bool rest = eighth % 2 == 1 && pattern.uniform() < 0.3;
            if (rest) {
                continue;
            }
            const double note = bassRoot + (eighth % 4 == 3 && pattern.uniform() < 0.4 ? 12 : 0);
            addBassNote(mix, barStart + eighth * beat / 2, beat / 2 * 0.9, note, 0.32);
        }

        for (int i = 0; i < recipe.beatsPerBar; ++i) {
            const double at = barStart + i * beat;
            if (isKickBeat(recipe, i)) {
                addKick(mix, at, 0.9);
            }
            if (isSnareBeat(recipe, i)) {
                addSnare(mix, at, 0.6, noise);
            }
            addHat(mix, at, 0.5, noise);
            addHat(mix, at + beat / 2, 0.8, noise);
            const bool lastBarOfPhrase = b % 4 == 3;
            if (lastBarOfPhrase && i == recipe.beatsPerBar - 1 && pattern.uniform() < 0.7) {
                addSnare(mix, at + beat * 0.5, 0.35, noise);  // a small fill into the next phrase
                addSnare(mix, at + beat * 0.75, 0.45, noise);
            }
        }
    }

    // Fades at both ends, then a soft limiter and a fixed peak, so every song sits at one level.
    const double fadeOut = std::min(1.5, recipe.durationSeconds() / 4);
    float peak = 0;
    for (std::size_t n = 0; n < total; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        const double gain =
            std::min(1.0, t / 0.01) * std::min(1.0, (recipe.durationSeconds() - t) / fadeOut);
        pcm.left[n] = static_cast<float>(std::tanh(static_cast<double>(pcm.left[n]) * 1.2) * gain);
        pcm.right[n] =
            static_cast<float>(std::tanh(static_cast<double>(pcm.right[n]) * 1.2) * gain);
        peak = std::max({peak, std::fabs(pcm.left[n]), std::fabs(pcm.right[n])});
    }
    if (peak > 0) {
        const float scale = 0.89f / peak;  // about -1 dBFS
        for (std::size_t n = 0; n < total; ++n) {
            pcm.left[n] *= scale;
            pcm.right[n] *= scale;
        }
    }
    if (recipe.channels == 1) {
        for (std::size_t n = 0; n < total; ++n) {
            const float mid = 0.5f * (pcm.left[n] + pcm.right[n]);
            pcm.left[n] = mid;
            pcm.right[n] = mid;
        }
        pcm.channels = 1;
    }
    if (recipe.loudness) {
        master(pcm, *recipe.loudness);
    }
    return pcm;
}

double SongSynth::loudnessOf(const Pcm& pcm) {
    return pcm.channels == 1 ? LoudnessMeter::integrated(pcm.left, pcm.sampleRate)
                             : LoudnessMeter::integrated(pcm.left, pcm.right, pcm.sampleRate);
}

void SongSynth::master(Pcm& pcm, double targetLufs) {
    // Gain into a soft clipper whose ceiling sits below full scale (room for the MP3 encoder's
    // overshoot); the clipper takes some loudness back, so a few rounds close in on the target.
    constexpr float kCeiling = 0.93f;
    const Pcm source = pcm;
    double gainDb = targetLufs - loudnessOf(pcm);
    for (int round = 0; round < 6; ++round) {
        const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        for (std::size_t n = 0; n < pcm.left.size(); ++n) {
            pcm.left[n] = kCeiling * std::tanh(source.left[n] * gain / kCeiling);
            pcm.right[n] = kCeiling * std::tanh(source.right[n] * gain / kCeiling);
        }
        const double error = targetLufs - loudnessOf(pcm);
        if (std::fabs(error) < 0.2) {
            return;
        }
        gainDb += error;
    }
}

}  // namespace zorvik::content
