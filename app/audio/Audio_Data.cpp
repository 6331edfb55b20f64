/*
 * Keeps a song row in step with the library and passes its buttons' actions on. setData binds the
 * row to an archive path, and that path is the key for each later question to the library state
 * and the audio manager. Update polls through showState, which compares the answer with what the
 * row last drew, so downloads and previews started elsewhere show up here too. The actions return
 * early when the controller or the path they need is absent.
 */
#include "app/audio/Audio_Data.h"

#include <optional>

#include "app/audio/AudioManager.h"
#include "app/audio/MusicLibraryState.h"
#include "app/catalogue/TemplateDescription.h"
#include "app/editor/FetchServerData.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace zorvik {
namespace {

// Changes only what differs, so a row that shows the same state draws nothing new.
void show(const eng::Ref<eng::Object>& object, bool active) {
    if (object && object->activeSelf() != active) {
        object->setActive(active);
    }
}

// The state belongs to the main controller, so it is looked up on each call and is null while
// there is no controller.
MusicLibraryState* libraryState() {
    FetchServerData* controller = FetchServerData::_instance.get();
    return controller != nullptr ? &controller->musicLibrary() : nullptr;
}

}  // namespace

// An empty archive path changes the title and the object's name but leaves the row bound to its
// earlier song.
void Audio_Data::setData(const std::string& video_name_str, const std::string& video_dataZip_path) {
    audio_name = video_name_str;
    if (gameObject().name() != video_name_str) {
        gameObject().setName(video_name_str);
    }
    if (audio_name_txt && audio_name_txt->text != video_name_str) {
        audio_name_txt->setText(video_name_str);
    }
    if (video_dataZip_path.empty()) {
        return;  // only the title changes
    }
    audio_zipPath = video_dataZip_path;
    // Unknown matches no real state, so the row is drawn in full for its new song, at once rather
    // than in the next frame.
    shown_ = State::Unknown;
    showState();
}

void Audio_Data::Update() {
    showState();
}

void Audio_Data::showState() {
    MusicLibraryState* state = libraryState();
    if (state == nullptr || audio_zipPath.empty()) {
        return;
    }
    // Downloading is tested first, so a song reported as both downloading and downloaded shows its
    // progress.
    const State now = state->isDownloading(audio_zipPath)  ? State::Downloading
                      : state->isDownloaded(audio_zipPath) ? State::Downloaded
                                                           : State::NotDownloaded;
    // Progress and the preview controls come before the early return below, because they change
    // while the state itself stays the same.
    if (now == State::Downloading) {
        showProgress(state->progress(audio_zipPath));
    }
    const AudioManager* library = AudioManager::_instance.get();
    // All conditions must hold, so a paused preview, or one of another song, leaves this row with
    // its play button.
    const bool playing = library != nullptr && now == State::Downloaded &&
                         library->playingArchive() == audio_zipPath && library->isPreviewPlaying();
    isPlaying = playing;
    show(playBtn, now == State::Downloaded && !playing);
    show(PauseBtn, playing);
    if (toggleBtn && toggleBtn->isOn() != playing) {
        toggleBtn->setIsOnWithoutNotify(playing);
    }
    if (now == shown_) {
        return;
    }
    shown_ = now;
    // No real ratio is -1, so the text and bar are written again even when a new download starts
    // at the ratio last shown.
    shownRatio_ = -1.0f;
    show(downloadBtn, now == State::NotDownloaded);
    show(downloadingBtn, now == State::Downloading);
    show(useBtn, now == State::Downloaded);
    if (now == State::Downloading) {
        showProgress(state->progress(audio_zipPath));
    }
}

void Audio_Data::showProgress(float ratio) {
    if (ratio == shownRatio_) {
        return;
    }
    shownRatio_ = ratio;
    if (downloadingPercentage) {
        // P1 shows the ratio as a percentage with one decimal, so 0.256 reads as 25.6 percent,
        // while the bar takes 0.256 itself.
        downloadingPercentage->setText(
            eng::DotNetFormat::format("{0:P1}", {static_cast<double>(ratio)}));
    }
    if (downloadingFiller) {
        downloadingFiller->fillAmount = ratio;
    }
}

void Audio_Data::downloadVideoAllData() {
    FetchServerData* controller = FetchServerData::_instance.get();
    MusicLibraryState* state = libraryState();
    if (controller == nullptr || state == nullptr || audio_zipPath.empty()) {
        return;
    }
    if (!state->isDownloaded(audio_zipPath)) {
        controller->downloadAudioData(audio_zipPath, audio_name);
        // Shows the outcome of the request now instead of waiting for the next Update.
        showState();
        return;
    }
    if (AudioManager* library = AudioManager::_instance.get()) {
        library->playPreview(audio_zipPath);
    }
}

void Audio_Data::pausePreview() {
    if (AudioManager* library = AudioManager::_instance.get()) {
        library->pausePreview();
    }
}

void Audio_Data::useBtnClick() {
    FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr || audio_zipPath.empty()) {
        return;
    }
    // The preview stops before the folder is read, so it stays stopped even when the song turns
    // out to be unusable.
    if (AudioManager* library = AudioManager::_instance.get()) {
        library->stopPreview();
    }
    const std::string folder = MusicLibraryState::songFolderOf(audio_zipPath);
    std::optional<TemplateDescription> description;
    try {
        description = folder.empty() ? std::nullopt : TemplateDescription::read(folder);
    } catch (const std::exception& e) {
        // A description that cannot be read is logged and reported to the user; the editor keeps
        // its present song, since the controller has not been called yet.
        eng::Log::error("song folder " + folder + " cannot be used: " + e.what());
        eng::platform::Services::toast().show(FetchServerData::kSongNotOpened);
        return;
    }
    if (!description) {
        return;  // a folder without its description: the row's actions do nothing
    }
    eng::Log::log("song " + audio_name + " used");
    // Nothing is put between folder and song name, so the separator must already be part of one of
    // them.
    controller->setNewAudioLyrics(description->lyricsPath, folder + description->songName);
}

void Audio_Data::OnDisable() {
    // A row that leaves the screen takes its playing mark with it; the preview itself belongs to
    // the library and stops when the library closes.
    if (toggleGroup1 && toggleGroup1->anyTogglesOn()) {
        // This clears the whole group; an enabled row whose song is still playing sets its own
        // toggle again in its next showState.
        toggleGroup1->setAllTogglesOff(false);
    }
}

// audio_name, audio_zipPath and isPlaying are left out: setData and showState fill them at run
// time.
void Audio_Data::registerType() {
    eng::Registry::instance()
        .add<Audio_Data>("Audio_Data")
        .field("audio_name_txt", &Audio_Data::audio_name_txt)
        .field("downloadBtn", &Audio_Data::downloadBtn)
        .field("downloadingBtn", &Audio_Data::downloadingBtn)
        .field("useBtn", &Audio_Data::useBtn)
        .field("downloadingPercentage", &Audio_Data::downloadingPercentage)
        .field("downloadingFiller", &Audio_Data::downloadingFiller)
        .field("toggleBtn", &Audio_Data::toggleBtn)
        .field("toggleGroup1", &Audio_Data::toggleGroup1)
        .field("playBtn", &Audio_Data::playBtn)
        .field("PauseBtn", &Audio_Data::PauseBtn)
        .method("downloadVideoAllData", &Audio_Data::downloadVideoAllData)
        .method("useBtnClick", &Audio_Data::useBtnClick)
        .method("pausePreview", &Audio_Data::pausePreview);
}

}  // namespace zorvik
