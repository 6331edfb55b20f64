#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace eng::audio {

// Sound that is decoded while it plays: a fixed ring of interleaved float frames, written by one
// decoding thread and read by the mixing side. Its size is set when it is made, so the sound of a
// long file costs no more memory than that of a short one. Writer and reader share only two
// counters and the end flag, all atomic: the mixing side never waits for the writer and never
// allocates. A reader that finds the ring empty before the end plays silence and does not move
// on, so the sound holds where its data ran out instead of skipping.
//
// A stream starts at one frame of its source (startFrame, the position of a seek) and runs on from
// there; a seek elsewhere makes a new stream, so nothing written for the old position is ever
// played after it.
class SoundStream {
  public:
    SoundStream(int channels, int sampleRate, std::int64_t capacityFrames, std::int64_t startFrame);
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }
    std::int64_t capacityFrames() const { return capacity_; }
    // The frame of the source that the first frame of the stream plays.
    std::int64_t startFrame() const { return startFrame_; }

    // ---- writer --------------------------------------------------------------------------------
    // Frames that can be written now.
    std::int64_t room() const;
    // Copies up to frames frames (as many as there is room for); returns how many it copied.
    std::int64_t write(const float* interleaved, std::int64_t frames);
    // The same with silence.
    std::int64_t writeSilence(std::int64_t frames);
    // Nothing more will be written: once the reader has read the rest, the stream has ended.
    void end();

    // ---- reader (the mixing side) -------------------------------------------------------------
    // The frames that can be read now, as one contiguous run (the ring's wrap may cut it short:
    // read, consume and ask again).
    std::span<const float> readable() const;
    void consume(std::int64_t frames);
    // Every frame written has been read, and nothing more will come.
    bool drained() const;

    // ---- any thread -------------------------------------------------------------------------
    // Frames written and not read yet.
    std::int64_t available() const;
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Frames read so far.
    std::int64_t framesRead() const { return read_.load(std::memory_order_acquire); }

  private:
    template <typename Copy>
    std::int64_t put(std::int64_t frames, Copy copy);

    int channels_;
    int sampleRate_;
    std::int64_t capacity_;
    std::int64_t startFrame_;
    std::unique_ptr<float[]> ring_;  // capacity_ x channels_, left uninitialised until written
    std::atomic<std::int64_t> written_{0};
    std::atomic<std::int64_t> read_{0};
    std::atomic<bool> ended_{false};
};

}  // namespace eng::audio
