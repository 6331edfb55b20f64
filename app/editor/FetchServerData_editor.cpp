// The editor's side of the main controller: stopping the preview, the Back key, leaving the
// editor with its full teardown, and the way into the editor from a template or the crop screen.

#include "app/audio/AudioSyncColor.h"
#include "app/audio/LyricalSync.h"
#include "app/audio/VectorAnimationControl.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "app/editor/NameEditor.h"
#include "app/editor/SR_RenderCamera.h"
#include "app/recording/MediaPlayerControler.h"
#include "app/recording/PlayPauseKey.h"
#include "app/recording/VideoPreviewScreen.h"
#include "app/screens/DialogKeys.h"
#include "app/screens/NavDrawerController.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/Services.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"

namespace zorvik {
namespace {

constexpr const char* kCannotOpen = "This template could not be opened.";

bool shown(const eng::Ref<eng::Object>& object) {
    return object && object->activeInHierarchy();
}

void destroyTextureOf(const eng::Ref<eng::ui::Image>& image) {
    if (!image) {
        return;
    }
    if (const std::shared_ptr<eng::render::Texture> texture = image->texture()) {
        texture->destroy();
    }
}

// The beat-colour overlay as the scene has it: off, clear, with no colours of a theme, so the
// next template's theme (which may have none) does not pulse in the last one's colours.
void switchOverlayOff(AudioSyncColor& overlay) {
    overlay.stopAllRoutines();
    overlay.setEnabled(false);
    overlay.beatColors.clear();
    overlay.restColor = eng::Color::black();
    if (eng::ui::Image* image = overlay.getComponent<eng::ui::Image>()) {
        image->color = eng::Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

}  // namespace

void FetchServerData::stopAllVideoActivity() {
    if (_lyrics) {
        _lyrics->stopLyrics();
    }
    if (VectorAnimationControl* vectors = VectorAnimationControl::_instance.get()) {
        vectors->stopAnimation();
    }
    if (video_audioSource) {
        video_audioSource->Stop();
    }
    if (videoAnimator) {
        videoAnimator->setEnabled(false);
    }
    if (mainAnimator) {
        mainAnimator->Stop();
    }
    for (MediaPlayerControler* video : themeVideos()) {
        video->stopWithTemplate();
    }
    eng::setActive(playBtn, true);
    BUTTON_PlayPause(true);
}

std::vector<MediaPlayerControler*> FetchServerData::themeVideos() const {
    if (!currentThemeBundleObject) {
        return {};
    }
    return currentThemeBundleObject->getComponentsInChildren<MediaPlayerControler>(true);
}

void FetchServerData::BUTTON_PlayPause(bool isCheck) {
    if (SongPaused.size() > 0) {
        SongPaused.raise(isCheck);
    }
}

void FetchServerData::backToMainActivity() {
    eng::platform::Services::dialog().show(
        {"Confirm Back?",
         "All your unsaved video progress will be lost.",
         {"Yes", "No"},
         [controller = eng::Ref<FetchServerData>(this)](int button) {
             if (button == 0 && controller) {
                 controller->backBtnClickToEditScreen();
             }
         }});
}

void FetchServerData::backBtnClickToEditScreen() {
    // A template still loading goes with the rest.
    stopRoutine("GetAudioClip");
    stopRoutine("downloadThemeBundle");
    // So are a template thumbnail and a picked photo still decoding.
    stopRoutine("templateThumbnail");
    stopRoutine("loadPickedPhoto");

    currentTransitionName = "None";
    for (const eng::Ref<eng::ui::Image>& image : seletecPhotoImage) {
        destroyTextureOf(image);
    }
    seletecPhotoImage.clear();
    for (const eng::Ref<eng::Object>& slot : photoSelectionSetRaw) {
        if (slot) {
            eng::destroyImmediate(*slot);
        }
    }
    if (videoAudioClip) {
        if (video_audioSource) {
            video_audioSource->setClip(nullptr);
        }
        videoAudioClip->destroy();
    }
    for (const selectedImages& group : selectImgsList) {
        for (const eng::Ref<eng::ui::Image>& image : group.selectedImgs) {
            destroyTextureOf(image);
        }
    }
    photoSelectionSetRaw.clear();
    // The crop view's photo lives nowhere else.
    destroyTextureOf(imageToZoom);
    if (imageToZoom) {
        imageToZoom->setTexture(nullptr);
    }
    eng::setActive(cropScreen, false);
    if (themeBundleParent && themeBundleParent->childCount() > 0) {
        eng::destroyImmediate(themeBundleParent->child(0));
    }
    if (overlayBg) {
        switchOverlayOff(*overlayBg);
    }
    if (LyricsThemeManager* themes = LyricsThemeManager::_instance.get();
        themes != nullptr && themes->lyricsThemeHolder &&
        themes->lyricsThemeHolder->childCount() > 0) {
        eng::destroy(themes->lyricsThemeHolder->child(0));
    }
    themeLayers = {};
    _lyrics = nullptr;
    m_ClipName.clear();
    videoAnimator = nullptr;
    videoAudioClip.reset();

    eng::setActive(videoEditingScreen, false);
    eng::setActive(mainScreen, true);
    eng::setActive(bottomBtn, true);
    for (const auto* panel : {&photoSelection, &beatSelection, &magicSelection, &lyricsSelection}) {
        eng::setActive(*panel, false);
    }
    eng::PlayerPrefs::SetString("EnterName", "Name");
}

void FetchServerData::abandonTemplate(const std::string& reason) {
    eng::Log::error("template " + fetchDataStringPath + " not opened: " + reason);
    eng::platform::Services::toast().show(kCannotOpen);
    backBtnClickToEditScreen();
    // The teardown leaves the screens of the editor; the loading screen that covered them goes
    // too, so the user is back where they can act.
    eng::setActive(loadingScreen, false);
}

void FetchServerData::backBtnClickToCropActivity() {
    const bool themePlaced = themeBundleParent && themeBundleParent->childCount() > 0;
    destroyTextureOf(imageToZoom);
    if (!themePlaced) {
        eng::setActive(mainScreen, true);
        eng::setActive(videoEditingScreen, false);
    }
}

void FetchServerData::onDoneCropActivity() {
    if (themeBundleParent && themeBundleParent->childCount() > 0) {
        playMusicPlayer();
        return;
    }
    eng::Log::log("template ready for the editor: " + fetchDataStringPath + audio_path +
                  " with theme " + bundle_asset_path);
    startRoutine("GetAudioClip", GetAudioClip(fetchDataStringPath));
    startRoutine("downloadThemeBundle", downloadThemeBundle(fetchDataStringPath));
}

float FetchServerData::GetCurrentAnimationTime() {
    if (!mainAnimator) {
        return 0.0f;
    }
    for (const std::shared_ptr<eng::AnimationClip>& state : mainAnimator->clips) {
        if (state && mainAnimator->IsPlaying(state->name())) {
            clip = state->name();
            break;
        }
    }
    if (clip.empty()) {
        return 0.0f;
    }
    const eng::AnimationState* state = mainAnimator->state(clip);
    return state != nullptr ? state->time : 0.0f;
}

std::shared_ptr<eng::AnimationClip> FetchServerData::getAnimatorClipInfo(
    eng::Animator& n_Animator) {
    const std::vector<eng::AnimatorClipInfo> playing = n_Animator.GetCurrentAnimatorClipInfo(0);
    return playing.empty() ? nullptr : playing.front().clip;
}

void FetchServerData::Update() {
    using eng::ui::Input;
    using eng::ui::Key;
    // A text field being edited takes its keys (Escape ends the editing, as a phone's keyboard
    // takes the Back key); the screens get them otherwise.
    if (eng::ui::InputField::anyFocused()) {
        return;
    }
    if (Input::GetKeyDown(Key::Escape)) {
        onBackKey();
    } else if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter)) {
        onEnterKey();
    } else if (PlayPauseKey::pressed()) {
        onPlayPauseKey();
    }
}

void FetchServerData::onEnterKey() {
    if (DialogKeys::confirmTopmost()) {
        return;
    }
    if (shown(cropScreen) && !shown(loadingScreen)) {
        if (auto* capture = cropScreen->getComponent<SR_RenderCamera>()) {
            capture->captureSc();
        }
    }
}

void FetchServerData::onPlayPauseKey() {
    if (!shown(videoEditingScreen) || shown(cropScreen) || shown(loadingScreen) ||
        shown(videoRendering) || shown(createdVideoPreviewScreen) || !playBtn) {
        return;
    }
    // As the preview's own controls: a tap on it stops it, its play button starts it again.
    if (playBtn->activeSelf()) {
        playMusicPlayer();
    } else {
        stopAllVideoActivity();
    }
}

void FetchServerData::onBackKey() {
    // The drawer and its panels sit over whatever screen is shown: Back closes them first.
    if (auto* drawer = NavigationDrawer::Controller::NavDrawerController::_instance.get();
        drawer != nullptr && drawer->onBackKey()) {
        return;
    }
    // The name editor sits over the editor: Back cancels it.
    if (shown(TextEditPopup)) {
        if (auto* editor = TextEditPopup->getComponent<NameEditor>()) {
            editor->Cancel();
        } else {
            eng::setActive(TextEditPopup, false);
        }
        return;
    }
    if (shown(loadingScreen) || shown(downloadPopup) || shown(downLoadVideoDataPopup) ||
        shown(videoRendering)) {
        return;
    }
    // A popup that Back closes (its cancel button), over whatever screen.
    if (DialogKeys::cancelTopmost()) {
        return;
    }
    if (shown(createdVideoPreviewScreen)) {
        if (shown(previewVideoPopup)) {
            eng::setActive(previewVideoPopup, false);
        } else if (shown(changeAudioObject)) {
            eng::setActive(changeAudioObject, false);
        } else {
            eng::setActive(videoEditing, true);
            eng::setActive(mainScreen, true);
            for (const auto* screen : {&loadingScreen, &videoEditingScreen, &videoPreviewBG,
                                       &downloadPopup, &createdVideoPreviewScreen}) {
                eng::setActive(*screen, false);
            }
        }
        return;
    }
    if (shown(mainScreen)) {
        // A playing template preview goes, as its own back control does.
        if (VideoPreviewScreen* playing = VideoPreviewScreen::_instance.get();
            playing != nullptr && playing->isShown() && !playing->isLoadingShown()) {
            playing->onbackBtnClick();
            return;
        }
        const VideoPreviewScreen* preview = VideoPreviewScreen::_instance.get();
        const bool previewLoading = preview != nullptr && preview->isLoadingShown();
        if (!shown(songRequestPopup) && !shown(videoPreviewBG) && !previewLoading) {
            eng::setActive(exitPopup, true);
        }
        return;
    }
    if (shown(cropScreen)) {
        backBtnClickToCropActivity();
        eng::setActive(cropScreen, false);
        return;
    }
    if (shown(exitPopup)) {
        eng::setActive(exitPopup, false);
        return;
    }
    if (shown(videoEditingScreen)) {
        // Over the editor, the music library goes first: Back closes it, as its Back row does.
        if (shown(changeAudioObject)) {
            eng::setActive(changeAudioObject, false);
            return;
        }
        backToMainActivity();
    }
}

}  // namespace zorvik
