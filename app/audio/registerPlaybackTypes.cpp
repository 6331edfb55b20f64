#include "app/audio/registerPlaybackTypes.h"

#include "app/audio/AudioSyncColor.h"
#include "app/audio/AudioSyncGray.h"
#include "app/audio/AudioSyncPosition.h"
#include "app/audio/AudioSyncScale.h"
#include "app/audio/AudioSyncShake.h"
#include "app/audio/BurnEffect.h"
#include "app/audio/DefaultAudio.h"
#include "app/audio/EnableParticles.h"
#include "app/audio/Follow.h"
#include "app/audio/ImageEffectAnimationControl.h"
#include "app/audio/LineRenderUpdater.h"
#include "app/audio/LyricalSync.h"
#include "app/audio/OverlayColorSet.h"
#include "app/audio/ParticleColor.h"
#include "app/audio/PartileSync.h"
#include "app/audio/VectorAnimationControl.h"
#include "app/audio/logoVisual.h"

namespace zorvik {

void registerPlaybackTypes() {
    DefaultAudio::registerType();
    LyricalSync::registerType();
    AudioSyncColor::registerType();
    AudioSyncScale::registerType();
    AudioSyncPosition::registerType();
    AudioSyncShake::registerType();
    AudioSyncGray::registerType();
    PartileSync::registerType();
    EnableParticles::registerType();
    OverlayColorSet::registerType();
    VectorAnimationControl::registerType();
    logoVisual::registerType();
    UI::BurnEffect::registerType();
    ParticleColor::registerType();
    LineRenderUpdater::registerType();
    Follow::registerType();
    ImageEffectAnimationControl::registerType();
}

}  // namespace zorvik
