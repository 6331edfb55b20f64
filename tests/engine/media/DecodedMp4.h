#pragma once

// Reads back what a recording wrote, with FFmpeg's own demuxer and decoders.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "engine/media/MediaEvents.h"

namespace media_test {

struct Rgb {
    int r, g, b;
};

struct DecodedVideo {
    int width = 0;
    int height = 0;
    std::vector<Rgb> centres;    // the centre pixel of every frame, in order
    std::vector<int> keyFrames;  // indices of the packets marked as key frames
};

struct DecodedAudio {
    int rate = 0;
    std::vector<float> left;  // the first channel
};

// Decodes the best stream of a type, handing each packet and each decoded frame on.
inline void decodeStream(const std::filesystem::path& file, AVMediaType type,
                         const std::function<void(const AVCodecParameters&)>& onStream,
                         const std::function<void(const AVPacket&)>& onPacket,
                         const std::function<void(const AVFrame&)>& onFrame) {
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0) << file;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    ASSERT_GE(index, 0) << file;
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    onStream(*parameters);
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, parameters);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            onFrame(*frame);
        }
    };
    while (av_read_frame(format, packet) == 0) {
        if (packet->stream_index == index) {
            onPacket(*packet);
            avcodec_send_packet(decoder, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

inline DecodedVideo decodeVideo(const std::filesystem::path& file) {
    DecodedVideo out;
    int packets = 0;
    decodeStream(
        file, AVMEDIA_TYPE_VIDEO,
        [&](const AVCodecParameters& p) {
            out.width = p.width;
            out.height = p.height;
        },
        [&](const AVPacket& packet) {
            if ((packet.flags & AV_PKT_FLAG_KEY) != 0) {
                out.keyFrames.push_back(packets);
            }
            ++packets;
        },
        [&](const AVFrame& frame) {
            // BT.709 limited range, as the recorder writes and tags it.
            const int x = frame.width / 2;
            const int y = frame.height / 2;
            const double c = (frame.data[0][y * frame.linesize[0] + x] - 16) * 1.164;
            const double u = frame.data[1][(y / 2) * frame.linesize[1] + x / 2] - 128.0;
            const double v = frame.data[2][(y / 2) * frame.linesize[2] + x / 2] - 128.0;
            const auto clamp = [](double value) {
                return static_cast<int>(std::clamp(value, 0.0, 255.0));
            };
            out.centres.push_back(
                {clamp(c + 1.793 * v), clamp(c - 0.533 * v - 0.213 * u), clamp(c + 2.112 * u)});
        });
    return out;
}

inline DecodedAudio decodeAudio(const std::filesystem::path& file) {
    DecodedAudio out;
    decodeStream(
        file, AVMEDIA_TYPE_AUDIO, [&](const AVCodecParameters& p) { out.rate = p.sample_rate; },
        [](const AVPacket&) {},
        [&](const AVFrame& frame) {
            const auto* plane = reinterpret_cast<const float*>(frame.data[0]);
            out.left.insert(out.left.end(), plane, plane + frame.nb_samples);
        });
    return out;
}

// Polls the media events (as a host does every frame) until done() holds, for up to 20 s.
inline void pollUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        eng::media::MediaEvents::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    eng::media::MediaEvents::poll();
}

}  // namespace media_test
