// The thumbnails of created videos: where they are written and how a library item shows them,
// and the camera snapshot component's subscriptions to the capture service.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/recording/CreateThumbnail.h"
#include "app/recording/ThumbnailFile.h"
#include "app/recording/VideoDetails.h"
#include "engine/core/Object.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/LateFifo.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

// Checks the way from a video's name to its thumbnail on disk and back into an image, and when the
// snapshot component stores a screenshot. The fixture points the process-wide
// Const::appDataStorePath at a folder of its own, so the paths ThumbnailFile builds land there,
// and puts the old value back afterwards. Files are written directly or through
// ThumbnailFile::write, then read through ThumbnailFile::read, VideoDetails or the decoder. The
// two component tests talk to the single ScreenCapture instance, which is reset on both sides of a
// test because its subscription lists are shared state.
class ThumbnailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Ids come round again, so a leftover folder of the same name is removed before use.
        folder_ = fs::temp_directory_path() / ("zorvik-thumbnails-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        // VideoThumbnail must exist beforehand: the tests open streams inside it, and an ofstream
        // creates no directories.
        fs::create_directories(folder_ / "VideoThumbnail");
        saved_ = Const::appDataStorePath;
        Const::appDataStorePath = folder_.string();
        eng::render::ScreenCapture::instance().reset();
    }
    void TearDown() override {
        Const::appDataStorePath = saved_;
        fs::remove_all(folder_);
        eng::render::ScreenCapture::instance().reset();
    }

    fs::path folder_;
    std::string saved_;
    eng::testing::FrameDriver driver_;
};

TEST_F(ThumbnailTest, TheNameIsTheVideosWithJpgForEveryMp4) {
    EXPECT_EQ(ThumbnailFile::pathFor("Zorvik_2021_03_05_18_07_09_042.mp4"),
              folder_.string() + "/VideoThumbnail/Zorvik_2021_03_05_18_07_09_042.jpg");
    // The video's folder is dropped and both ".mp4" parts are replaced, so a.mp4.mp4 gives
    // a.jpg.jpg and not a.mp4.jpg.
    EXPECT_EQ(ThumbnailFile::pathForVideo("/videos/Zorvik - Quenlo Video/a.mp4.mp4"),
              folder_.string() + "/VideoThumbnail/a.jpg.jpg");
}

TEST_F(ThumbnailTest, AWrittenThumbnailIsAJpegOfThePhotoAtFullSizeReplacingTheOldOne) {
    const std::string path = ThumbnailFile::pathFor("v.mp4");
    // The temporary stream closes at the end of this statement, so the old bytes are on disk
    // before write has to replace them.
    std::ofstream(path) << "old";
    auto photo = eng::render::Texture::create(48, 64);
    photo->fill(eng::Color{0.0f, 0.0f, 1.0f, 1.0f});
    ASSERT_TRUE(ThumbnailFile::write(*photo, path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    eng::render::ImageFormat format{};
    // The format is judged by the bytes, since the .jpg name alone would prove nothing about what
    // was written.
    ASSERT_TRUE(eng::render::ImageCodec::sniff(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, format));
    EXPECT_EQ(format, eng::render::ImageFormat::Jpeg);
    const auto decoded = eng::render::ImageCodec::decodeFile(path);
    ASSERT_TRUE(decoded.texture);
    EXPECT_EQ(decoded.texture->width(), 48);
    EXPECT_EQ(decoded.texture->height(), 64);
    // Nothing of the temporary name is left beside it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder_ / "VideoThumbnail"), fs::directory_iterator()),
        1);
}

TEST_F(ThumbnailTest, OnlyADecodableFileReplacesTheItemsImage) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        bool replaced;
    };
    auto good = eng::render::Texture::create(8, 8);
    good->fill(eng::Color{0.0f, 1.0f, 0.0f, 1.0f});
    const auto jpeg = eng::render::ImageCodec::encodeJpeg(*good);
    const std::string jpegBytes(jpeg.begin(), jpeg.end());
    // An empty string still makes a file, one of zero bytes; only nullptr leaves the file out.
    // Garbage and empty files must therefore be turned down by their content.
    const Case cases[] = {
        {"missing.jpg", nullptr, false},
        {"garbage.jpg", "this is not a picture", false},
        {"empty.jpg", "", false},
        {"good.jpg", jpegBytes.c_str(), true},
    };
    for (const Case& c : cases) {
        const fs::path path = folder_ / "VideoThumbnail" / c.name;
        if (c.content != nullptr) {
            // A JPEG holds zero bytes, and a string built from a plain char pointer stops at the
            // first of them. The good file is therefore written from jpegBytes, which knows its
            // length; its content pointer only says that there is a file.
            std::ofstream(path, std::ios::binary)
                << (std::string(c.name) == "good.jpg" ? jpegBytes : std::string(c.content));
        }
        eng::Object& item = eng::Object::create(c.name);
        auto& image = item.addComponent<eng::ui::Image>();
        auto placeholder = eng::render::Texture::create(2, 2);
        image.setTexture(placeholder);
        const std::vector<std::uint8_t> bytes = ThumbnailFile::read(path.string(), image);
        // Compares which texture object the image holds, not its pixels: a failed read must leave
        // the very placeholder in place.
        EXPECT_EQ(image.texture() != placeholder, c.replaced) << c.name;
        if (c.replaced) {
            EXPECT_EQ(image.texture()->width(), 8) << c.name;
            EXPECT_EQ(bytes.size(), jpeg.size()) << "the item keeps the file's bytes";
        }
    }
}

// The library's reader: a FIFO or a device where a thumbnail should be neither hangs the library
// nor fills memory; the item keeps its image.
TEST_F(ThumbnailTest, AThumbnailThatIsNoRegularFileIsPassedOverAtOnce) {
    const fs::path folder = folder_ / "VideoThumbnail";
    const eng::testing::LateFifo fifo(folder / "fifo.jpg");
    ASSERT_TRUE(fifo.made());
    // The name is a link, so the reader has to judge what it leads to. Reading /dev/zero meets no
    // end, and a blocking open of a FIFO waits for a writer.
    fs::create_symlink("/dev/zero", folder / "zero.jpg");
    for (const char* name : {"fifo.jpg", "zero.jpg"}) {
        SCOPED_TRACE(name);
        eng::Object& item = eng::Object::create(name);
        auto& image = item.addComponent<eng::ui::Image>();
        auto placeholder = eng::render::Texture::create(2, 2);
        image.setTexture(placeholder);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(ThumbnailFile::read((folder / name).string(), image).empty());
        // An empty result alone would not show that the reader came back promptly, so the call is
        // timed as well; two seconds leaves room for a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(image.texture(), placeholder);
    }
}

// A library item finds its thumbnail by the same name the recorder wrote it under, also for a
// name with ".mp4" inside it.
TEST_F(ThumbnailTest, ALibraryItemReadsTheThumbnailTheRecorderWrote) {
    auto photo = eng::render::Texture::create(12, 20);
    photo->fill(eng::Color{1.0f, 0.0f, 0.0f, 1.0f});
    for (const char* video : {"Zorvik_2027_01_03_14_17_24_530.mp4", "clip.mp4.mp4"}) {
        SCOPED_TRACE(video);
        ASSERT_TRUE(ThumbnailFile::write(*photo, ThumbnailFile::pathFor(video)));
        eng::Object& item = eng::Object::create(video);
        auto& image = item.addComponent<eng::ui::Image>();
        auto& details = item.addComponent<VideoDetails>();
        details.videoThumbnail = &image;
        // No video exists at this path, so the thumbnail has to be found from the name alone. The
        // image is assigned first, and the texture is checked with no frame in between: setData
        // must have loaded it by the time it returns.
        details.setData((folder_ / "videos" / video).string(), {});
        ASSERT_NE(image.texture(), nullptr);
        EXPECT_EQ(image.texture()->width(), 12);
        // The middle of the 12 x 20 picture; the tolerance is there because JPEG does not keep
        // colours exactly.
        EXPECT_NEAR(image.texture()->getPixel(6, 10).r, 1.0f, 0.05f);
        EXPECT_FALSE(details.data.empty());
    }
}

TEST_F(ThumbnailTest, EnablingAndDisablingLeavesOneSubscriptionOfEachHandlerWhileEnabled) {
    auto& capture = eng::render::ScreenCapture::instance();
    eng::Object& holder = eng::Object::create("snapshot");
    holder.addComponent<CreateThumbnail>();
    driver_.frame();
    for (int i = 0; i < 3; ++i) {
        holder.setActive(false);
        // The component was enabled once before the loop, so a handler that is not taken off shows
        // here as 1 in the first round. One added twice shows as 2 after the next enabling.
        EXPECT_EQ(capture.screenshotNotification().size(), 0u);
        EXPECT_EQ(capture.errorNotification().size(), 0u);
        EXPECT_EQ(capture.successNotification().size(), 0u);
        holder.setActive(true);
        EXPECT_EQ(capture.screenshotNotification().size(), 1u);
        EXPECT_EQ(capture.errorNotification().size(), 1u);
        EXPECT_EQ(capture.successNotification().size(), 1u);
    }
}

TEST_F(ThumbnailTest, AScreenshotIsWrittenOnlyWhenTheComponentAskedForOne) {
    eng::Object& holder = eng::Object::create("snapshot");
    auto& snapshot = holder.addComponent<CreateThumbnail>();
    driver_.frame();
    auto shot = eng::render::Texture::create(20, 10);
    shot->fill(eng::Color{1.0f, 1.0f, 0.0f, 1.0f});
    // Someone else's screenshot (the crop capture) is not ours to store.
    eng::render::ScreenCapture::instance().screenshotNotification().raise(shot);
    // thumbnailPath is still unset here, and that is what marks the screenshot as not asked for.
    EXPECT_TRUE(fs::is_empty(folder_ / "VideoThumbnail"));
    snapshot.thumbnailPath = (folder_ / "VideoThumbnail" / "still.jpg").string();
    eng::render::ScreenCapture::instance().screenshotNotification().raise(shot);
    // The path is read back from the component after the write, so storing a screenshot must leave
    // it set.
    const auto decoded = eng::render::ImageCodec::decodeFile(*snapshot.thumbnailPath);
    ASSERT_TRUE(decoded.texture);
    EXPECT_EQ(decoded.texture->width(), 20);
}

}  // namespace
}  // namespace zorvik
