#pragma once

// Owning handles for the FFmpeg objects that writing a file needs, beside the decoding ones of the
// audio module.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "engine/audio/FfmpegHandles.h"

namespace eng::media::ffmpeg {

using eng::audio::ffmpeg::CodecContext;
using eng::audio::ffmpeg::errorText;
using eng::audio::ffmpeg::Frame;
using eng::audio::ffmpeg::Packet;

// An output format context with its file: the file is closed before the context is freed.
struct OutputContextDeleter {
    void operator()(AVFormatContext* p) const {
        if (p->pb != nullptr && (p->oformat->flags & AVFMT_NOFILE) == 0) {
            avio_closep(&p->pb);
        }
        avformat_free_context(p);
    }
};
struct ScalerDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};

using OutputContext = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

}  // namespace eng::media::ffmpeg
