#include "engine/media/Mp4Writer.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/media/BgraToYuv420.h"

namespace eng::media {
namespace {

// FFmpeg's interleaved-to-planar copy for float audio is a loop; ours avoids a resampler.
void deinterleave(std::span<const float> interleaved, int channels,
                  std::vector<std::vector<float>>& planes) {
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    planes.resize(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        auto& plane = planes[static_cast<std::size_t>(c)];
        plane.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            plane[i] =
                interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        }
    }
}

}  // namespace

Mp4Writer::Mp4Writer(const std::string& path, const Mp4RecorderSettings& settings)
    : path_(path), settings_(settings), packet_(av_packet_alloc()) {
    if (settings_.width <= 0 || settings_.height <= 0 || settings_.width % 2 != 0 ||
        settings_.height % 2 != 0) {
        throw std::runtime_error(path_ + ": the frame size must be even and positive, not " +
                                 std::to_string(settings_.width) + " x " +
                                 std::to_string(settings_.height));
    }
    if (settings_.framesPerSecond <= 0 || settings_.sampleRate <= 0 || settings_.channels < 1 ||
        settings_.channels > 2) {
        throw std::runtime_error(path_ + ": unsupported frame rate, sample rate or channel count");
    }
    AVFormatContext* raw = nullptr;
    if (const int code = avformat_alloc_output_context2(&raw, nullptr, "mp4", path_.c_str());
        code < 0) {
        fail("cannot prepare the MP4 file", code);
    }
    format_.reset(raw);
    openVideo();
    openAudio();
    if (const int code = avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE); code < 0) {
        fail("cannot create the file", code);
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int code = avformat_write_header(format_.get(), &options);
    av_dict_free(&options);
    if (code < 0) {
        fail("cannot write the MP4 header", code);
    }
}

Mp4Writer::~Mp4Writer() = default;

void Mp4Writer::fail(const std::string& what, int code) const {
    throw std::runtime_error(path_ + ": " + what + ": " + ffmpeg::errorText(code));
}

void Mp4Writer::openVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        throw std::runtime_error(path_ + ": this FFmpeg has no libx264 encoder");
    }
    video_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = video_.get();
    c->width = settings_.width;
    c->height = settings_.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // The stream says which colours its numbers mean; untagged, a browser guesses BT.709 for HD
    // and a player may guess BT.601, and reds and greens shift.
    c->colorspace = BgraToYuv420::kColorSpace;
    c->color_primaries = BgraToYuv420::kPrimaries;
    c->color_trc = BgraToYuv420::kTransfer;
    c->color_range = BgraToYuv420::kRange;
    c->time_base = AVRational{1, settings_.framesPerSecond};
    c->framerate = AVRational{settings_.framesPerSecond, 1};
    // An average bit rate over the file, without a buffer model (VBV): libx264's frame threads
    // then plan every picture from the pictures before it alone, so two threads give the same
    // file for the same frames every time. With a buffer model each thread's plan depends on how
    // far the others have got. The file still comes out at the rate it was asked for.
    c->bit_rate = settings_.videoBitrate;
    const int keyInterval =
        std::max(1, static_cast<int>(std::lround(settings_.keyFrameIntervalSeconds *
                                                 settings_.framesPerSecond)));
    c->gop_size = keyInterval;
    c->keyint_min = keyInterval;
    c->max_b_frames = 2;
    c->thread_count = std::max(0, settings_.videoThreads);  // 0: libx264 picks its own
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(c->priv_data, "preset", settings_.preset.c_str(), 0);
    // Key frames at exactly the interval: no extra ones on scene cuts (a theme is all cuts).
    const std::string params = "scenecut=0:keyint=" + std::to_string(keyInterval) +
                               ":min-keyint=" + std::to_string(keyInterval);
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (const int code = avcodec_open2(c, codec, nullptr); code < 0) {
        fail("cannot open the H.264 encoder", code);
    }
    videoStream_ = avformat_new_stream(format_.get(), nullptr);
    videoStream_->time_base = c->time_base;
    videoStream_->avg_frame_rate = c->framerate;
    avcodec_parameters_from_context(videoStream_->codecpar, c);

    yuv_.reset(av_frame_alloc());
    yuv_->format = c->pix_fmt;
    yuv_->width = c->width;
    yuv_->height = c->height;
    if (const int code = av_frame_get_buffer(yuv_.get(), 0); code < 0) {
        fail("cannot allocate a video frame", code);
    }
    scaler_.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) {
        throw std::runtime_error(path_ + ": cannot set up the pixel conversion");
    }
    // The same matrix and range as our own conversion, for the sizes it does not take.
    const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler_.get(), matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
}

void Mp4Writer::openAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) {
        throw std::runtime_error(path_ + ": this FFmpeg has no AAC encoder");
    }
    audio_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = audio_.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = settings_.sampleRate;
    av_channel_layout_default(&c->ch_layout, settings_.channels);
    c->bit_rate = settings_.audioBitrate;
    c->time_base = AVRational{1, settings_.sampleRate};
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_coder", settings_.audioCoder.c_str(), 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
        fail("cannot open the AAC encoder", opened);
    }
    audioStream_ = avformat_new_stream(format_.get(), nullptr);
    audioStream_->time_base = c->time_base;
    avcodec_parameters_from_context(audioStream_->codecpar, c);

    fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, settings_.channels, c->frame_size * 4));
    audioFrame_.reset(av_frame_alloc());
    audioFrame_->format = c->sample_fmt;
    audioFrame_->nb_samples = c->frame_size;
    av_channel_layout_copy(&audioFrame_->ch_layout, &c->ch_layout);
    audioFrame_->sample_rate = c->sample_rate;
    if (!fifo_ || av_frame_get_buffer(audioFrame_.get(), 0) < 0) {
        throw std::runtime_error(path_ + ": cannot allocate audio buffers");
    }
}

void Mp4Writer::writeVideo(const std::uint8_t* bgra, int stride, std::int64_t frameIndex) {
    // Frame indices only move forward; a repeated index (a clock that did not move) is the next
    // one.
    const std::int64_t pts = std::max(frameIndex, lastVideoPts_ + 1);
    // Places the clock went past without a frame show the picture before for as long: the video
    // keeps its frame rate.
    if (lastVideoPts_ >= 0) {
        for (std::int64_t skipped = lastVideoPts_ + 1; skipped < pts; ++skipped) {
            yuv_->pts = skipped;
            encode(video_.get(), videoStream_, yuv_.get());
            ++videoFrames_;
        }
    }
    if (const int code = av_frame_make_writable(yuv_.get()); code < 0) {
        fail("cannot reuse the video frame", code);
    }
    if (BgraToYuv420::handles(settings_.width, settings_.height)) {
        BgraToYuv420::convert(bgra, stride, settings_.width, settings_.height, yuv_->data,
                              yuv_->linesize);
    } else {
        const std::uint8_t* source[1] = {bgra};
        const int sourceStride[1] = {stride};
        sws_scale(scaler_.get(), source, sourceStride, 0, settings_.height, yuv_->data,
                  yuv_->linesize);
    }
    if (lastVideoPts_ < 0) {
        // The video starts with the recording's clock: a first picture that comes a little later
        // (the clock ran before the first frame was drawn) also stands from time 0, so the
        // picture and the sound begin together.
        for (std::int64_t before = 0; before < pts; ++before) {
            yuv_->pts = before;
            encode(video_.get(), videoStream_, yuv_.get());
            ++videoFrames_;
        }
    }
    yuv_->pts = pts;
    encode(video_.get(), videoStream_, yuv_.get());
    lastVideoPts_ = pts;
    ++videoFrames_;
}

void Mp4Writer::writeAudio(std::span<const float> interleaved, std::int64_t firstSample) {
    if (nextAudioPts_ < 0) {
        nextAudioPts_ = std::max<std::int64_t>(0, firstSample);
    }
    static thread_local std::vector<std::vector<float>> planes;
    deinterleave(interleaved, settings_.channels, planes);
    void* data[2] = {planes[0].data(), settings_.channels > 1 ? planes[1].data() : nullptr};
    const int frames = static_cast<int>(planes[0].size());
    if (av_audio_fifo_write(fifo_.get(), data, frames) < frames) {
        throw std::runtime_error(path_ + ": cannot queue audio samples");
    }
    encodeQueuedAudio(false);
}

void Mp4Writer::encodeQueuedAudio(bool flush) {
    const int frameSize = audio_->frame_size;
    while (av_audio_fifo_size(fifo_.get()) >= frameSize ||
           (flush && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int take = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
        if (const int code = av_frame_make_writable(audioFrame_.get()); code < 0) {
            fail("cannot reuse the audio frame", code);
        }
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(audioFrame_->data), take);
        if (take < frameSize) {  // the last, short block: pad with silence
            av_samples_set_silence(audioFrame_->data, take, frameSize - take, settings_.channels,
                                   audio_->sample_fmt);
        }
        audioFrame_->pts = nextAudioPts_;
        nextAudioPts_ += frameSize;
        audioSamplesWritten_ += take;
        encode(audio_.get(), audioStream_, audioFrame_.get());
    }
}

void Mp4Writer::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (const int code = avcodec_send_frame(codec, frame); code < 0) {
        fail("the encoder refused a frame", code);
    }
    while (true) {
        const int code = avcodec_receive_packet(codec, packet_.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            return;
        }
        if (code < 0) {
            fail("encoding failed", code);
        }
        av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        if (const int written = av_interleaved_write_frame(format_.get(), packet_.get());
            written < 0) {
            fail("cannot write to the file", written);
        }
    }
}

void Mp4Writer::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    encodeQueuedAudio(true);
    encode(video_.get(), videoStream_, nullptr);
    encode(audio_.get(), audioStream_, nullptr);
    if (const int code = av_write_trailer(format_.get()); code < 0) {
        fail("cannot finish the MP4 file", code);
    }
    if (const int code = avio_closep(&format_->pb); code < 0) {
        fail("cannot close the file", code);
    }
}

}  // namespace eng::media
