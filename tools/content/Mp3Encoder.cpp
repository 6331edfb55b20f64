#include "tools/content/Mp3Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zorvik::content {

namespace {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FormatContextDeleter {
    void operator()(AVFormatContext* format) const {
        avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

void check(int status, const char* step) {
    if (status < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, text, sizeof text);
        throw std::runtime_error(std::string("MP3 encoding: ") + step + ": " + text);
    }
}

CodecContext openEncoder(int sampleRate, int channels) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (codec == nullptr) {
        throw std::runtime_error("MP3 encoding: FFmpeg has no libmp3lame encoder");
    }
    CodecContext context(avcodec_alloc_context3(codec));
    if (!context) {
        throw std::runtime_error("MP3 encoding: out of memory");
    }
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = sampleRate;
    context->bit_rate = Mp3Encoder::kBitRate;
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    av_channel_layout_default(&context->ch_layout, channels);
    check(avcodec_open2(context.get(), codec, nullptr), "open libmp3lame");
    return context;
}

void drainPackets(AVCodecContext* encoder, AVFormatContext* format, AVStream* stream,
                  AVPacket* packet) {
    while (true) {
        const int status = avcodec_receive_packet(encoder, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
            return;
        }
        check(status, "receive packet");
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(format, packet), "write packet");
    }
}

}  // namespace

std::string Mp3Encoder::identity() {
    return std::string(LIBAVCODEC_IDENT) + " libmp3lame " + std::to_string(kBitRate);
}

void Mp3Encoder::encode(const SongSynth::Pcm& pcm, const std::filesystem::path& file) {
    try {
        CodecContext encoder = openEncoder(pcm.sampleRate, pcm.channels == 1 ? 1 : 2);

        AVFormatContext* rawFormat = nullptr;
        check(avformat_alloc_output_context2(&rawFormat, nullptr, "mp3", nullptr), "mp3 muxer");
        FormatContext format(rawFormat);
        format->flags |= AVFMT_FLAG_BITEXACT;
        check(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), "open the output file");

        AVStream* stream = avformat_new_stream(format.get(), nullptr);
        if (stream == nullptr) {
            throw std::runtime_error("MP3 encoding: cannot add the audio stream");
        }
        check(avcodec_parameters_from_context(stream->codecpar, encoder.get()),
              "stream parameters");
        stream->time_base = AVRational{1, pcm.sampleRate};
        check(avformat_write_header(format.get(), nullptr), "write header");

        Frame frame(av_frame_alloc());
        Packet packet(av_packet_alloc());
        if (!frame || !packet) {
            throw std::runtime_error("MP3 encoding: out of memory");
        }
        const int frameSize = encoder->frame_size;
        const std::size_t total = pcm.left.size();
        for (std::size_t offset = 0; offset < total;
             offset += static_cast<std::size_t>(frameSize)) {
            const auto count = std::min(static_cast<std::size_t>(frameSize), total - offset);
            av_frame_unref(frame.get());
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = pcm.sampleRate;
            frame->nb_samples = static_cast<int>(count);
            check(av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout), "frame layout");
            check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
            std::memcpy(frame->data[0], pcm.left.data() + offset, count * sizeof(float));
            if (pcm.channels != 1) {
                std::memcpy(frame->data[1], pcm.right.data() + offset, count * sizeof(float));
            }
            frame->pts = static_cast<std::int64_t>(offset);
            check(avcodec_send_frame(encoder.get(), frame.get()), "send frame");
            drainPackets(encoder.get(), format.get(), stream, packet.get());
        }
        check(avcodec_send_frame(encoder.get(), nullptr), "flush encoder");
        drainPackets(encoder.get(), format.get(), stream, packet.get());
        check(av_write_trailer(format.get()), "write trailer");
        check(avio_closep(&format->pb), "close the output file");
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

}  // namespace zorvik::content
