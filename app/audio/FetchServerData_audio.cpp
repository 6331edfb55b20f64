// The main controller's song: loading it from the template folder (or a replacement song),
// starting the preview from its beginning with everything that plays along, downloading songs
// of the music library and replacing the preview's song with one of them.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "app/audio/LocalSong.h"
#include "app/audio/LyricalSync.h"
#include "app/audio/SongStartStrip.h"
#include "app/audio/VectorAnimationControl.h"
#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/StagedArchive.h"
#include "app/catalogue/TemplateDescription.h"
#include "app/catalogue/ToFileDownloadHandler.h"
#include "app/catalogue/TransferWatch.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/MediaPlayerControler.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DownloadHandlerAudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/Services.h"

namespace zorvik {
namespace {

std::string inQuotes(const std::string& title) {
    return "\u201C" + title + "\u201D";
}

// What a downloaded song folder must hold: a description naming a song file that is there.
std::string checkSongFolder(const std::string& folder) {
    try {
        const std::optional<TemplateDescription> description = TemplateDescription::read(folder);
        if (!description) {
            return "holds no " + std::string(Const::video_data_allJson);
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(folder + description->songName, ec)) {
            return "lacks its song file " + description->songName;
        }
        return {};
    } catch (const std::exception& e) {
        return "has an unreadable " + std::string(Const::video_data_allJson) + ": " + e.what();
    }
}

// The stretch [start, start + seconds) of a clip, as a clip of its own (the source is released).
std::shared_ptr<eng::audio::AudioClip> excerptOf(const std::shared_ptr<eng::audio::AudioClip>& clip,
                                                 double start, double seconds) {
    const int channels = clip->channels();
    const auto total = static_cast<std::size_t>(clip->samples());
    const auto first = std::min(total, static_cast<std::size_t>(start * clip->frequency()));
    const auto count =
        std::min(total - first, static_cast<std::size_t>(seconds * clip->frequency()));
    const auto& samples = *clip->data();
    eng::audio::AudioClip::Samples part(
        samples.begin() + static_cast<std::ptrdiff_t>(first * channels),
        samples.begin() + static_cast<std::ptrdiff_t>((first + count) * channels));
    auto excerpt =
        eng::audio::AudioClip::create(clip->name(), std::move(part), channels, clip->frequency());
    clip->destroy();
    return excerpt;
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
    auto request = eng::audio::DownloadHandlerAudioClip::GetAudioClip(CacheNaming::fileUrlOf(path));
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

void FetchServerData::downloadAudioData(const std::string& archive, const std::string& title) {
    if (musicLibrary_.isDownloading(archive)) {
        return;  // one transfer per archive: two would write the same files
    }
    musicLibrary_.beginDownload(archive);
    startRoutine("downloadAudioZipData", downloadAudioZipData(archive, title));
}

eng::Routine FetchServerData::downloadAudioZipData(std::string archive, std::string title) {
    const std::string url = Const::audio_zip_path + archive;
    const std::string folder = MusicLibraryState::songFolderOf(archive);
    const std::string fileName = CacheNaming::fileNameOf(archive);
    auto fail = [&](const std::string& reason, const std::string& message) {
        eng::Log::error("song " + url + " not downloaded: " + reason);
        eng::platform::Services::toast().show(message);
        musicLibrary_.endDownload(archive, false);
    };
    bool reachable = false;
    co_await probeConnection([&reachable](bool up) { reachable = up; });
    if (!reachable) {
        musicLibrary_.endDownload(archive, false);
        openPopup();
        co_return;
    }
    if (folder.empty()) {
        fail("its archive name gives no folder of its own",
             "The song " + inQuotes(title) + " could not be downloaded.");
        co_return;
    }
    const std::string songs = Const::appDataStorePath + MusicLibraryState::kSongsFolder;
    const std::string zip = songs + fileName;
    const std::string arriving = CacheNaming::downloadingPathOf(zip);
    Request request = standardRequest(url);
    request->downloadHandler = std::make_unique<ToFileDownloadHandler>(arriving);
    _zipDownloadHandler = request;
    request->SendWebRequest();
    totalData = 0;
    co_await probeTotal(url);
    TransferWatch watch;
    while (!request->isDone()) {
        if (totalData != 0) {
            musicLibrary_.setProgress(archive, static_cast<float>(request->downloadedBytes()) /
                                                   static_cast<float>(totalData));
        }
        watch.check(*request);
        co_await eng::nextFrame();
    }
    if (TransferWatch::failedFileDownload(*request)) {
        request->Abort();
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        fail(request->error().empty() ? "the server sent no archive" : request->error(),
             "The song " + inQuotes(title) +
                 " could not be downloaded. Check the connection and try again.");
        co_return;
    }
    musicLibrary_.setProgress(archive, 1.0f);
    request.reset();
    if (!CacheNaming::moveIntoPlace(arriving, zip)) {
        fail("the archive could not be stored",
             "The song " + inQuotes(title) + " could not be saved on this device.");
        co_return;
    }
    const std::string name = std::filesystem::path(folder).parent_path().filename().string();
    std::future<StagedArchive::Result> unpacking = std::async(
        std::launch::async,
        [zip, songs, name] { return StagedArchive::install(zip, songs, name, checkSongFolder); });
    co_await eng::until([&unpacking] {
        return unpacking.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    const StagedArchive::Result installed = unpacking.get();
    std::error_code ec;
    std::filesystem::remove(zip, ec);
    if (!installed.ok) {
        fail(installed.error,
             installed.unreadable
                 ? "The song " + inQuotes(title) + " is damaged and could not be opened."
                 : "The song " + inQuotes(title) + " came without its song file.");
        co_return;
    }
    eng::Log::log("song " + title + " downloaded into " + folder);
    musicLibrary_.endDownload(archive, true);
}

void FetchServerData::useLocalSong(const std::string& file, const std::string& lyrics, double start,
                                   SongStartStrip* strip) {
    if (isStartRecord) {
        return;
    }
    const std::string root = Const::appDataStorePath;
    auto importing = std::make_shared<std::future<LocalSong::Imported>>(std::async(
        std::launch::async,
        [file, root, lyrics, start] { return LocalSong::import(file, root, lyrics, start); }));
    auto use = [](FetchServerData* self, std::shared_ptr<std::future<LocalSong::Imported>> pending,
                  eng::Ref<SongStartStrip> strip) -> eng::Routine {
        co_await eng::until([&pending] {
            return pending->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        LocalSong::Imported song = pending->get();
        if (!song.ok) {
            eng::Log::error("song not used: " + song.error);
            eng::platform::Services::toast().show(kSongNotOpened);
            co_return;
        }
        if (strip && song.start >= 0.0) {
            strip->show(std::move(song));  // the user chooses the start, then uses it
            co_return;
        }
        char from[48] = "";
        if (song.start >= 0.0) {
            std::snprintf(from, sizeof from, " from %.1f s", song.start);
        }
        eng::Log::log("song " + song.title + " (" + song.songPath + ") used" + from);
        self->setNewAudioLyrics(song.lyricsPath, song.songPath, song.start);
    };
    startRoutine("useLocalSong", use(this, std::move(importing), eng::Ref<SongStartStrip>(strip)));
}

void FetchServerData::setNewAudioLyrics(const std::string& new_lyrics_path,
                                        const std::string& new_audio_path, double songStart) {
    if (isStartRecord) {
        eng::Log::warning("song " + new_audio_path + " not used: a recording runs");
        return;
    }
    stopAllVideoActivity();
    stopRoutine("setNewLyricsData");
    startRoutine("setNewLyricsData", setNewLyricsData(new_lyrics_path, new_audio_path, songStart));
}

eng::Routine FetchServerData::setNewLyricsData(std::string new_lyrics_path,
                                               std::string new_audio_path, double songStart) {
    std::shared_ptr<eng::audio::AudioClip> previous = videoAudioClip;
    isDone1 = false;
    videoAudioClip = nullptr;
    co_await GetNewAudioClip(new_audio_path);
    if (!videoAudioClip) {
        // The preview keeps the song it had; the library stays open for another choice.
        videoAudioClip = std::move(previous);
        eng::platform::Services::toast().show(kSongNotOpened);
        co_return;
    }
    if (songStart >= 0.0) {
        videoAudioClip = excerptOf(videoAudioClip, songStart, LocalSong::kExcerptSeconds);
    }
    if (previous && previous != videoAudioClip) {
        if (video_audioSource && video_audioSource->clip() == previous) {
            video_audioSource->setClip(nullptr);
        }
        previous->destroy();
    }
    lyrics_path = new_lyrics_path;
    if (video_audioSource) {
        video_audioSource->setClip(videoAudioClip);
    }
    if (_lyrics) {
        _lyrics->setDetailsButtons(new_lyrics_path, [this](bool) { isDone1 = true; });
        co_await eng::until([this] { return isDone1; });
    }
    // The theme's animation runs once over the whole song, whatever its length.
    if (videoAnimator) {
        const std::shared_ptr<eng::AnimationClip> theme = getAnimatorClipInfo(*videoAnimator);
        const float songLength = videoAudioClip->length();
        if (theme && songLength > 0.0f) {
            videoAnimator->speed = theme->length() / songLength;
        }
    }
    co_await eng::endOfFrame();
    eng::setActive(bottomBtn, true);
    eng::setActive(changeAudioObject, false);
    playMusicPlayer();
}

}  // namespace zorvik
