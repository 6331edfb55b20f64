#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundStream.h"
#include "engine/media/GrowingFile.h"

namespace eng::media {

// Decodes the sound of a video file while it plays: a worker with a demuxer of its own on the
// file, reading only the sound stream (the others are discarded, so their bytes are not even
// read), decodes a little ahead of the playback position into a SoundStream of kBufferSeconds
// that the mixer plays. The worker waits while the stream is full, so the memory a file's sound
// takes does not grow with its length. On a file still being written it has its own
// GrowingFileReader: it waits where the data ends, as the picture's decoder does, and the stream
// runs dry there instead of the whole file being awaited.
//
// restartAt() is a seek: a new stream starts at the asked position, and the worker decodes from
// the sound's packet before it (and a little before that, so the decoder has settled), dropping
// what comes before the position and filling with silence where the sound starts later, so the
// stream's first frame is the one of the position.
//
// A file without sound ends in NoSound (the picture plays silently). A sound stream that no
// decoder reads, a file cut short inside its sound or sound data that cannot be decoded end in
// Failed, with a message naming the file.
class SoundDecoder {
  public:
    enum class State { Opening, Ready, NoSound, Failed };

    static constexpr double kBufferSeconds = 1.5;

    SoundDecoder(std::filesystem::path path, audio::AudioClip::DecodeTarget format,
                 std::shared_ptr<GrowingFile> growing = nullptr);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // ---- main thread --------------------------------------------------------------------------
    // Ready once the file is open and the first stream has its first sound (or its end).
    State state() const;
    // Why it failed (names the file); empty otherwise.
    std::string error() const;
    // Sound decoders still opening their file (any thread).
    static int openingCount();

    // The stream being filled: from the start after opening, else from the last restartAt().
    std::shared_ptr<audio::SoundStream> stream() const;
    // Makes a new stream that starts at positionMs and has the worker fill it from there.
    std::shared_ptr<audio::SoundStream> restartAt(double positionMs);
    // Waits up to maxWaitMs until the stream holds at least frames (clamped to its capacity),
    // has ended, or the worker waits for more of a growing file or failed: a mixer on a virtual
    // clock then mixes the same sound whatever the worker's pace.
    void waitAhead(std::int64_t frames, int maxWaitMs);
    // The worker waits for more of a growing file.
    bool waitingForData() const;
    // The stream ran dry while the worker waits for more of a growing file: playback holds.
    bool starved() const;

  private:
    class Worker;

    void run(std::stop_token stop);
    // Writes the converted frames into stream, waiting while it is full; false when a restart or
    // a stop came first.
    bool deliver(const std::vector<float>& frames, audio::SoundStream& stream,
                 const std::stop_token& stop);
    void wroteSome();
    void fail(const std::string& reason);
    // Under mutex_: leaves the Opening state.
    void settle(State state);

    std::filesystem::path path_;
    audio::AudioClip::DecodeTarget format_;
    std::shared_ptr<GrowingFile> growing_;
    std::atomic<bool> waitingForData_{false};

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    State state_ = State::Opening;
    std::string error_;
    std::shared_ptr<audio::SoundStream> stream_;
    bool restartPending_ = false;

    std::jthread thread_;  // last: joined before the state above goes away
};

}  // namespace eng::media
