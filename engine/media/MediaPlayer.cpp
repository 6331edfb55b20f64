#include "engine/media/MediaPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/media/PictureConverter.h"
#include "engine/media/SoundDecoder.h"
#include "engine/media/VideoDecoder.h"
#include "engine/render/ChromaKey.h"
#include "engine/render/Texture.h"

namespace eng::media {

namespace {
// How long one frame may wait for the worker to decode the picture or the sound it is due.
// Decoding runs far ahead of real time, so this only holds a frame when the clock outruns the
// worker or right after a seek. On the offline mixer's virtual clock (a recording) the frame
// waits for the work whatever the machine's load, so the picture shown and the sound mixed are
// those of the clock's time every run; the bound only keeps a stuck decoder from hanging it.
constexpr int kMaxFrameWaitMs = 250;
constexpr int kMaxOfflineFrameWaitMs = 30'000;

int frameWaitMs() {
    return audio::AudioEngine::isOffline() ? kMaxOfflineFrameWaitMs : kMaxFrameWaitMs;
}
}  // namespace

const char* toString(MediaPlayerEvent event) {
    switch (event) {
        case MediaPlayerEvent::ReadyToPlay:
            return "ReadyToPlay";
        case MediaPlayerEvent::FirstFrameReady:
            return "FirstFrameReady";
        case MediaPlayerEvent::Started:
            return "Started";
        case MediaPlayerEvent::FinishedPlaying:
            return "FinishedPlaying";
        case MediaPlayerEvent::Error:
            return "Error";
    }
    return "?";
}

MediaPlayer::MediaPlayer() : converter_(std::make_unique<PictureConverter>()) {}

MediaPlayer::~MediaPlayer() {
    decoder_.reset();  // joins the workers
    soundDecoder_.reset();
}

void MediaPlayer::open(const std::string& path, bool autoStart) {
    openDecoder(path, nullptr, autoStart);
}

void MediaPlayer::openGrowing(const std::string& path, std::shared_ptr<GrowingFile> file,
                              bool autoStart) {
    openDecoder(path, file ? std::move(file) : std::make_shared<GrowingFile>(), autoStart);
}

void MediaPlayer::openDecoder(const std::string& path, std::shared_ptr<GrowingFile> growing,
                              bool autoStart) {
    close();
    path_ = path;
    error_.clear();
    if (path.empty() || !std::filesystem::path(path).is_absolute()) {
        pendingError_ = "video '" + path + "' cannot be opened: the path is not absolute";
        return;
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A pipe or a device could block the worker's open for ever.
        pendingError_ = "video '" + path + "' cannot be opened: it is not a file";
        return;
    }
    audio::AudioClip::DecodeTarget format;
    const audio::Mixer::Format& mixing = audio::AudioEngine::mixer().format();
    format.sampleRate = mixing.sampleRate;
    format.channels = mixing.channels;
    growing_ = growing;
    decoder_ = std::make_unique<VideoDecoder>(path, growing);
    decoder_->setPictureKey(key_);
    soundDecoder_ = std::make_unique<SoundDecoder>(path, format, std::move(growing));
    playRequested_ = autoStart;
}

void MediaPlayer::play() {
    if (!decoder_) {
        return;
    }
    if (!ready_) {
        playRequested_ = true;
        return;
    }
    if (playing_) {
        return;
    }
    if (finished_) {
        seek(0);
    }
    startPlayback();
    // Started from anywhere in the frame (a routine after this player's Update, say): the mix
    // at the frame's end must find the sound there too.
    keepSoundAhead();
    emit(MediaPlayerEvent::Started);
}

void MediaPlayer::startPlayback() {
    playing_ = true;
    finished_ = false;
    soundHeld_ = false;
    if (hasSound_) {
        startSound();
    }
}

void MediaPlayer::startSound() {
    audio::AudioSource& source = sound();
    if (source.isPaused()) {
        source.UnPause();  // the stream still holds what comes next
        return;
    }
    const std::shared_ptr<audio::SoundStream>& stream = source.stream();
    if (!stream || stream != soundDecoder_->stream() || stream->framesRead() > 0 ||
        stream->startFrame() != soundFrameAt(positionMs_)) {
        source.setStream(soundStreamAt(positionMs_));
    }
    source.Play();
}

std::shared_ptr<audio::SoundStream> MediaPlayer::soundStreamAt(double positionMs) {
    if (!audio::AudioEngine::isRunning()) {
        // Nothing mixes the sound, nor lets go of the streams handed to the mixer: the source
        // keeps the one it has instead of a new one for every seek.
        return sound().stream();
    }
    return soundDecoder_->restartAt(positionMs);
}

std::int64_t MediaPlayer::soundFrameAt(double positionMs) const {
    return std::llround(std::max(0.0, positionMs) *
                        static_cast<double>(audio::AudioEngine::mixer().format().sampleRate) /
                        1000.0);
}

void MediaPlayer::pause() {
    playRequested_ = false;
    if (!playing_) {
        return;
    }
    playing_ = false;
    soundHeld_ = false;
    if (hasSound_) {
        sound().Pause();
    }
}

void MediaPlayer::stop() {
    pause();
    if (hasSound_) {
        sound().Stop();
    }
}

void MediaPlayer::close() {
    ++session_;
    if (hasSound_ && sound_) {
        sound_->Stop();
        sound_->setStream(nullptr);
    }
    decoder_.reset();
    soundDecoder_.reset();
    growing_.reset();
    texture_.reset();
    shownKey_.reset();
    hasSound_ = false;
    soundHeld_ = false;
    ready_ = false;
    playing_ = false;
    playRequested_ = false;
    finished_ = false;
    firstFrameShown_ = false;
    frameShownSinceSeek_ = false;
    seekPending_ = false;
    positionMs_ = 0;
    durationMs_ = 0;
    lastFrameEndMs_ = 0;
    frameMs_ = 0;
    lastProgress_ = 0;
    pendingError_.clear();
}

void MediaPlayer::rewind() {
    pause();
    seek(0);
}

void MediaPlayer::seek(double positionMs) {
    if (!decoder_) {
        return;
    }
    if (!ready_) {
        seekPending_ = true;
        pendingSeekMs_ = positionMs;
        return;
    }
    positionMs_ = std::clamp(positionMs, 0.0, durationMs_);
    finished_ = false;
    frameShownSinceSeek_ = false;
    decoder_->seek(positionMs_);
    if (hasSound_) {
        // What was decoded ahead belongs to the old position: a new stream starts at the new one
        // (at once, so a paused player has it filled by the time it plays).
        sound().setStream(soundStreamAt(positionMs_));
        soundHeld_ = false;
        if (playing_) {
            sound().Play();
            keepSoundAhead();
        }
    }
}

bool MediaPlayer::isBuffering() const {
    return decoder_ != nullptr && (!ready_ || decoder_->waitingForData() || soundStarved());
}

bool MediaPlayer::isStalled() const {
    return decoder_ != nullptr && ready_ && (decoder_->starved() || soundStarved());
}

bool MediaPlayer::soundStarved() const {
    return hasSound_ && playing_ && soundDecoder_->starved();
}

float MediaPlayer::bufferingProgress() const {
    if (!growing_) {
        return ready_ ? 1.0f : 0.0f;
    }
    const std::int64_t expected = growing_->expectedBytes();
    if (growing_->finished()) {
        return 1.0f;
    }
    std::error_code error;
    const auto have = std::filesystem::file_size(path_, error);
    if (error || expected <= 0) {
        // Between the writer's rename and its finish() the file has no name for a moment.
        return lastProgress_;
    }
    lastProgress_ = std::clamp(
        static_cast<float>(static_cast<double>(have) / static_cast<double>(expected)), 0.0f, 1.0f);
    return lastProgress_;
}

MediaPlayer::TimeRange MediaPlayer::bufferedRange(int index) const {
    if (index != 0 || !ready_) {
        return {};
    }
    return {0, durationMs_ * static_cast<double>(bufferingProgress())};
}

long long MediaPlayer::frameCount() const {
    if (!ready_ || frameMs_ <= 0) {
        return 0;
    }
    return std::llround(durationMs_ / frameMs_);
}

long long MediaPlayer::currentFrame() const {
    if (!ready_ || frameMs_ <= 0) {
        return 0;
    }
    // Half a millisecond of slack against the rounding of frame steps.
    return std::min(static_cast<long long>((positionMs_ + 0.5) / frameMs_),
                    std::max(0LL, frameCount() - 1));
}

void MediaPlayer::jumpToFrame(long long frame) {
    if (frameMs_ <= 0) {
        return;
    }
    seek(static_cast<double>(std::max(0LL, frame)) * frameMs_);
}

int MediaPlayer::openingCount() {
    return VideoDecoder::openingCount() + SoundDecoder::openingCount();
}

MediaPlayer::ListenerId MediaPlayer::addListener(Listener listener) {
    listeners_.push_back({++lastListenerId_, std::move(listener)});
    return lastListenerId_;
}

void MediaPlayer::removeListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

bool MediaPlayer::emit(MediaPlayerEvent event, const std::string& error) {
    const std::uint64_t session = session_;
    // A copy, so listeners may add or remove listeners while being called.
    const std::vector<Entry> listeners = listeners_;
    for (const Entry& entry : listeners) {
        const bool stillListening =
            std::ranges::any_of(listeners_, [&](const Entry& e) { return e.id == entry.id; });
        if (stillListening) {
            entry.listener(*this, event, error);
        }
    }
    return session == session_;
}

void MediaPlayer::failWith(const std::string& reason) {
    Log::error(reason);
    const std::string kept = path_;
    close();
    path_ = kept;
    error_ = reason;
    emit(MediaPlayerEvent::Error, reason);
}

audio::AudioSource& MediaPlayer::sound() {
    if (!sound_) {
        auto& source = gameObject().addComponent<audio::AudioSource>();
        source.setPlayOnAwake(false);
        sound_ = source;
    }
    return *sound_;
}

bool MediaPlayer::soundDrivesClock() const {
    return hasSound_ && sound_ && sound_->isPlaying() && audio::AudioEngine::isRunning();
}

void MediaPlayer::Update() {
    if (!pendingError_.empty()) {
        const std::string reason = std::move(pendingError_);
        pendingError_.clear();
        failWith(reason);
        return;
    }
    if (!decoder_) {
        return;
    }
    if (growing_) {
        if (std::string renamed = growing_->renamedPath(); !renamed.empty()) {
            path_ = std::move(renamed);
        }
    }
    const VideoDecoder::State state = decoder_->state();
    if (state == VideoDecoder::State::Failed) {
        failWith(decoder_->error());
        return;
    }
    const SoundDecoder::State soundState =
        soundDecoder_ ? soundDecoder_->state() : SoundDecoder::State::NoSound;
    if (soundState == SoundDecoder::State::Failed) {
        failWith(soundDecoder_->error());
        return;
    }
    if (!ready_) {
        // Playback starts once the first picture and the first sound are there.
        if (state == VideoDecoder::State::Ready && soundState != SoundDecoder::State::Opening) {
            becomeReady(soundState == SoundDecoder::State::Ready);
            keepSoundAhead();
        }
        return;
    }
    advanceClock();
    if (present() && checkEnd()) {
        keepSoundAhead();
    }
}

void MediaPlayer::holdSound(bool hold) {
    if (!hasSound_ || !sound_ || hold == soundHeld_) {
        return;
    }
    if (hold && !sound_->isPlaying()) {
        return;  // nothing to hold: ended, or not started
    }
    if (hold) {
        sound_->Pause();
    } else {
        sound_->UnPause();
    }
    soundHeld_ = hold;
}

void MediaPlayer::keepSoundAhead() {
    // Headless, the frame's sound is mixed on this thread right after the frame: it waits here
    // until the stream holds all of it, so the output does not depend on the worker's pace. A
    // device mixes on its own; a stream that runs dry there plays silence and holds.
    if (!decoder_ || !hasSound_ || !playing_ || !sound_ || !sound_->isPlaying() ||
        !audio::AudioEngine::isOffline()) {
        return;
    }
    soundDecoder_->waitAhead(audio::AudioEngine::offlineBlockFrames(), frameWaitMs());
}

void MediaPlayer::becomeReady(bool withSound) {
    const VideoDecoder::Info& info = decoder_->info();
    ready_ = true;
    durationMs_ = info.durationMs;
    frameMs_ = info.frameMs;
    texture_ = render::Texture::create(info.width, info.height);
    hasSound_ = withSound;
    if (hasSound_) {
        sound().setStream(soundDecoder_->stream());
    } else {
        soundDecoder_.reset();  // no sound: nothing to decode
    }
    if (!emit(MediaPlayerEvent::ReadyToPlay) || !present()) {
        return;
    }
    if (seekPending_) {
        seekPending_ = false;
        seek(pendingSeekMs_);
        if (!present()) {
            return;
        }
    }
    if (playRequested_) {
        playRequested_ = false;
        play();
    }
}

void MediaPlayer::advanceClock() {
    if (!playing_) {
        return;
    }
    // Nothing decoded is left while a growing file's data runs out: the clock holds until
    // the picture can follow it again, and the sound waits with it instead of running ahead. A
    // sound that runs dry holds the clock by itself (its mixed position stays).
    const bool pictureStarved = decoder_->starved();
    holdSound(pictureStarved);
    if (pictureStarved) {
        return;
    }
    if (soundDrivesClock()) {
        positionMs_ = static_cast<double>(sound_->time()) * 1000.0;
    } else {
        positionMs_ += static_cast<double>(Time::deltaTime()) * 1000.0;
    }
}

bool MediaPlayer::present() {
    if (!playing_ && frameShownSinceSeek_) {
        return true;  // paused on a shown picture: nothing is due
    }
    if (decoder_->starved()) {
        return true;  // buffering: the frame keeps its picture without waiting for the worker
    }
    std::optional<VideoFrame> frame =
        decoder_->takeFrame(positionMs_, !frameShownSinceSeek_, frameWaitMs());
    if (!frame) {
        return true;
    }
    const bool uploaded = upload(*frame);
    if (!frame->keyedPixels.empty()) {
        decoder_->recycle(std::move(frame->keyedPixels));
    }
    if (!uploaded) {
        return false;
    }
    lastFrameEndMs_ = frame->endMs;
    frameShownSinceSeek_ = true;
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        return emit(MediaPlayerEvent::FirstFrameReady);
    }
    return true;
}

void MediaPlayer::setPictureKey(std::shared_ptr<const render::ChromaKey> key) {
    key_ = std::move(key);
    if (decoder_) {
        decoder_->setPictureKey(key_);
    }
    if (key_ && texture_ && !shownKey_ && firstFrameShown_) {
        // The picture on show was not keyed: key it now, so that a paused player shows it keyed.
        key_->apply(texture_->data(), texture_->width(), texture_->height(),
                    texture_->stridePixels());
        texture_->apply();
        shownKey_ = key_;
    }
}

bool MediaPlayer::upload(const VideoFrame& frame) {
    const AVFrame& picture = *frame.picture;
    if (!texture_ || texture_->width() != picture.width || texture_->height() != picture.height) {
        texture_ = render::Texture::create(picture.width, picture.height);
    }
    if (key_ && frame.key == key_ && !frame.keyedPixels.empty()) {
        // Converted and keyed on the decoding thread.
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(texture_->row(y).data(),
                        frame.keyedPixels.data() + static_cast<std::ptrdiff_t>(y) * picture.width,
                        static_cast<std::size_t>(picture.width) * 4);
        }
    } else {
        // No key, or one set since the worker decoded the picture.
        try {
            converter_->convert(picture, *texture_);
        } catch (const std::exception& e) {
            failWith("video '" + path_ + "' has " + e.what());
            return false;
        }
        if (key_) {
            key_->apply(texture_->data(), picture.width, picture.height, texture_->stridePixels());
        }
    }
    shownKey_ = key_;
    texture_->apply();
    return true;
}

bool MediaPlayer::checkEnd() {
    if (!playing_ || soundDrivesClock() || !decoder_->finished()) {
        return true;
    }
    const double endMs = durationMs_ > 0 ? durationMs_ : lastFrameEndMs_;
    // Half a millisecond of slack against the rounding of frame steps.
    if (positionMs_ + 0.5 < endMs) {
        return true;
    }
    positionMs_ = endMs;
    playing_ = false;
    finished_ = true;
    if (hasSound_) {
        sound().Stop();
    }
    return emit(MediaPlayerEvent::FinishedPlaying);
}

void MediaPlayer::OnDisable() {
    pause();
}

void MediaPlayer::OnDestroy() {
    close();
}

}  // namespace eng::media
