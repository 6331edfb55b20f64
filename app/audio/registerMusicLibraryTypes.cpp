#include "app/audio/registerMusicLibraryTypes.h"

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Data.h"
#include "app/audio/Audio_cat_button.h"
#include "app/audio/SongStartStrip.h"

namespace zorvik {

void registerMusicLibraryTypes() {
    AudioManager::registerType();
    Audio_cat_button::registerType();
    Audio_Data::registerType();
    SongStartStrip::registerType();
}

}  // namespace zorvik
