// The main controller's song: loading it from the template folder (or a replacement song) and
// starting the preview from its beginning with everything that plays along.
#include <filesystem>

#include "app/audio/LyricalSync.h"
#include "app/audio/VectorAnimationControl.h"
#include "app/editor/FetchServerData.h"
#include "app/recording/MediaPlayerControler.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DownloadHandlerAudioClip.h"
#include "engine/core/Log.h"

namespace zorvik {
namespace {

// A file:// address for a local path; "%" is escaped because the loader decodes escapes.
std::string fileUrlOf(const std::string& path) {
    std::string url = "file://";
    for (const char c : path) {
        url += c == '%' ? std::string("%25") : std::string(1, c);
    }
    return url;
}

}  // namespace

eng::Routine FetchServerData::GetAudioClip(std::string audioDirectoryPath) {
    const std::string song = (std::filesystem::path(audioDirectoryPath) / audio_path).string();
    co_await loadSong(song, true);
}

eng::Routine FetchServerData::GetNewAudioClip(std::string audioDirectoryPath) {
    co_await loadSong(std::move(audioDirectoryPath), false);
}

eng::Routine FetchServerData::loadSong(std::string path, bool forTemplate) {
    if (forTemplate) {
        songLoadError_.clear();
    }
    auto request = eng::audio::DownloadHandlerAudioClip::GetAudioClip(fileUrlOf(path));
    request->SendWebRequest();
    co_await request;
    std::shared_ptr<eng::audio::AudioClip> song =
        request->result() == eng::net::WebRequest::Result::Success
            ? eng::audio::DownloadHandlerAudioClip::GetContent(*request)
            : nullptr;
    if (song) {
        videoAudioClip = std::move(song);
    } else {
        const std::string reason = "song " + path + " not loaded: " +
                                   (request->error().empty() ? "no sound" : request->error());
        eng::Log::warning(reason);
        if (forTemplate) {
            songLoadError_ = reason;
        }
    }
}

void FetchServerData::playMusicPlayer() {
    if (_lyrics) {
        _lyrics->stopLyrics();
    }
    if (VectorAnimationControl* vectors = VectorAnimationControl::_instance.get()) {
        vectors->stopAnimation();
    }
    if (loadingScreen && loadingScreen->activeSelf()) {
        loadingScreen->setActive(false);
    }
    if (!currentTransitionName.empty() && mainAnimator) {
        mainAnimator->setEnabled(true);
        mainAnimator->Stop(currentTransitionName);
        mainAnimator->Play(currentTransitionName);
    }
    eng::setActive(playBtn, false);
    if (_lyrics) {
        _lyrics->playLyrics();
    }
    if (VectorAnimationControl* vectors = VectorAnimationControl::_instance.get()) {
        vectors->playAnimation();
    }
    if (video_audioSource) {
        video_audioSource->Play();
    }
    if (videoAnimator) {
        videoAnimator->setEnabled(true);
        if (!m_ClipName.empty()) {
            videoAnimator->Play(m_ClipName, -1, 0.0f);
        }
    }
    // A theme's own background video starts with the template.
    for (MediaPlayerControler* video : themeVideos()) {
        video->startWithTemplate();
    }
    BUTTON_PlayPause(false);
}

}  // namespace zorvik
