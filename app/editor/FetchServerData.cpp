#include "app/editor/FetchServerData.h"

#include "app/audio/AudioSyncColor.h"
#include "app/audio/LyricalSync.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

void FetchServerData::registerType() {
    auto type = eng::Registry::instance().add<FetchServerData>("FetchServerData");
    type.field("total_no_photos", &FetchServerData::total_no_photos)
        .field("themeBundleParent", &FetchServerData::themeBundleParent)
        .field("playBtn", &FetchServerData::playBtn)
        .field("video_audioSource", &FetchServerData::video_audioSource)
        .field("mainAnimator", &FetchServerData::mainAnimator)
        .field("overlayBg", &FetchServerData::overlayBg)
        .field("selectImgsList", &FetchServerData::selectImgsList)
        .field("imageToZoom", &FetchServerData::imageToZoom)
        .field("refrenceImg", &FetchServerData::refrenceImg)
        .field("editorLoadTimeLimit", &FetchServerData::editorLoadTimeLimit)
        .field("photoSelectionButtonTemplate", &FetchServerData::photoSelectionButtonTemplate)
        .field("photoSelectionButtonParent", &FetchServerData::photoSelectionButtonParent)
        .field("width", &FetchServerData::width)
        .field("height", &FetchServerData::height)
        .field("mainScreen", &FetchServerData::mainScreen)
        .field("videoEditingScreen", &FetchServerData::videoEditingScreen)
        .field("videoEditing", &FetchServerData::videoEditing)
        .field("bottomBtn", &FetchServerData::bottomBtn)
        .field("photoSelection", &FetchServerData::photoSelection)
        .field("beatSelection", &FetchServerData::beatSelection)
        .field("magicSelection", &FetchServerData::magicSelection)
        .field("lyricsSelection", &FetchServerData::lyricsSelection)
        .field("cropScreen", &FetchServerData::cropScreen)
        .field("loadingScreen", &FetchServerData::loadingScreen)
        .field("TextEditPopup", &FetchServerData::TextEditPopup)
        .field("inputName", &FetchServerData::inputName)
        .field("changeAudioObject", &FetchServerData::changeAudioObject)
        .field("videoRendering", &FetchServerData::videoRendering)
        .field("infoArea", &FetchServerData::infoArea)
        .field("createdVideoPreviewScreen", &FetchServerData::createdVideoPreviewScreen)
        .field("previewVideoPopup", &FetchServerData::previewVideoPopup)
        .field("downloadPopup", &FetchServerData::downloadPopup)
        .field("videoPreviewBG", &FetchServerData::videoPreviewBG)
        .field("songRequestPopup", &FetchServerData::songRequestPopup)
        .field("exitPopup", &FetchServerData::exitPopup)
        .field("renderCamObjct", &FetchServerData::renderCamObjct)
        .field("uiCam", &FetchServerData::uiCam)
        .field("outerVideoBlack", &FetchServerData::outerVideoBlack)
        .field("VideoArea", &FetchServerData::VideoArea)
        .field("videoRenderAreaParent", &FetchServerData::videoRenderAreaParent)
        .field("outerBgOriginalParent", &FetchServerData::outerBgOriginalParent)
        .field("videoAreaOriginalParent", &FetchServerData::videoAreaOriginalParent)
        .field("createdVideoContener", &FetchServerData::createdVideoContener)
        .field("downLoadVideoDataPopup", &FetchServerData::downLoadVideoDataPopup)
        .field("downloadPercentageText", &FetchServerData::downloadPercentageText)
        .field("DownloadVideoProgressText", &FetchServerData::DownloadVideoProgressText)
        .field("downloadFiller", &FetchServerData::downloadFiller)
        .field("downloadBtnImg", &FetchServerData::downloadBtnImg)
        .field("playBtnImg", &FetchServerData::playBtnImg)
        .method("stopAllVideoActivity", &FetchServerData::stopAllVideoActivity)
        .method("EditText", &FetchServerData::EditText)
        .method("addName", &FetchServerData::addName)
        .method("playMusicPlayer", &FetchServerData::playMusicPlayer)
        .method("backToMainActivity", &FetchServerData::backToMainActivity)
        .method("backBtnClickToEditScreen", &FetchServerData::backBtnClickToEditScreen)
        .method("backBtnClickToCropActivity", &FetchServerData::backBtnClickToCropActivity)
        .method("onDoneCropActivity", &FetchServerData::onDoneCropActivity)
        .method("PickImage", &FetchServerData::PickImage)
        .method("cancelAllVideoData", &FetchServerData::cancelAllVideoData)
        .method("previewLoadingVideoBackBtn", &FetchServerData::previewLoadingVideoBackBtn)
        .method("openPopup", &FetchServerData::openPopup)
        .method("OnLowMemory", &FetchServerData::OnLowMemory)
        .method("ExitApp", &FetchServerData::ExitApp);
}

}  // namespace zorvik
