#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

class ScreenCaptureTest : public ::testing::Test {
  protected:
    ScreenCaptureTest() {
        capture.reset();
        capture.screenshotNotification().subscribe(
            [this](const std::shared_ptr<Texture>& t) { shots.push_back(t); });
        capture.errorNotification().subscribe(
            [this](const std::string& e) { errors.push_back(e); });
        capture.successNotification().subscribe(
            [this](const std::string& p) { successes.push_back(p); });
        frame = Texture::create(100, 50);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                frame->setPixel(x, y, {x / 99.0f, y / 49.0f, 0, 1});
            }
        }
        frame->apply();
        // One folder per test: ctest runs the cases of this suite side by side.
        folder = std::filesystem::path(ZORVIK_BINARY_DIR) / "test-output" / "screen-capture" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
    }
    ~ScreenCaptureTest() override { capture.reset(); }

    ScreenCapture& capture = ScreenCapture::instance();
    std::shared_ptr<Texture> frame;
    std::vector<std::shared_ptr<Texture>> shots;
    std::vector<std::string> errors;
    std::vector<std::string> successes;
    std::filesystem::path folder;
};

TEST_F(ScreenCaptureTest, ScreenshotIsTakenFromTheFinishedFrame) {
    capture.getScreenshot(10, 20, 30, 15);
    EXPECT_TRUE(shots.empty());  // not before the frame is done
    capture.frameRendered(*frame);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->width(), 30);
    EXPECT_EQ(shots[0]->height(), 15);
    // x from the left, y from the top.
    EXPECT_EQ(shots[0]->getPixel(0, 0), frame->getPixel(10, 20));
    capture.frameRendered(*frame);
    EXPECT_EQ(shots.size(), 1u);  // one request, one screenshot
}

TEST_F(ScreenCaptureTest, RectanglesAreCutToTheScreen) {
    capture.getScreenshot(90, 40, 30, 30);
    capture.frameRendered(*frame);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->width(), 10);
    EXPECT_EQ(shots[0]->height(), 10);

    capture.getScreenshot(200, 0, 10, 10);
    capture.frameRendered(*frame);
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ScreenCaptureTest, AScaledScreenshotIsCutFromTheCamerasDrawnAtThatScale) {
    Scene scene("capture");
    Camera& camera = Object::create("Camera", &scene.root()).addComponent<Camera>();
    camera.backgroundColor = {0, 1, 0, 1};
    // Partly outside: cut to the screen first, then taken from the drawing at twice the size.
    capture.getScreenshot(90, 40, 30, 30, ImageFormat::Jpeg, 2.0f);
    capture.frameRendered(*frame);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->width(), 20);
    EXPECT_EQ(shots[0]->height(), 20);
    EXPECT_EQ(shots[0]->getPixel(3, 3), (Color{0, 1, 0, 1})) << "drawn, not copied from the frame";
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreenCaptureTest, ARectangleWithoutAreaIsAnError) {
    for (const auto& [w, h] :
         {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 5}, std::pair{5, -1}}) {
        capture.getScreenshot(10, 10, w, h, ImageFormat::Png, 2.0f);
        capture.frameRendered(*frame);
    }
    EXPECT_TRUE(shots.empty());
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("has no area"), std::string::npos) << errors[0];
}

TEST_F(ScreenCaptureTest, RenderToFileWritesADecodableImageAndReportsIt) {
    Scene scene("capture");
    Camera& camera = Object::create("Camera", &scene.root()).addComponent<Camera>();
    camera.backgroundColor = {0, 0, 1, 1};
    const auto path = folder / "thumb.png";
    EXPECT_TRUE(capture.renderToFile(64, 32, camera, path));
    ASSERT_EQ(successes, (std::vector<std::string>{path.string()}));
    const DecodeResult image = ImageCodec::decodeFile(path);
    ASSERT_TRUE(image) << image.error;
    EXPECT_EQ(image.texture->width(), 64);
    EXPECT_EQ(image.texture->getPixel(5, 5), (Color{0, 0, 1, 1}));
    EXPECT_FALSE(std::filesystem::exists(folder / "thumb.png.part"));
}

TEST_F(ScreenCaptureTest, FailuresAreReportedAsErrorsNotSuccess) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "file") << "x";
    // A folder path that runs through a file cannot be created.
    EXPECT_FALSE(capture.saveToPictures(*frame, ImageFormat::Jpeg, folder / "file" / "Pictures"));
    EXPECT_TRUE(successes.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Pictures"), std::string::npos);

    const auto saved = capture.saveToPictures(*frame, ImageFormat::Jpeg, folder / "Pictures");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->extension(), ".jpg");
    EXPECT_TRUE(ImageCodec::decodeFile(*saved));
}

TEST_F(ScreenCaptureTest, UnsubscribedHandlersHearNothing) {
    int heard = 0;
    const auto token = capture.screenshotNotification().subscribe([&](const auto&) { ++heard; });
    capture.screenshotNotification().unsubscribe(token);
    capture.getScreenshot(0, 0, 5, 5);
    capture.frameRendered(*frame);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(shots.size(), 1u);
}

}  // namespace
}  // namespace eng::render
