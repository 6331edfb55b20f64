#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Component.h"

namespace eng::audio {

// Plays one clip into the mixer. Play() always starts from the beginning (again, if it was
// playing); Stop() rewinds; Pause()/UnPause() keep the position. isPlaying() turns false at the
// mixed end of a non-looping clip, and time()/timeSamples() report the position that has been
// mixed (sample-exact headless). Commands of one frame reach the mixer together at the end of
// the frame. Disabling the component stops it; with playOnAwake it starts whenever it is enabled.
//
// Instead of a clip it can play a SoundStream (sound decoded while it plays, a video's): Play()
// starts at the stream's start frame, time() counts in the stream's source, and the source is
// moved elsewhere by giving it a new stream, not by setTime().
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    // Every source that exists, in the order they were made (main thread only): the beat
    // sampler looks for the songs that are playing.
    static const std::vector<AudioSource*>& all();

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops what was playing.
    void setClip(std::shared_ptr<AudioClip> clip);
    // Plays a stream instead of a clip (null: neither); a new stream stops what was playing.
    const std::shared_ptr<SoundStream>& stream() const { return stream_; }
    void setStream(std::shared_ptr<SoundStream> stream);

    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();

    // False while paused, as it is stopped.
    bool isPlaying() const;
    // Paused since Pause(): UnPause() goes on from where it was.
    bool isPaused() const;

    // Seconds into the clip. Setting it seeks while playing or paused (clamped to the clip);
    // a stopped source ignores it, since Play() starts from the beginning. A stream's source
    // ignores it too.
    float time() const;
    void setTime(float seconds);
    // Sample frames into the clip.
    std::int64_t timeSamples() const;
    void setTimeSamples(std::int64_t frames);

    float volume() const { return params_.volume; }
    void setVolume(float volume);
    bool loop() const { return params_.loop; }
    void setLoop(bool loop);
    bool mute() const { return params_.mute; }
    void setMute(bool mute);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The voice in the current mixer, made on first use; 0 when the mixer changed under it.
    Mixer::VoiceId voice(bool create);
    Mixer::VoiceId voice() const;
    void releaseVoice();
    void pushParams();
    void playStream();
    int frequency() const;

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<SoundStream> stream_;
    bool playOnAwake_ = true;
    Mixer::VoiceParams params_;
    Mixer::VoiceId voice_ = 0;
    std::uint64_t voiceGeneration_ = 0;
};

}  // namespace eng::audio
