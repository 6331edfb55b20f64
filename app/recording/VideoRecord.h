#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::audio {
class AudioListener;
}  // namespace eng::audio
namespace eng::render {
class Camera;
class Texture;
}  // namespace eng::render
namespace eng::media {
class AudioInput;
class CameraInput;
class FrameClock;
class MediaClock;
class Mp4Recorder;
}  // namespace eng::media

namespace zorvik {

// The recording controller: names the output and its thumbnail, owns the MP4 recorder and its
// camera and audio inputs while a recording runs, and finishes the edit when the file is
// complete. One per app, reached through _instance.
//
// The recording's clock follows the audio backend: with offline audio (headless, and the
// window's fast export) frames and samples are stamped by frames run, so an export goes as fast
// as the machine allows and always gives the same file; with the sound device they are stamped on
// the wall clock.
class VideoRecord : public eng::Component {
  public:
    static inline eng::Ref<VideoRecord> _instance;
    // Full path of the file being recorded; "" when no recording is pending.
    static inline std::string videoPath;
    // Why the last recording could not be saved (empty after a success), for `zorvik make`.
    static inline std::string lastFailure;
    // Full path of the last video this process finished (where the recorder really put it).
    static inline std::string lastVideoPath;

    // The scene sets the frame size of the render camera's layout (720 x 1280 portrait).
    int videoWidth = 1280;
    int videoHeight = 720;
    // The app's recordings use kVideoBitrate; `zorvik make` lowers it for smaller frames.
    std::int64_t videoBitrate = kVideoBitrate;
    eng::Ref<eng::audio::AudioListener> _listner;
    eng::Ref<eng::render::Camera> renderCam;

    std::unique_ptr<eng::media::Mp4Recorder> videoRecorder;
    std::unique_ptr<eng::media::CameraInput> cameraInput;
    std::unique_ptr<eng::media::AudioInput> audioInput;
    std::string recordingDirectory;
    std::string VideoThumbnail;
    std::string recordingFilename;
    int screenX = 0;
    int screenY = 0;

    // Set by the program when the host can export faster than real time: called with true
    // before a recording's clock is chosen (the host then steps frames with offline audio) and
    // with false once its inputs are disposed. Empty: the host runs as it is.
    static inline std::function<void(bool exporting)> exportMode;

    // Local time for file names; tests replace it to make two recordings in one millisecond.
    static inline std::function<std::chrono::system_clock::time_point()> localNow = [] {
        return std::chrono::system_clock::now();
    };

    static constexpr int kFramesPerSecond = 30;
    static constexpr std::int64_t kVideoBitrate = 5'909'760;  // 960 x 540 x 11.4
    static constexpr double kKeyFrameIntervalSeconds = 3.0;
    static constexpr const char* kSavedToast = "Your Video is Stored on Gallery.";
    static constexpr const char* kFailedToast = "The video could not be saved.";

    VideoRecord();
    ~VideoRecord() override;

    // Names output and thumbnail, writes the thumbnail from _texture, starts the recorder and its
    // inputs, then restarts the template from its beginning.
    void StartRecording(std::shared_ptr<eng::render::Texture> _texture);
    // Disposes the audio input, the camera input, then the recorder (which finishes the file).
    void StopRecording();
    // After the file is complete: the library with the new video, a toast, the edit closed.
    eng::Routine videoRecordComplete(std::string videoFullPath);
    void OnReplay(std::string path);
    void onVideoRecord(std::string path);

    // Frames committed by the running (or last) recording's camera input.
    std::int64_t framesRecorded() const { return framesRecorded_; }
    // The recording's time in seconds (0 when none runs).
    double recordingSeconds() const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void registerType();

  private:
    // The file could not be made: the message, and back to the editor with the edit intact.
    void onRecordingFailed(const std::string& reason);
    // The view of the render camera follows its object's rect, whatever the window's scale.
    void fitRenderCamera();
    // Where the recorder writes before the file is complete: the app's cache.
    static std::string workFolder();
    // The public video folder, with a trailing "/".
    static std::string publicFolder();
    // fileName, or the next numbered name when its video or thumbnail exists already.
    std::string freeFileName(const std::string& fileName) const;
    // A mark in the work folder while the thumbnail waits for its video, so that the thumbnail
    // of a recording cut short by a kill is removed at the next start.
    std::string thumbnailMark() const;
    void markThumbnailPending();
    // The video is in place: its thumbnail takes its final name, and the mark goes.
    void thumbnailFollows(const std::string& videoFullPath);
    // Work files, thumbnails and half copies that a killed process left.
    static void removeAbandonedWork();

    std::unique_ptr<eng::media::MediaClock> clock_;
    eng::media::FrameClock* frameClock_ = nullptr;  // clock_ when it counts frames
    std::int64_t framesRecorded_ = 0;
};

}  // namespace zorvik
