// What the cameras show reaches the recording at the recorder's size, one video frame per frame.
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Object.h"
#include "engine/media/CameraInput.h"
#include "engine/media/FrameClock.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/Camera.h"
#include "tests/support/FrameDriver.h"

namespace {
namespace fs = std::filesystem;
using eng::media::MediaEvents;

struct Rgb {
    int r, g, b;
};

// The centre pixel of every decoded frame, and the frame size.
std::vector<Rgb> decodeCentres(const fs::path& file, int& width, int& height) {
    AVFormatContext* format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0);
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    width = parameters->width;
    height = parameters->height;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, parameters);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<Rgb> centres;
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            const int x = frame->width / 2;
            const int y = frame->height / 2;
            const double c = (frame->data[0][y * frame->linesize[0] + x] - 16) * 1.164;
            const double u = frame->data[1][(y / 2) * frame->linesize[1] + x / 2] - 128.0;
            const double v = frame->data[2][(y / 2) * frame->linesize[2] + x / 2] - 128.0;
            centres.push_back({static_cast<int>(c + 1.596 * v),
                               static_cast<int>(c - 0.813 * v - 0.391 * u),
                               static_cast<int>(c + 2.018 * u)});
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
    return centres;
}

TEST(CameraInput, RecordsEveryFrameOfItsCamerasUntilDisposed) {
    const fs::path folder =
        fs::temp_directory_path() / ("zorvik-camera-input-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    eng::testing::FrameDriver driver;
    auto& camera = eng::Object::create("RenderCamera").addComponent<eng::render::Camera>();
    camera.backgroundColor = eng::Color{0.0f, 1.0f, 0.0f, 1.0f};

    eng::media::FrameClock clock(30);
    std::string finished;
    eng::media::Mp4RecorderSettings settings;
    settings.outputPath = (folder / "out.mp4").string();
    settings.workFolder = (folder / "cache").string();
    settings.width = 360;
    settings.height = 640;
    settings.preset = "ultrafast";
    settings.onComplete = [&](const std::string& path) { finished = path; };
    settings.onFailure = [&](const std::string& reason) { ADD_FAILURE() << reason; };
    eng::media::Mp4Recorder recorder(settings);
    eng::media::CameraInput input(recorder, clock, {eng::Ref<eng::render::Camera>(camera)}, 360,
                                  640);
    for (int i = 0; i < 60; ++i) {
        if (i == 30) {
            camera.backgroundColor = eng::Color{0.0f, 0.0f, 1.0f, 1.0f};
        }
        driver.frame();
        clock.tick();
    }
    input.dispose();
    driver.frames(5);  // frames after the input was disposed are not recorded
    EXPECT_EQ(input.framesCaptured(), 60);
    recorder.dispose();
    for (int i = 0; i < 2000 && finished.empty(); ++i) {
        MediaEvents::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    MediaEvents::shutdown();
    ASSERT_FALSE(finished.empty());

    int width = 0;
    int height = 0;
    const std::vector<Rgb> centres = decodeCentres(finished, width, height);
    EXPECT_EQ(width, 360);
    EXPECT_EQ(height, 640);
    ASSERT_EQ(centres.size(), 60u);
    for (const auto& [index, green] : {std::pair{0, true}, {29, true}, {30, false}, {59, false}}) {
        SCOPED_TRACE(index);
        const Rgb c = centres[static_cast<std::size_t>(index)];
        EXPECT_GT(green ? c.g : c.b, 200);
        EXPECT_LT(green ? c.b : c.g, 60);
    }
    fs::remove_all(folder);
}

}  // namespace
