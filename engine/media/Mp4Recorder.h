#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/media/Mp4RecorderSettings.h"

namespace eng::media {

// Records frames and samples into an MP4 file. Encoding runs on a worker thread behind a bounded
// queue: commitFrame copies the frame (or frameToDraw lends a queue buffer to draw into) and
// returns, waiting only when the queue is full (counted in backPressureWaits). The file is written
// under settings.workFolder and moved to settings.outputPath only when complete, so no failure or
// kill leaves a half video there.
//
// Threads: commitFrame and dispose on the main thread; commitSamples from any one thread (the
// audio device's, in the window). Encoder and disk errors stop the recording: later commits are
// ignored and dispose() reports the failure.
class Mp4Recorder {
  public:
    explicit Mp4Recorder(Mp4RecorderSettings settings);
    // Destroying a recorder that was not disposed abandons the recording: nothing reaches the
    // output path and neither callback runs.
    ~Mp4Recorder();
    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;

    // A frame of premultiplied BGRA at the recording's size, taken at `seconds` on the recording's
    // clock (frames are placed on the 1 / framesPerSecond grid).
    void commitFrame(const std::uint8_t* bgra, int stride, double seconds);
    // The same without the copy: a buffer for the next frame (tightly packed premultiplied BGRA
    // rows at the recording's size, holding an older frame's pixels) to draw into and then hand
    // over with commitDrawnFrame. Waits like commitFrame when the queue is full; null once the
    // recording is closed or has failed (draw nothing then).
    std::uint8_t* frameToDraw();
    void commitDrawnFrame(double seconds);
    // Whether a frame taken at `seconds` would fill a place on the frame grid that no committed
    // frame holds yet. A frame committed anyway goes to the next place: a clock drawn faster
    // than the frame rate (a live recording) asks first and skips those frames.
    bool wantsFrameAt(double seconds) const;
    // Interleaved float samples whose first sample is heard at `seconds` on the same clock.
    void commitSamples(std::span<const float> interleaved, double seconds);
    // Finishes the file on the worker and then calls one of the settings' callbacks on the main
    // thread (MediaEvents::poll). Commits after this are ignored.
    void dispose();

    std::int64_t framesCommitted() const;
    std::int64_t backPressureWaits() const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace eng::media
