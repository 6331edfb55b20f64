#include "app/audio/registerPlaybackTypes.h"

#include "app/audio/AudioSyncColor.h"
#include "app/audio/DefaultAudio.h"
#include "app/audio/LyricalSync.h"
#include "app/audio/OverlayColorSet.h"
#include "app/audio/VectorAnimationControl.h"

namespace zorvik {

void registerPlaybackTypes() {
    DefaultAudio::registerType();
    LyricalSync::registerType();
    AudioSyncColor::registerType();
    OverlayColorSet::registerType();
    VectorAnimationControl::registerType();
}

}  // namespace zorvik
