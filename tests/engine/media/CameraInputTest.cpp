// What the cameras show reaches the recording at the recorder's size, one video frame per frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Object.h"
#include "engine/media/CameraInput.h"
#include "engine/media/FrameClock.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/Camera.h"
#include "tests/engine/media/DecodedMp4.h"
#include "tests/support/FrameDriver.h"

namespace {
namespace fs = std::filesystem;
using eng::media::MediaEvents;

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
    media_test::pollUntil([&] { return !finished.empty(); });
    MediaEvents::shutdown();
    ASSERT_FALSE(finished.empty());

    const media_test::DecodedVideo video = media_test::decodeVideo(finished);
    EXPECT_EQ(video.width, 360);
    EXPECT_EQ(video.height, 640);
    const auto& centres = video.centres;
    ASSERT_EQ(centres.size(), 60u);
    for (const auto& [index, green] : {std::pair{0, true}, {29, true}, {30, false}, {59, false}}) {
        SCOPED_TRACE(index);
        const media_test::Rgb c = centres[static_cast<std::size_t>(index)];
        EXPECT_GT(green ? c.g : c.b, 200);
        EXPECT_LT(green ? c.b : c.g, 60);
    }
    fs::remove_all(folder);
}

}  // namespace
