#pragma once

// Synthetic songs with known beat times, shared by the beat tests and bench/beats. Each track is
// made from a recipe: drums on a beat grid (kicks alone, kick + snare + hats, or a shuffle), a
// bass line (none, sidechained under the kick, or louder than the kick), chords, and the ways a
// master differs (level, clipping, mono, a panned kick, the sample rate). The true beat times are
// the quarter notes that carry a kick or a snare: what a listener taps.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace beat_corpus {

enum class Drums { None, Kicks, KickSnareHats, Shuffle };
enum class Bass { None, Sidechained, Louder };

struct Recipe {
    std::string name;
    double bpm = 120.0;
    double seconds = 30.0;
    Drums drums = Drums::Kicks;
    Bass bass = Bass::None;
    double bpmAfterHalf = 0.0;  // a tempo change half way, 0 for none
    double introSeconds = 0.0;  // chords alone before the drums come in
    double peakDb = -1.0;       // level of the master's loudest sample
    bool clipped = false;       // mastered 8 dB too hot and clipped at full scale
    int channels = 2;
    double kickPan = 0.0;  // -1 left .. 1 right
    int rate = 48000;
    std::uint32_t seed = 1;
};

struct Track {
    Recipe recipe;
    std::vector<float> samples;  // interleaved
    std::vector<double> beats;   // true times, seconds
    double seconds() const {
        return static_cast<double>(samples.size()) / recipe.channels / recipe.rate;
    }
};

// A small deterministic generator, so a track is the same everywhere.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double next() {  // uniform in [-1, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

class Builder {
  public:
    explicit Builder(const Recipe& r)
        : r_(r),
          left_(static_cast<std::size_t>(r.seconds * r.rate), 0.0),
          right_(left_.size(), 0.0),
          noise_(r.seed) {}

    // Adds value(s) for s seconds into the sound, from start for length seconds, at a pan.
    template <typename Sound>
    void add(double start, double length, double pan, Sound&& value) {
        const auto first = static_cast<std::size_t>(std::llround(start * r_.rate));
        const auto count = static_cast<std::size_t>(length * r_.rate);
        const double gainLeft = std::sqrt(0.5 * (1.0 - pan)) * std::numbers::sqrt2;
        const double gainRight = std::sqrt(0.5 * (1.0 + pan)) * std::numbers::sqrt2;
        for (std::size_t i = 0; i < count && first + i < left_.size(); ++i) {
            const double v = value(static_cast<double>(i) / r_.rate);
            left_[first + i] += std::min(1.0, gainLeft) * v;
            right_[first + i] += std::min(1.0, gainRight) * v;
        }
    }
    double noise() { return noise_.next(); }
    std::vector<double>& left() { return left_; }
    std::vector<double>& right() { return right_; }
    const Recipe& recipe() const { return r_; }

  private:
    Recipe r_;
    std::vector<double> left_;
    std::vector<double> right_;
    Noise noise_;
};

inline double envelope(double s, double attack, double decay, double length) {
    return std::min(1.0, s / attack) * std::min(1.0, std::max(0.0, (length - s) / 0.005)) *
           std::exp(-s / decay);
}

// A kick: a sine that starts three times its pitch and falls within about 40 ms, and a click.
inline void kick(Builder& b, double t, double gain) {
    const double hz = 55.0;
    b.add(t, 0.35, b.recipe().kickPan, [gain, hz](double s) {
        const double phase =
            2.0 * std::numbers::pi * hz * (s + 2.0 * 0.015 * (1.0 - std::exp(-s / 0.015)));
        return gain * envelope(s, 0.001, 0.08, 0.35) * std::sin(phase);
    });
    b.add(t, 0.01, b.recipe().kickPan, [gain, &b](double s) {
        return 0.3 * gain * envelope(s, 0.0005, 0.002, 0.01) * b.noise();
    });
}

inline void snare(Builder& b, double t, double gain) {
    double low = 0.0;
    b.add(t, 0.2, 0.0, [gain, &b, &low](double s) {
        const double white = b.noise();
        low += 0.3 * (white - low);
        const double body = std::sin(2.0 * std::numbers::pi * 190.0 * s) * std::exp(-s / 0.03);
        return gain * envelope(s, 0.001, 0.06, 0.2) * (0.6 * (white - low) + 0.5 * body);
    });
}

inline void hat(Builder& b, double t, double gain) {
    double previous = 0.0;
    b.add(t, 0.06, 0.3, [gain, &b, &previous](double s) {
        const double white = b.noise();
        const double high = white - previous;  // a first difference: the top of the spectrum
        previous = white;
        return gain * envelope(s, 0.0005, 0.015, 0.06) * high;
    });
}

// Chords of three notes that swell in over half a second and hold for two bars.
inline void chords(Builder& b, double from, double to, double beat, double gain) {
    const double roots[] = {220.0, 196.0, 174.6, 246.9};
    const double length = 8.0 * beat;
    int n = 0;
    for (double t = from; t < to; t += length, ++n) {
        const double root = roots[n % 4];
        const double held = std::min(length + 0.3, to - t);
        b.add(t, held, 0.0, [gain, root, held](double s) {
            const double swell = std::min(1.0, s / 0.5) * std::min(1.0, (held - s) / 0.3);
            double v = 0.0;
            for (double ratio : {1.0, 1.26, 1.5}) {
                v += std::sin(2.0 * std::numbers::pi * root * ratio * s) +
                     0.3 * std::sin(4.0 * std::numbers::pi * root * ratio * s);
            }
            return gain * swell * v / 3.0;
        });
    }
}

// Notes held for two beats each on the grid: E1, G1, A1, D1, with a few harmonics.
inline void bassLine(Builder& b, const std::vector<double>& grid, double gain, bool sidechained) {
    const double notes[] = {41.2, 49.0, 55.0, 36.7};
    for (std::size_t i = 0; i + 2 < grid.size(); i += 2) {
        const double f = notes[(i / 2) % 4];
        const double start = grid[i];
        const double length = grid[i + 2] - start;
        const double beat = grid[i + 1] - start;
        b.add(start, length, 0.0, [=](double s) {
            double v = 0.0;
            for (int h = 1; h <= 4; ++h) {
                v += std::sin(2.0 * std::numbers::pi * f * h * s) / h;
            }
            double level = std::min(1.0, s / 0.01) * std::min(1.0, (length - s) / 0.01);
            if (sidechained) {  // ducked at every kick, back within about 150 ms
                const double sinceKick = std::fmod(s, beat);
                level *= 1.0 - std::exp(-sinceKick / 0.06);
            }
            return gain * level * v;
        });
    }
}

inline std::vector<double> beatGrid(const Recipe& r) {
    std::vector<double> grid;
    const double start = 0.5 + r.introSeconds;
    for (double t = start; t < r.seconds - 0.5;) {
        grid.push_back(t);
        const bool changed = r.bpmAfterHalf > 0.0 && t >= r.seconds / 2.0;
        t += 60.0 / (changed ? r.bpmAfterHalf : r.bpm);
    }
    return grid;
}

inline Track make(const Recipe& r) {
    Builder b(r);
    Track track;
    track.recipe = r;
    const std::vector<double> grid = r.drums == Drums::None ? std::vector<double>{} : beatGrid(r);
    const double beat = 60.0 / r.bpm;
    chords(b, 0.0, r.seconds, beat, r.drums == Drums::None || r.introSeconds > 0.0 ? 0.3 : 0.12);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double t = grid[i];
        const double next = i + 1 < grid.size() ? grid[i + 1] : t + beat;
        track.beats.push_back(t);
        if (r.drums == Drums::KickSnareHats && i % 2 == 1) {
            snare(b, t, 0.5);
        } else {
            kick(b, t, r.bass == Bass::Louder ? 0.3 : 0.8);
        }
        if (r.drums == Drums::KickSnareHats) {
            hat(b, t, 0.2);
            hat(b, 0.5 * (t + next), 0.2);
        } else if (r.drums == Drums::Shuffle) {
            hat(b, t + (next - t) * 2.0 / 3.0, 0.25);
        }
    }
    if (r.bass != Bass::None) {
        bassLine(b, grid, r.bass == Bass::Louder ? 0.4 : 0.3, r.bass == Bass::Sidechained);
    }
    // a quiet bed of noise under everything, as a real room or a synth pad has
    for (double& v : b.left()) {
        v += 0.003 * b.noise();
    }
    for (double& v : b.right()) {
        v += 0.003 * b.noise();
    }
    double peak = 1e-9;
    for (std::size_t i = 0; i < b.left().size(); ++i) {
        peak = std::max({peak, std::fabs(b.left()[i]), std::fabs(b.right()[i])});
    }
    const double target = std::pow(10.0, (r.clipped ? 8.0 : r.peakDb) / 20.0);
    const double gain = target / peak;
    auto master = [&](double v) {
        const double scaled = v * gain;
        return static_cast<float>(r.clipped ? std::clamp(scaled, -1.0, 1.0) : scaled);
    };
    track.samples.reserve(b.left().size() * static_cast<std::size_t>(r.channels));
    for (std::size_t i = 0; i < b.left().size(); ++i) {
        if (r.channels == 1) {
            track.samples.push_back(master(0.5 * (b.left()[i] + b.right()[i])));
        } else {
            track.samples.push_back(master(b.left()[i]));
            track.samples.push_back(master(b.right()[i]));
        }
    }
    return track;
}

// The whole corpus: tempos from 70 to 190 BPM and every kind of track the recipes make.
inline std::vector<Recipe> corpus() {
    using enum Drums;
    std::vector<Recipe> all;
    auto add = [&all](Recipe r) {
        r.seed = static_cast<std::uint32_t>(all.size() + 1);
        all.push_back(std::move(r));
    };
    for (double bpm : {70.0, 95.0, 120.0, 150.0, 190.0}) {
        add({.name = "kicks " + std::to_string(static_cast<int>(bpm)), .bpm = bpm});
    }
    add({.name = "kick snare hats 100", .bpm = 100, .drums = KickSnareHats});
    add({.name = "kick snare hats 174", .bpm = 174, .drums = KickSnareHats});
    add({.name = "shuffle 88", .bpm = 88, .drums = Shuffle});
    add({.name = "shuffle 132", .bpm = 132, .drums = Shuffle});
    add({.name = "sidechain 124", .bpm = 124, .bass = Bass::Sidechained});
    add({.name = "bass over kick 118", .bpm = 118, .bass = Bass::Louder});
    add({.name = "tempo 100 to 140", .bpm = 100, .drums = KickSnareHats, .bpmAfterHalf = 140});
    add({.name = "quiet intro, drop", .bpm = 126, .bass = Bass::Sidechained, .introSeconds = 8});
    add({.name = "pads only", .bpm = 90, .seconds = 60, .drums = None});
    add({.name = "-24 dBFS", .bpm = 112, .drums = KickSnareHats, .peakDb = -24});
    add({.name = "clipped master", .bpm = 128, .bass = Bass::Sidechained, .clipped = true});
    add({.name = "mono", .bpm = 105, .drums = KickSnareHats, .channels = 1});
    add({.name = "kick panned right", .bpm = 122, .kickPan = 1.0});
    add({.name = "44.1 kHz", .bpm = 140, .drums = KickSnareHats, .rate = 44100});
    return all;
}

inline const Recipe& recipe(const std::string& name) {
    static const std::vector<Recipe> all = corpus();
    for (const Recipe& r : all) {
        if (r.name == name) {
            return r;
        }
    }
    throw std::invalid_argument("no corpus track " + name);
}

// The track as the bytes of a 16-bit PCM WAV file (the app's songs are files).
inline std::string wavBytes(const Track& track) {
    const int channels = track.recipe.channels;
    const auto frames = static_cast<std::uint32_t>(track.samples.size() / channels);
    std::string bytes;
    auto put = [&bytes](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const auto blockAlign = static_cast<std::uint32_t>(2 * channels);
    bytes += "RIFF";
    put(36 + frames * blockAlign, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(track.recipe.rate), 4);
    put(static_cast<std::uint32_t>(track.recipe.rate) * blockAlign, 4);
    put(blockAlign, 2);
    put(16, 2);
    bytes += "data";
    put(frames * blockAlign, 4);
    for (float v : track.samples) {
        const auto sample =
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        put(static_cast<std::uint16_t>(sample), 2);
    }
    return bytes;
}

// Greedy one-to-one matching within the tolerance: a second beat on one true beat is a false one.
struct Score {
    std::size_t hits = 0;
    double precision = 0.0;
    double recall = 0.0;
    double f1() const {
        return precision + recall > 0.0 ? 2.0 * precision * recall / (precision + recall) : 0.0;
    }
};

inline Score score(const std::vector<double>& found, const std::vector<double>& truth,
                   double tolerance = 0.070) {
    std::vector<bool> used(truth.size(), false);
    Score s;
    for (double f : found) {
        for (std::size_t k = 0; k < truth.size(); ++k) {
            if (!used[k] && std::fabs(f - truth[k]) <= tolerance) {
                used[k] = true;
                ++s.hits;
                break;
            }
        }
    }
    s.precision = found.empty() ? (truth.empty() ? 1.0 : 0.0)
                                : static_cast<double>(s.hits) / static_cast<double>(found.size());
    s.recall =
        truth.empty() ? 1.0 : static_cast<double>(s.hits) / static_cast<double>(truth.size());
    return s;
}

}  // namespace beat_corpus
