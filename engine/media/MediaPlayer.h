#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/GrowingFile.h"
#include "engine/media/MediaPlayerEvent.h"

namespace eng::render {
class ChromaKey;
class Texture;
}  // namespace eng::render
namespace eng::audio {
class AudioSource;
class SoundStream;
}  // namespace eng::audio

namespace eng::media {

class PictureConverter;
class SoundDecoder;
class VideoDecoder;
struct VideoFrame;

// Plays a video file into a texture, with its sound through the mixer.
//
// It is a component and its Update drives it: each frame it takes the picture due at the current
// position from the decoding worker (VideoDecoder) and converts it, once, straight into
// currentTexture() on the main thread (the texture stays the same object for the whole file), and
// it delivers the events there too. Times are milliseconds from the file's start.
//
// Sound: a second worker (SoundDecoder) decodes the file's sound as it plays, a little ahead of
// the position, into a bounded stream that an AudioSource on the player's own object plays, so
// the sound goes through the one mixer (and a recording hears it) and a long file's sound costs
// no more memory than a short one's. A seek starts a new stream at the new position.
//
// Clock: a file without sound advances by the game clock (Time::deltaTime), so a headless run on
// the fixed-step clock plays exactly one frame step per frame. While a file's sound plays, the
// position is the mixed position of its source and the picture follows it; once the sound has
// ended (a sound shorter than the picture), or when no audio engine runs, the game clock takes
// over. On a growing file a sound that runs dry plays silence and its position holds, and the
// sound pauses while the picture has nothing left to show: playback holds where either ran out.
// Headless, each frame waits until the stream holds the frame's sound, so the mixed output is
// the same on every run.
//
// Events, in this order for an opened file: ReadyToPlay (open, first picture decoded),
// FirstFrameReady (that picture is in the texture), then Started whenever playback begins
// (at once with autoStart). FinishedPlaying when the position reaches the end; play() then starts
// again from the beginning. Files that cannot be played (not video, no video stream, cut short,
// sound that cannot be decoded) log an error and deliver Error with the reason instead; the
// player then holds nothing.
class MediaPlayer : public Component {
  public:
    using Listener =
        std::function<void(MediaPlayer& player, MediaPlayerEvent event, const std::string& error)>;
    using ListenerId = std::uint64_t;
    // A stretch of the file's time that is on the device, in milliseconds.
    struct TimeRange {
        double startMs = 0;
        double endMs = 0;
    };

    MediaPlayer();
    ~MediaPlayer() override;

    // Closes what was open and opens path (absolute) on a worker; with autoStart it plays as soon
    // as it is ready. Failures arrive as the Error event.
    void open(const std::string& path, bool autoStart = true);
    // Opens a file that is still being written (a download arriving): playback starts once the
    // first picture and the first sound are there, waits where the data of either ends and goes
    // on when more has arrived; isBuffering() tells while it waits. The writer's fail() or 30 s
    // without new data end in the Error event. When the writer renames the finished file
    // (GrowingFile::renamedTo), path() follows.
    void openGrowing(const std::string& path, std::shared_ptr<GrowingFile> file,
                     bool autoStart = true);
    // Plays from the current position (from the start after the end). Before the file is ready
    // it is remembered.
    void play();
    void pause();
    // Ends playback, keeping the position and the picture.
    void stop();
    // Ends playback and lets go of the file, its picture and its sound.
    void close();
    // Back to the start, paused.
    void rewind();
    // Shows the picture due at positionMs (clamped to the file): the decoder goes to the key
    // frame before it and decodes forward. Playing or paused stays as it was.
    void seek(double positionMs);

    bool isPlaying() const { return playing_; }
    // Open and its first picture decoded.
    bool isReady() const { return ready_; }
    double currentTimeMs() const { return positionMs_; }
    double durationMs() const { return durationMs_; }
    // Buffering: being opened, or waiting for more of a growing file (the picture's decoder
    // waits, or the sound ran dry while its decoder waits). The progress is the part
    // of the file on the device (1 for a complete file); the one buffered range runs from the
    // start over that part of the duration.
    bool isBuffering() const;
    // Playback holds: a growing file's data ran out with nothing decoded left to show or to
    // play.
    bool isStalled() const;
    float bufferingProgress() const;
    int bufferedRangeCount() const { return ready_ ? 1 : 0; }
    TimeRange bufferedRange(int index) const;
    // The picture (premultiplied ARGB32); null until the first picture of an open file.
    const std::shared_ptr<render::Texture>& currentTexture() const { return texture_; }
    // Keys every picture before it is shown, once per decoded picture at the video's own size,
    // on the decoding thread (a keyed background video); null: pictures are shown as they are.
    // Kept across open() and close().
    void setPictureKey(std::shared_ptr<const render::ChromaKey> key);
    const std::shared_ptr<const render::ChromaKey>& pictureKey() const { return key_; }

    // The file as frames, for controls that count frames rather than time: the number of
    // frames at the stream's nominal rate (0 before the file is ready), that rate, the frame
    // shown now and a jump to a frame (a seek to its start).
    long long frameCount() const;
    double frameRate() const { return frameMs_ > 0 ? 1000.0 / frameMs_ : 0.0; }
    long long currentFrame() const;
    void jumpToFrame(long long frame);

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    // The reason of the last Error event; empty when there was none since open().
    const std::string& lastError() const { return error_; }

    // Players whose file is still being opened on a worker (any thread). A host on the virtual
    // clock waits while this is above 0, as it does for transfers, so a headless run does not
    // play frames before the file is ready.
    static int openingCount();

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    void Update() override;
    // A player that is not updated cannot present, so it pauses (its sound with it).
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };

    // withSound: the sound decoder found sound and has its first piece.
    void becomeReady(bool withSound);
    void advanceClock();
    bool present();
    // Converts the frame into the texture; false when it failed (the player then failed).
    bool upload(const VideoFrame& frame);
    bool checkEnd();
    void startPlayback();
    // Plays the sound from the position: goes on after a pause, else plays a stream that starts
    // there (a new one unless the last seek made it).
    void startSound();
    std::int64_t soundFrameAt(double positionMs) const;
    // A stream of the sound from positionMs (a new one, while an audio engine runs).
    std::shared_ptr<audio::SoundStream> soundStreamAt(double positionMs);
    // Pauses the sound while the picture waits for data, and goes on once it can follow.
    void holdSound(bool hold);
    void keepSoundAhead();
    bool soundStarved() const;
    void failWith(const std::string& reason);
    // Calls the listeners; false when one of them closed or reopened the player meanwhile.
    bool emit(MediaPlayerEvent event, const std::string& error = {});
    bool soundDrivesClock() const;
    audio::AudioSource& sound();

    void openDecoder(const std::string& path, std::shared_ptr<GrowingFile> growing, bool autoStart);

    std::unique_ptr<VideoDecoder> decoder_;
    std::unique_ptr<SoundDecoder> soundDecoder_;
    std::unique_ptr<PictureConverter> converter_;
    std::shared_ptr<GrowingFile> growing_;
    std::shared_ptr<render::Texture> texture_;
    std::shared_ptr<const render::ChromaKey> key_;
    // The key the picture in texture_ was keyed with (null: none).
    std::shared_ptr<const render::ChromaKey> shownKey_;
    Ref<audio::AudioSource> sound_;
    bool hasSound_ = false;
    bool soundHeld_ = false;  // paused by holdSound, not by the user

    std::string path_;
    std::string error_;
    std::string pendingError_;   // from open(), delivered by the next Update
    std::uint64_t session_ = 0;  // grows with every open and close
    bool ready_ = false;
    bool playing_ = false;
    bool playRequested_ = false;
    bool finished_ = false;
    bool firstFrameShown_ = false;
    bool frameShownSinceSeek_ = false;
    bool seekPending_ = false;
    double pendingSeekMs_ = 0;
    double positionMs_ = 0;
    double durationMs_ = 0;
    double lastFrameEndMs_ = 0;
    double frameMs_ = 0;
    mutable float lastProgress_ = 0;

    std::vector<Entry> listeners_;
    ListenerId lastListenerId_ = 0;
};

}  // namespace eng::media
