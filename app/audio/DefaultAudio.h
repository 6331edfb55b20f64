#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::audio {
class AudioSource;
}  // namespace eng::audio

namespace zorvik {

class FetchServerData;

// Watches the preview's song: once per stop (its end, or any other stop, and once before anything
// plays) it stops the preview, or ends the recording when one runs.
class DefaultAudio : public eng::Component {
  public:
    eng::Ref<FetchServerData> _sm;
    eng::Ref<eng::audio::AudioSource> musicAudioSource;
    bool isPaused = false;

    void Start() override;
    void Update() override;

    static void registerType();
};

}  // namespace zorvik
