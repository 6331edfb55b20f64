#pragma once

#include <vector>

namespace eng::audio {

// The beats of one song, as a song analysis found them (BeatAnalyzer), and its loudness over
// time. Immutable once made; shared by a clip and everyone who plays it.
class BeatMap {
  public:
    struct Beat {
        double time = 0.0;      // seconds into the song
        float strength = 0.0f;  // onset strength over the song's adaptive threshold: 1 is a
                                // beat a listener taps, 2 one twice as marked as that
    };

    BeatMap() = default;
    BeatMap(std::vector<Beat> beats, double tempo, double hopSeconds, std::vector<float> loudness);

    // Ascending by time, at least the analysis's shortest gap apart.
    const std::vector<Beat>& beats() const { return beats_; }
    // Beats per minute of the steady grid (the median over the song); 0 when it has none.
    double tempo() const { return tempo_; }
    // Loudness of the stereo sum in dBFS (RMS, to a tenth of a dB), one value per hop of
    // hopSeconds.
    const std::vector<float>& loudness() const { return loudness_; }
    double hopSeconds() const { return hopSeconds_; }

    // The strongest beat with from <= time < to; 0 when there is none.
    float strongestIn(double from, double to) const;
    // Start, in seconds, of the loudest span of the given length (mean power); 0 for a song no
    // longer than that.
    double loudestStart(double seconds) const;

  private:
    std::vector<Beat> beats_;
    double tempo_ = 0.0;
    double hopSeconds_ = 0.01;
    std::vector<float> loudness_;
};

}  // namespace eng::audio
