// The recording side of the main controller: the save button, the set-up and tear-down of a
// recording around VideoRecord, and the hand-off of the finished file to the library.

#include "app/audio/LyricalSync.h"
#include "app/audio/VectorAnimationControl.h"
#include "app/catalogue/ThemeBundleData.h"
#include "app/editor/FetchServerData.h"
#include "app/recording/VideoCreation.h"
#include "app/recording/VideoRecord.h"
#include "app/recording/VideoTitle.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace zorvik {
namespace {

// Moves object under parent keeping its local layout (anchors, offsets), not its world place;
// returns the place it had among its siblings.
int moveUnder(const eng::Ref<eng::Object>& object, const eng::Ref<eng::Object>& parent) {
    if (!object || !parent) {
        return -1;
    }
    const int place = object->siblingIndex();
    object->setParent(parent.get(), false);
    return place;
}

// Back under parent at its old place among the siblings (drawing order).
void moveBack(const eng::Ref<eng::Object>& object, const eng::Ref<eng::Object>& parent, int place) {
    if (!object || !parent) {
        return;
    }
    object->setParent(parent.get(), false);
    if (place >= 0 && place < parent->childCount()) {
        object->setSiblingIndex(place);
    }
}

}  // namespace

void FetchServerData::onSaveVideoBtnClicl() {
    stopAllVideoActivity();
    onRenderVideo();
}

void FetchServerData::onRenderVideo() {
    stopAllVideoActivity();
    startRoutine("startRecordingOnClick", startRecordingOnClick());
}

eng::Routine FetchServerData::startRecordingOnClick() {
    // The screen keeps its size: the recorder draws the render camera at its own frame size.
    if (videoAnimator) {
        videoAnimator->setEnabled(false);
    }
    if (_lyrics) {
        _lyrics->stopLyrics();
    }
    if (VectorAnimationControl* vectors = VectorAnimationControl::_instance.get()) {
        vectors->stopAnimation();
    }
    if (video_audioSource) {
        video_audioSource->Stop();
    }
    isStartRecord = true;
    outerVideoBlackSiblingIndex = moveUnder(outerVideoBlack, videoRenderAreaParent);
    videoAreaSiblingIndex = moveUnder(VideoArea, videoRenderAreaParent);
    eng::setActive(videoRendering, true);
    eng::setActive(videoEditing, false);
    eng::setActive(renderCamObjct, true);
    eng::setActive(uiCam, false);
    eng::setActive(infoArea, true);
    co_await eng::endOfFrame();

    std::shared_ptr<eng::render::Texture> firstPhoto;
    if (!selectImgsList.empty() && !selectImgsList.front().selectedImgs.empty()) {
        if (const eng::Ref<eng::ui::Image>& image = selectImgsList.front().selectedImgs.front()) {
            firstPhoto = image->texture();
        }
    }
    if (VideoRecord* recorder = VideoRecord::_instance.get()) {
        recorder->StartRecording(firstPhoto);
    } else {
        eng::Log::error("the scene has no VideoRecord: nothing is recorded");
    }
}

void FetchServerData::stopVideo() {
    startRoutine("waitToLoadVideo", waitToLoadVideo());
}

eng::Routine FetchServerData::waitToLoadVideo() {
    if (isStartRecord) {
        if (VideoRecord* recorder = VideoRecord::_instance.get()) {
            recorder->StopRecording();
        }
        // In the reverse order of the move out, so each returns to the place it had.
        moveBack(VideoArea, videoAreaOriginalParent, videoAreaSiblingIndex);
        moveBack(outerVideoBlack, outerBgOriginalParent, outerVideoBlackSiblingIndex);
        // The theme and the song stay until the file is complete: a recording that fails goes
        // back to the editor with its edit, and a finished one tears them down with the rest of
        // the edit (setPreviewContainer).
        eng::setActive(videoRendering, false);
        eng::setActive(infoArea, false);
        eng::setActive(renderCamObjct, false);
        eng::setActive(uiCam, true);
        isStartRecord = false;
    }
    co_await eng::seconds(0.5);
}

void FetchServerData::setPreviewContainer(const std::string& videoPath) {
    VideoTitle::write(videoPath, templateTitle);
    VideoCreation* library = createdVideoPreviewScreen
                                 ? createdVideoPreviewScreen->getComponent<VideoCreation>()
                                 : nullptr;
    // Before the library was ever shown, its first folder scan picks the new file up.
    if (library != nullptr && library->hasScanned()) {
        library->AddFile(videoPath);
    }
    eng::setActive(createdVideoPreviewScreen, true);
    backBtnClickToEditScreen();
}

void FetchServerData::onStartRecordAfterSetup() {
    eng::setActive(videoEditing, false);
    eng::setActive(loadingScreen, false);
    eng::setActive(renderCamObjct, true);
    eng::setActive(infoArea, true);
    eng::setActive(uiCam, false);
    if (videoAnimator && !m_ClipName.empty()) {
        videoAnimator->Play(m_ClipName, -1, 0.0f);
    }
}

void FetchServerData::backToEditorAfterFailedRecording() {
    // The recording released the theme's photo places as it went; the edit gets them back.
    if (currentThemeBundleObject) {
        for (ThemeBundleData* places :
             currentThemeBundleObject->getComponentsInChildren<ThemeBundleData>(true)) {
            places->restoreReleased();
        }
    }
    eng::setActive(videoRendering, false);
    eng::setActive(infoArea, false);
    eng::setActive(renderCamObjct, false);
    eng::setActive(uiCam, true);
    eng::setActive(videoEditing, true);
    stopAllVideoActivity();
}

void FetchServerData::registerRecording() {
    eng::Registry::instance()
        .add<FetchServerData>("FetchServerData")
        .method("onSaveVideoBtnClicl", &FetchServerData::onSaveVideoBtnClicl)
        .method("onRenderVideo", &FetchServerData::onRenderVideo)
        .method("stopVideo", &FetchServerData::stopVideo)
        .method("onStartRecordAfterSetup", &FetchServerData::onStartRecordAfterSetup);
}

}  // namespace zorvik
