#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace eng::audio {

class BeatMap;

// Decoded sound: interleaved float PCM in [-1, 1], normally at the mixer's rate and channel
// count. A clip is a shared asset; destroy() releases its samples at once (a source still
// holding the clip then plays nothing). The sample buffer itself is immutable and shared with
// the mixer, so destroying a clip never pulls memory out from under the audio thread.
class AudioClip {
  public:
    using Samples = std::vector<float>;

    struct DecodeTarget {
        int sampleRate = 48000;
        int channels = 2;
    };

    // Decodes a file (MP3, WAV, AAC, Ogg, ... whatever FFmpeg reads) to the current
    // AudioSettings format. Throws AudioError naming the file when it is missing, unreadable,
    // not audio, or decodes to nothing.
    static std::shared_ptr<AudioClip> load(const std::filesystem::path& path);
    // The same with an explicit target; stops early (AudioError "cancelled") when stop is
    // requested.
    static std::shared_ptr<AudioClip> decode(const std::filesystem::path& path,
                                             const DecodeTarget& target, std::stop_token stop = {});
    // A clip from samples already in memory (generated sounds, tests).
    static std::shared_ptr<AudioClip> create(std::string name, Samples interleaved, int channels,
                                             int frequency);

    AudioClip(std::string name, std::shared_ptr<const Samples> samples, int channels,
              int frequency);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames per channel (0 once destroyed).
    std::int64_t samples() const;
    // Seconds.
    float length() const;

    // The interleaved samples; null once destroyed.
    const std::shared_ptr<const Samples>& data() const { return data_; }

    // The song's beats, from BeatAnalyzer: analysed on the first call and kept (thread-safe; a
    // destroyed clip has none). The loaders analyse on their worker, so the main thread finds the
    // map ready for a song it loaded.
    std::shared_ptr<const BeatMap> beatMap() const;
    // A map analysed before (a cache) instead of analysing.
    void setBeatMap(std::shared_ptr<const BeatMap> map);

    void destroy() { data_.reset(); }
    bool isDestroyed() const { return !data_; }

  private:
    std::string name_;
    std::shared_ptr<const Samples> data_;
    int channels_;
    int frequency_;
    mutable std::mutex beatMapMutex_;
    mutable std::shared_ptr<const BeatMap> beatMap_;
};

}  // namespace eng::audio
