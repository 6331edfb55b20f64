// What the listener hears reaches the recording, on the recording's clock.
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "engine/media/AudioInput.h"
#include "engine/media/FrameClock.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Recorder.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {
namespace fs = std::filesystem;
using eng::media::MediaEvents;

// Left channel of the file's audio track, decoded.
std::vector<float> decodeLeft(const fs::path& file, int& rate) {
    AVFormatContext* format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0);
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    rate = parameters->sample_rate;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, parameters);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<float> left;
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            const auto* plane = reinterpret_cast<const float*>(frame->data[0]);
            left.insert(left.end(), plane, plane + frame->nb_samples);
        }
    };
    while (av_read_frame(format, packet) == 0) {
        if (packet->stream_index == index) {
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
    return left;
}

double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

class AudioInputTest : public audio_test::OfflineAudio {};

TEST_F(AudioInputTest, TheHeardSongIsRecordedInStepWithTheFrames) {
    audio_test::TempDir folder;
    start(30);
    // One second of a 440 Hz tone at amplitude 0.5, then the recording runs on in silence.
    auto& song = source("song", audio_test::stereoClip("tone", 48000, [](int i) {
                            const auto v = static_cast<float>(
                                0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
                            return std::pair{v, v};
                        }));
    eng::media::FrameClock clock(30);
    std::string finished;
    eng::media::Mp4RecorderSettings settings;
    settings.outputPath = (folder / "out.mp4").string();
    settings.workFolder = (folder / "cache").string();
    settings.width = 64;
    settings.height = 64;
    settings.preset = "ultrafast";
    settings.onComplete = [&](const std::string& path) { finished = path; };
    settings.onFailure = [&](const std::string& reason) { ADD_FAILURE() << reason; };
    auto recorder = std::make_unique<eng::media::Mp4Recorder>(settings);
    auto input = std::make_unique<eng::media::AudioInput>(*recorder, clock, *listener_);
    song.Play();
    const std::vector<std::uint8_t> black(64 * 64 * 4, 0);
    for (int i = 0; i < 45; ++i) {
        frame();
        recorder->commitFrame(black.data(), 64 * 4, clock.now());
        clock.tick();
    }
    input->dispose();
    recorder->dispose();
    for (int i = 0; i < 2000 && finished.empty(); ++i) {
        MediaEvents::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(finished.empty());
    MediaEvents::shutdown();

    int rate = 0;
    const std::vector<float> left = decodeLeft(finished, rate);
    ASSERT_EQ(rate, 48000);
    // 45 frames of sound (1.5 s), give or take the encoder's priming and last block.
    EXPECT_NEAR(static_cast<double>(left.size()) / rate, 1.5, 0.05);
    const double toneLevel = rms(left, 4800, 43200);  // inside the tone, clear of its edges
    EXPECT_NEAR(20 * std::log10(toneLevel / (0.5 / std::sqrt(2.0))), 0.0, 1.0)
        << "level within 1 dB";
    EXPECT_LT(rms(left, 52800, 69600), 0.01) << "silence after the song ended";
}

}  // namespace
