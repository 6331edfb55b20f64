#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/media/FfmpegOutputHandles.h"
#include "engine/media/Mp4RecorderSettings.h"

namespace eng::media {

// Encodes and muxes one MP4 file synchronously: H.264 (libx264, yuv420p) and AAC, "+faststart" so
// the index comes before the data. Used on the recorder's worker thread only. Every failure
// throws std::runtime_error naming the file and FFmpeg's reason.
class Mp4Writer {
  public:
    Mp4Writer(const std::string& path, const Mp4RecorderSettings& settings);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // A frame of premultiplied BGRA (Cairo's ARGB32 on little-endian) at the recording's size;
    // frameIndex counts frames of 1 / framesPerSecond from the start of the recording.
    void writeVideo(const std::uint8_t* bgra, int stride, std::int64_t frameIndex);
    // Interleaved float samples; firstSample counts samples per channel from the start.
    void writeAudio(std::span<const float> interleaved, std::int64_t firstSample);
    // Flushes both encoders and writes the index (moving it to the front).
    void finish();

    std::int64_t videoFrames() const { return videoFrames_; }
    std::int64_t audioSamples() const { return audioSamplesWritten_; }

  private:
    void openVideo();
    void openAudio();
    void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    void encodeQueuedAudio(bool flush);
    [[noreturn]] void fail(const std::string& what, int code) const;

    std::string path_;
    Mp4RecorderSettings settings_;
    ffmpeg::OutputContext format_;
    ffmpeg::CodecContext video_;
    ffmpeg::CodecContext audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    ffmpeg::Scaler scaler_;
    ffmpeg::Frame yuv_;
    ffmpeg::Frame audioFrame_;
    ffmpeg::Packet packet_;
    ffmpeg::AudioFifo fifo_;
    std::int64_t lastVideoPts_ = -1;
    std::int64_t nextAudioPts_ = -1;
    std::int64_t videoFrames_ = 0;
    std::int64_t audioSamplesWritten_ = 0;
    bool finished_ = false;
};

}  // namespace eng::media
