#include "app/recording/VideoRecord.h"

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/ThumbnailFile.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/media/AudioInput.h"
#include "engine/media/CameraInput.h"
#include "engine/media/FileMover.h"
#include "engine/media/FrameClock.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/RealtimeClock.h"
#include "engine/platform/Services.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace zorvik {
namespace fs = std::filesystem;

VideoRecord::VideoRecord() = default;
VideoRecord::~VideoRecord() = default;

void VideoRecord::Awake() {
    if (!_instance) {
        _instance = this;
    }
    screenX = eng::render::Screen::width();
    screenY = eng::render::Screen::height();
    removeAbandonedWork();
}

namespace {

constexpr const char* kWorkPrefix = ".recording-";
constexpr const char* kThumbnailMarkPrefix = ".thumbnail-";

// Whether the process with this id has ended (a process that exists but is not ours still runs).
bool processGone(long owner) {
    return owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
}

// The number after prefix at the start of name (0 when there is none); rest is what follows "-".
long ownerOf(const std::string& name, const std::string& prefix, std::string* rest = nullptr) {
    if (!name.starts_with(prefix)) {
        return 0;
    }
    char* end = nullptr;
    const long owner = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (rest != nullptr) {
        *rest = *end == '-' ? std::string(end + 1) : std::string();
    }
    return owner;
}

fs::path numberedName(const std::string& fileName, int n) {
    const fs::path name(fileName);
    return n == 1 ? name
                  : fs::path(name.stem().string() + "-" + std::to_string(n) +
                             name.extension().string());
}

void removeLeftOver(const fs::path& file, const char* what) {
    std::error_code error;
    if (fs::remove(file, error)) {
        eng::Log::log("removed " + file.string() + ", " + what + " of a run that was cut short");
    }
}

}  // namespace

void VideoRecord::removeAbandonedWork() {
    // Work files are named ".recording-<process id>-<n>.mp4", thumbnail marks
    // ".thumbnail-<process id>-<video name>", a copy across file systems
    // ".<video name>.part-<process id>": one whose process is gone was cut short by a kill and
    // will never be finished.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(workFolder(), error)) {
        const std::string name = entry.path().filename().string();
        std::string video;
        if (processGone(ownerOf(name, kWorkPrefix))) {
            removeLeftOver(entry.path(), "the unfinished video");
        } else if (processGone(ownerOf(name, kThumbnailMarkPrefix, &video)) && !video.empty()) {
            // The video never arrived: its thumbnail would stand for nothing.
            std::error_code ignored;
            if (!fs::exists(fs::path(publicFolder()) / video, ignored)) {
                removeLeftOver(ThumbnailFile::pathFor(video), "the thumbnail");
            }
            fs::remove(entry.path(), ignored);
        }
    }
    for (const auto& entry : fs::directory_iterator(publicFolder(), error)) {
        long owner = 0;
        if (eng::media::FileMover::isPart(entry.path().filename().string(), owner) &&
            processGone(owner)) {
            removeLeftOver(entry.path(), "the half-copied video");
        }
    }
}

std::string VideoRecord::publicFolder() {
    return FetchServerData::GetAndroidExternalStoragePath() + "/Zorvik - Quenlo Video/";
}

std::string VideoRecord::freeFileName(const std::string& fileName) const {
    // A name whose video or thumbnail is there already (a recording of the same millisecond)
    // gets the next number, as the recorder's final move would give it.
    for (int n = 1;; ++n) {
        const std::string candidate = numberedName(fileName, n).string();
        std::error_code error;
        if (!fs::exists(fs::path(recordingDirectory) / candidate, error) &&
            !fs::exists(ThumbnailFile::pathFor(candidate), error)) {
            return candidate;
        }
    }
}

std::string VideoRecord::thumbnailMark() const {
    return (fs::path(workFolder()) / (std::string(kThumbnailMarkPrefix) +
                                      std::to_string(::getpid()) + "-" + recordingFilename))
        .string();
}

void VideoRecord::markThumbnailPending() {
    std::error_code error;
    fs::create_directories(workFolder(), error);
    std::ofstream(thumbnailMark()).close();
}

void VideoRecord::thumbnailFollows(const std::string& videoFullPath) {
    // Another process took the name meanwhile: the recorder moved the video to the next free name,
    // and the thumbnail follows it.
    const std::string arrived = ThumbnailFile::pathForVideo(videoFullPath);
    std::error_code error;
    if (arrived != VideoThumbnail && fs::exists(VideoThumbnail, error)) {
        fs::rename(VideoThumbnail, arrived, error);
        if (error) {
            eng::Log::warning("thumbnail " + VideoThumbnail + " could not follow its video to " +
                              videoFullPath + ": " + error.message());
        }
    }
    fs::remove(thumbnailMark(), error);
}

std::string VideoRecord::workFolder() {
    return Const::appDataStorePath + "/.recording";
}

double VideoRecord::recordingSeconds() const {
    return clock_ && videoRecorder ? clock_->now() : 0.0;
}

void VideoRecord::StartRecording(std::shared_ptr<eng::render::Texture> _texture) {
    lastFailure.clear();
    recordingDirectory = publicFolder();
    recordingFilename = freeFileName(
        "Zorvik_" + eng::DotNetFormat::formatDateTime(localNow(), "yyyy_MM_dd_HH_mm_ss_fff") +
        ".mp4");
    VideoThumbnail = ThumbnailFile::pathFor(recordingFilename);
    markThumbnailPending();
    if (_texture && !_texture->isDestroyed()) {
        ThumbnailFile::write(*_texture, VideoThumbnail);
    } else {
        eng::Log::warning("recording " + recordingFilename +
                          " has no first photo for its thumbnail");
    }
    videoPath = (fs::path(recordingDirectory) / recordingFilename).string();

    if (exportMode) {
        exportMode(true);
    }
    const int sampleRate = eng::audio::AudioSettings::outputSampleRate();
    const int channels = eng::audio::AudioSettings::channelCount();
    if (eng::audio::AudioEngine::isOffline()) {
        auto frames = std::make_unique<eng::media::FrameClock>(kFramesPerSecond);
        frameClock_ = frames.get();
        clock_ = std::move(frames);
    } else {
        frameClock_ = nullptr;
        clock_ = std::make_unique<eng::media::RealtimeClock>();
    }
    eng::media::Mp4RecorderSettings settings;
    settings.outputPath = videoPath;
    settings.workFolder = workFolder();
    settings.width = videoWidth;
    settings.height = videoHeight;
    settings.framesPerSecond = kFramesPerSecond;
    settings.sampleRate = sampleRate;
    settings.channels = channels;
    settings.videoBitrate = videoBitrate;
    settings.keyFrameIntervalSeconds = kKeyFrameIntervalSeconds;
    const eng::Ref<VideoRecord> self(this);
    settings.onComplete = [self](const std::string& path) {
        if (self) {
            self->startRoutine("videoRecordComplete", self->videoRecordComplete(path));
        }
    };
    settings.onFailure = [self](const std::string& reason) {
        if (self) {
            self->onRecordingFailed(reason);
        }
    };
    videoRecorder = std::make_unique<eng::media::Mp4Recorder>(std::move(settings));
    framesRecorded_ = 0;

    fitRenderCamera();
    std::vector<eng::Ref<eng::render::Camera>> cameras{renderCam};
    cameraInput = std::make_unique<eng::media::CameraInput>(
        *videoRecorder, *clock_, std::move(cameras), videoWidth, videoHeight);
    if (_listner) {
        // The ear's object is hidden after each recording; the next one needs it again.
        _listner->gameObject().setActive(true);
        audioInput = std::make_unique<eng::media::AudioInput>(*videoRecorder, *clock_, *_listner);
    } else {
        eng::Log::error("recording " + videoPath + " has no audio listener: it is silent");
    }
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->playMusicPlayer();
    }
}

void VideoRecord::StopRecording() {
    if (audioInput) {
        audioInput->dispose();
        audioInput.reset();
    }
    if (cameraInput) {
        framesRecorded_ = cameraInput->framesCaptured();
        cameraInput->dispose();
        cameraInput.reset();
    }
    if (videoRecorder) {
        videoRecorder->dispose();
        // The worker owns what it needs to finish the file; the handle can go.
        videoRecorder.reset();
        if (exportMode) {
            exportMode(false);
        }
    }
}

void VideoRecord::Update() {
    // One frame of recording time per frame run, before this frame is captured.
    if (frameClock_ != nullptr && videoRecorder) {
        frameClock_->tick();
    }
}

void VideoRecord::LateUpdate() {
    if (cameraInput) {
        fitRenderCamera();
    }
}

void VideoRecord::fitRenderCamera() {
    if (!renderCam) {
        return;
    }
    const auto corners = renderCam->gameObject().rectTransform().worldCorners();
    const float worldHeight = corners[1].y - corners[0].y;
    if (worldHeight > 0.0f) {
        renderCam->orthographicSize = worldHeight / 2.0f;
    }
}

eng::Routine VideoRecord::videoRecordComplete(std::string videoFullPath) {
    thumbnailFollows(videoFullPath);
    lastVideoPath = videoFullPath;
    // The screen keeps its size here: the recorder's frames never depended on it.
    co_await eng::seconds(1.0);
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->setPreviewContainer(videoFullPath);
    }
    if (_listner) {
        _listner->gameObject().setActive(false);
    }
    eng::platform::Services::toast().show(kSavedToast, eng::platform::ToastService::Length::Long);
    videoPath.clear();
    co_await eng::endOfFrame();
}

void VideoRecord::onRecordingFailed(const std::string& reason) {
    eng::Log::error("recording " + videoPath + " failed: " + reason);
    lastFailure = reason;
    // No video will stand behind this thumbnail; the next save writes its own.
    std::error_code ignored;
    fs::remove(VideoThumbnail, ignored);
    fs::remove(thumbnailMark(), ignored);
    videoPath.clear();
    eng::platform::Services::toast().show(kFailedToast, eng::platform::ToastService::Length::Long);
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->backToEditorAfterFailedRecording();
    }
}

void VideoRecord::OnReplay(std::string path) {
    startRoutine("videoRecordComplete", videoRecordComplete(std::move(path)));
}

void VideoRecord::onVideoRecord(std::string path) {
    startRoutine("videoRecordComplete", videoRecordComplete(std::move(path)));
}

void VideoRecord::OnDestroy() {
    if (!videoRecorder) {
        return;
    }
    // A recording cut short is abandoned, not finished: finishing would still move a video of
    // the part recorded so far into the public folder. The recorder removes its own work file;
    // the public folder holds only finished videos, so nothing there is touched.
    audioInput.reset();
    cameraInput.reset();
    videoRecorder.reset();
    if (exportMode) {
        exportMode(false);
    }
    videoPath.clear();
}

void VideoRecord::registerType() {
    eng::Registry::instance()
        .add<VideoRecord>("VideoRecord")
        .field("videoWidth", &VideoRecord::videoWidth)
        .field("videoHeight", &VideoRecord::videoHeight)
        .field("_listner", &VideoRecord::_listner)
        .field("renderCam", &VideoRecord::renderCam)
        .method("StopRecording", &VideoRecord::StopRecording);
}

}  // namespace zorvik
