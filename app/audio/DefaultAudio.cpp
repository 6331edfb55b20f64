#include "app/audio/DefaultAudio.h"

#include "app/editor/FetchServerData.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace zorvik {

void DefaultAudio::Start() {
    if (!_sm) {
        _sm = FetchServerData::_instance;
    }
}

void DefaultAudio::Update() {
    if (musicAudioSource && musicAudioSource->isPlaying()) {
        isPaused = false;
        return;
    }
    if (isPaused) {
        return;
    }
    isPaused = true;
    if (_sm && _sm->isStartRecord) {
        if (FetchServerData* controller = FetchServerData::_instance.get()) {
            controller->stopVideo();
        }
        return;
    }
    if (FetchServerData::SongPaused.size() > 0) {
        FetchServerData::SongPaused.raise(true);
    }
    if (_sm) {
        _sm->stopAllVideoActivity();
    }
}

void DefaultAudio::registerType() {
    eng::Registry::instance()
        .add<DefaultAudio>("DefaultAudio")
        .field("_sm", &DefaultAudio::_sm)
        .field("musicAudioSource", &DefaultAudio::musicAudioSource);
}

}  // namespace zorvik
