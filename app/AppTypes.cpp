#include "app/AppTypes.h"

#include "app/audio/registerAudioTypes.h"
#include "app/audio/registerMusicLibraryTypes.h"
#include "app/audio/registerPlaybackTypes.h"
#include "app/catalogue/ThemeBundleData.h"
#include "app/catalogue/registerCatalogueTypes.h"
#include "app/editor/AddingText.h"
#include "app/editor/CropGuide.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "app/editor/NameEditor.h"
#include "app/editor/NoneTheme.h"
#include "app/editor/PanZoom.h"
#include "app/editor/PhotoSelectioButton.h"
#include "app/editor/SR_RenderCamera.h"
#include "app/editor/SetThemeDetailsOnButton.h"
#include "app/editor/ThemeScrollerBack.h"
#include "app/recording/VideoCreation.h"
#include "app/recording/VideoPreviewScreen.h"
#include "app/recording/registerLibraryTypes.h"
#include "app/recording/registerRecordingTypes.h"
#include "app/screens/registerScreensTypes.h"
#include "engine/anim/RegisterTypes.h"

namespace zorvik {

void registerAppTypes() {
    // The catalogue's registration brings the engine's UI types with it.
    registerCatalogueTypes();
    eng::anim::registerTypes();
    registerAudioTypes();
    registerPlaybackTypes();
    registerMusicLibraryTypes();
    ThemeBundleData::registerType();
    AddingText::registerType();
    NameEditor::registerType();
    LyricsThemeManager::registerType();
    SetThemeDetailsOnButton::registerType();
    ThemeScrollerBack::registerType();
    NoneTheme::registerType();
    FetchServerData::registerType();
    PhotoSelectioButton::registerType();
    PanZoom::registerType();
    CropGuide::registerType();
    SR_RenderCamera::registerType();
    VideoCreation::registerType();
    VideoPreviewScreen::registerType();
    registerLibraryTypes();
    registerRecordingTypes();
    registerScreensTypes();
}

}  // namespace zorvik
