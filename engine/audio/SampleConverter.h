#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <string>
#include <vector>

#include "engine/audio/FfmpegHandles.h"

namespace eng::audio {

// Converts decoded sound of any sample format, rate and channel layout to interleaved float at
// one rate and channel count (the mixer's). The resampler is set up from the first frame and
// again whenever the input's format changes, so streams without a declared layout convert too.
// Errors throw AudioError, the message starting with the prefix given (it names the file).
class SampleConverter {
  public:
    SampleConverter(int sampleRate, int channels, std::string messagePrefix);

    // Appends the frame's samples, converted, to out.
    void convert(const AVFrame& frame, std::vector<float>& out);
    // Appends what the resampler still holds back (at the end of the sound).
    void flush(std::vector<float>& out);
    // Drops what the resampler holds back (a seek): the next frame starts afresh.
    void reset();

  private:
    [[noreturn]] void fail(const std::string& reason) const;
    void setUp(const AVFrame& frame);
    void run(const std::uint8_t** input, int inputFrames, std::vector<float>& out);

    int sampleRate_;
    int channels_;
    std::string messagePrefix_;
    ffmpeg::Resampler resampler_;
    int inFormat_ = -1;
    int inRate_ = 0;
    int inChannels_ = 0;
};

}  // namespace eng::audio
