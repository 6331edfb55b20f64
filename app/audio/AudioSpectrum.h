#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::audio {
class AudioSource;
}

namespace zorvik {

// The one sampler of the scene. It publishes, once per frame, the level every beat detector
// compares with its bias: the strength of the strongest beat of the songs now playing whose time
// falls in this frame's span of the song (0 when none does). The beats come from the song
// analysis made when the song was loaded (eng::audio::BeatAnalyzer); their strength is the onset
// over the song's own adaptive threshold, so 1 is a beat a listener taps, whatever the song's
// level. The frame's span runs from where the song is now for one frame, so the beat shows on the
// frame that plays it: in a recording on the virtual clock with no lag.
//
// It also keeps the live spectrum of everything the app plays, both channels (128 bins from 0 Hz
// to half the output rate, Hamming window), for the visualiser.
class AudioSpectrum : public eng::Component {
  public:
    static constexpr int kBins = 128;

    // The first sampler created; later ones do not replace it (they still publish).
    static eng::Ref<AudioSpectrum> _instance;

    // The published level. Sampled on its first read in a frame, so a detector that runs before
    // the sampler sees this frame's beats too; 0 until the first sample, kept while no sampler
    // runs.
    static float spectrumValue();
    // Bin 0 of the live spectrum x 100 (the low band, for decorations).
    static float lowBandLevel() { return lowBand_; }

    const std::vector<float>& m_audioSpectrum() const { return spectrum_; }
    // Index of the low band bin; nothing changes it.
    int sprectVal() const { return sprectVal_; }

    void Awake() override;
    void Start() override;
    void Update() override;

  protected:
    // This frame's level; a scripted sampler in a test replaces it.
    virtual float sampleBeats();
    static void publish(float level) { published_ = level; }

  private:
    // How far each playing song has been heard, so a frame that comes late (a busy window) still
    // fires the beats it passed over instead of losing them, while a seek skips them.
    struct SongCursor {
        const eng::audio::AudioSource* source = nullptr;
        double heardUntil = 0.0;
    };

    void refresh();
    void readSpectrum();
    double heardFrom(const eng::audio::AudioSource& source, double now) const;

    static inline float published_ = 0.0f;
    static inline float lowBand_ = 0.0f;

    std::vector<float> spectrum_;  // allocated once, when the sampler starts
    std::vector<float> channel_;   // the second channel's spectrum
    std::vector<SongCursor> cursors_;
    std::vector<SongCursor> nextCursors_;
    long long sampledFrame_ = -1;
    int sprectVal_ = 0;
};

}  // namespace zorvik
