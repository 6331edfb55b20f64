#include "engine/audio/DownloadHandlerAudioClip.h"

#include "engine/audio/BeatMapCache.h"

#include <unistd.h>

#include <system_error>

#include "engine/audio/AudioSettings.h"
#include "engine/net/file/FileUrl.h"

namespace eng::audio {

std::shared_ptr<net::WebRequest> DownloadHandlerAudioClip::GetAudioClip(const std::string& url) {
    auto request = net::WebRequest::Get(url);
    std::filesystem::path local;
    std::string ignored;
    if (!net::file::FileUrl::parse(url, &local, &ignored)) {
        local.clear();
    }
    request->downloadHandler = std::make_unique<DownloadHandlerAudioClip>(local);
    return request;
}

std::shared_ptr<AudioClip> DownloadHandlerAudioClip::GetContent(const net::WebRequest& request) {
    const auto* handler =
        dynamic_cast<const DownloadHandlerAudioClip*>(request.downloadHandler.get());
    return handler != nullptr && request.result() == net::WebRequest::Result::Success
               ? handler->clip()
               : nullptr;
}

DownloadHandlerAudioClip::DownloadHandlerAudioClip(std::filesystem::path localFile)
    : localFile_(std::move(localFile)) {}

DownloadHandlerAudioClip::~DownloadHandlerAudioClip() {
    removeSpool();
}

bool DownloadHandlerAudioClip::BeginContent() {
    if (!localFile_.empty()) {
        return true;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-song-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        setError("cannot make a temporary file for the song");
        return false;
    }
    spoolPath_ = pattern;
    spool_.reset(::fdopen(fd, "wb"));
    return spool_ != nullptr;
}

bool DownloadHandlerAudioClip::ReceiveData(const std::uint8_t* data, std::size_t length) {
    countReceived(length);
    if (!localFile_.empty()) {
        return true;  // decoded from the file itself
    }
    if (!spool_ || std::fwrite(data, 1, length, spool_.get()) != length) {
        setError("cannot write the song to " + spoolPath_.string());
        return false;
    }
    return true;
}

bool DownloadHandlerAudioClip::FinishInBackground() {
    if (spool_ && std::fflush(spool_.get()) != 0) {
        setError("cannot write the song to " + spoolPath_.string());
        return false;
    }
    spool_.reset();
    try {
        clip_ =
            AudioClip::decode(localFile_.empty() ? spoolPath_ : localFile_,
                              {AudioSettings::outputSampleRate(), AudioSettings::channelCount()});
        // The beats, off the main thread: a local song keeps its map beside it; a downloaded
        // one is analysed (its spool is gone after this).
        if (localFile_.empty()) {
            clip_->beatMap();
        } else {
            BeatMapCache::attach(*clip_, localFile_);
        }
    } catch (const std::exception& e) {
        setError(e.what());
    }
    removeSpool();
    return clip_ != nullptr;
}

void DownloadHandlerAudioClip::removeSpool() {
    spool_.reset();
    if (!spoolPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(spoolPath_, ec);
        spoolPath_.clear();
    }
}

}  // namespace eng::audio
