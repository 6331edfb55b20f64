#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/GrowingFile.h"
#include "engine/media/VideoFrame.h"

namespace eng::media {

class PictureConverter;

// Opens a video file and decodes its picture on a worker thread into a small bounded queue of
// decoded frames (the decoder's own pictures, not converted: the player converts the one it
// shows); the worker waits while the queue is full, so memory stays at a few frames. It reads
// only the picture: the sound has a decoder of its own (SoundDecoder) on the same file.
//
// The main thread asks for the frame due at a position; a seek empties the queue and restarts the
// worker at the key frame before the target, which then decodes forward without queuing the
// frames before the target. Every frame carries the generation of the seek it belongs to, so
// nothing from before a seek is shown after it.
class VideoDecoder {
  public:
    enum class State { Opening, Ready, Failed };

    struct Info {
        int width = 0;
        int height = 0;
        double durationMs = 0;
        double frameMs = 0;  // one frame at the stream's nominal rate
    };

    // With growing, the file is still being written: reads wait where its data ends.
    explicit VideoDecoder(std::filesystem::path path,
                          std::shared_ptr<GrowingFile> growing = nullptr);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // ---- main thread --------------------------------------------------------------------------
    State state() const;
    // Why it failed (names the file); empty otherwise.
    std::string error() const;
    // Decoders still opening their file right now (any thread): a host on a virtual clock waits
    // for them instead of running frames ahead of the work.
    static int openingCount();

    // Valid once state() is Ready.
    const Info& info() const { return info_; }

    // Drops what is queued and makes the worker decode from positionMs.
    void seek(double positionMs);

    // The newest queued frame of the current seek that starts at or before positionMs (older
    // ones are passed over). With takeEarly, the first queued frame is taken even if it starts
    // later (the first picture after opening or seeking). Waits up to maxWaitMs for the worker
    // when it has not yet decoded past the position, so a clock that runs faster than real time
    // (the headless host) still sees every frame it is due.
    std::optional<VideoFrame> takeFrame(double positionMs, bool takeEarly, int maxWaitMs);
    // Frames decoded from now on are converted and keyed on the worker (VideoFrame::keyedPixels);
    // null: they are left to the player to convert.
    void setPictureKey(std::shared_ptr<const render::ChromaKey> key);
    // Hands a shown frame's keyed pixels back for the next pictures, so that keying allocates
    // nothing per picture.
    void recycle(std::vector<std::uint32_t>&& pixels);

    // The worker decoded the last frame of the current seek and the queue is empty.
    bool finished() const;
    // The worker waits for more of a growing file.
    bool waitingForData() const;
    // Waiting for data with nothing decoded left to show: playback has to hold.
    bool starved() const;

  private:
    class Worker;

    void run(std::stop_token stop);
    // Converts the frame's picture into keyedPixels and keys them with its key.
    void keyPicture(PictureConverter& converter, VideoFrame& frame);
    void fail(const std::string& reason);
    // Under mutex_: leaves the Opening state.
    void settle(State state);

    static constexpr std::size_t kQueueFrames = 4;

    std::filesystem::path path_;
    std::shared_ptr<GrowingFile> growing_;
    std::atomic<bool> waitingForData_{false};
    Info info_;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    State state_ = State::Opening;
    std::string error_;
    std::deque<VideoFrame> queue_;
    std::shared_ptr<const render::ChromaKey> key_;
    std::vector<std::vector<std::uint32_t>> spare_;  // recycled keyed pixels
    std::uint64_t generation_ = 0;
    double seekTarget_ = 0;
    bool seekPending_ = false;
    bool endOfStream_ = false;  // for generation_

    std::jthread thread_;  // last: joined before the state above goes away
};

}  // namespace eng::media
