#pragma once

#include "engine/audio/AudioListener.h"
#include "engine/core/Ref.h"

namespace eng::media {

class MediaClock;
class Mp4Recorder;

// Commits every block the listener hears to the recorder, stamped on the recording's clock: the
// first block is placed at the clock's time when it arrives, later ones by their own stream time,
// so the sound keeps its own steady pace. The audio keeps playing. Dispose (or destroy) to stop;
// both must outlive the input.
class AudioInput {
  public:
    AudioInput(Mp4Recorder& recorder, const MediaClock& clock, audio::AudioListener& listener);
    ~AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    // Stops committing; returns once the listener's thread no longer calls into the recorder.
    void dispose();

  private:
    Mp4Recorder& recorder_;
    const MediaClock& clock_;
    Ref<audio::AudioListener> listener_;
    audio::AudioListener::TapId tap_ = 0;
    bool haveOrigin_ = false;
    double offset_ = 0.0;  // recording seconds minus stream seconds
    bool disposed_ = false;
};

}  // namespace eng::media
