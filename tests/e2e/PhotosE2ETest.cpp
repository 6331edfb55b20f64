// End-to-end run of the built zorvik program through the editor's photo slots on the bundled
// sample site: photos made by the test are picked, one is dragged and pinched under the crop
// frame, the slots and the preview's photo groups show the crops in turn, a delete moves the
// later photo up, and leaving the editor frees every texture the visit made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZorvikE2ETest.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTile = "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton";

class PhotosE2E : public ZorvikE2ETest {
  protected:
    int runScript(const std::string& name, const std::string& text) {
        const fs::path script = write(name + ".script", text);
        return runZorvik({"--headless", "--script", script.string()}, name + ".log",
                         {{"ZORVIK_SERVER_URL", ""}});
    }
    // A solid 600 x 800 photo with a white square marker in its middle.
    std::string photo(const std::string& name, eng::Color colour) const {
        auto texture = eng::render::Texture::create(600, 800);
        texture->fill(colour);
        for (int y = 370; y < 430; ++y) {
            for (int x = 270; x < 330; ++x) {
                texture->setPixel(x, y, eng::Color::white());
            }
        }
        texture->apply();
        const fs::path file = dir / (name + ".png");
        const auto bytes = eng::render::ImageCodec::encodePng(*texture);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
};

// A grey photo exactly the crop frame's shape, so that it opens filling the frame, with two
// square markers 60 pixels wide whose top rows are greenRow and blueRow (of the frame's 960).
std::string markerPhoto(const fs::path& file, int greenRow, int blueRow) {
    auto texture = eng::render::Texture::create(540, 960);
    texture->fill({0.5f, 0.5f, 0.5f});
    const auto square = [&](int top, eng::Color colour) {
        for (int y = top; y < top + 60; ++y) {
            for (int x = 240; x < 300; ++x) {
                texture->setPixel(x, y, colour);
            }
        }
    };
    square(greenRow, {0.0f, 1.0f, 0.0f});
    square(blueRow, {0.0f, 0.0f, 1.0f});
    texture->apply();
    const auto bytes = eng::render::ImageCodec::encodePng(*texture);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

struct MarkerPixels {
    int green = 0;
    int blue = 0;
};

MarkerPixels markersIn(const eng::render::Texture& frame) {
    MarkerPixels found;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const Rgb p = pixel(frame, x, y);
            found.green += p.g > 170 && p.r < 110 && p.b < 110 ? 1 : 0;
            found.blue += p.b > 150 && p.r < 80 && p.g < 80 ? 1 : 0;
        }
    }
    return found;
}

// Picks file for the slot tapped and confirms the crop as it opens.
std::string fillSlot(const std::string& file, int tapped, const std::string& framing = "") {
    return "pick " + file + "\ntap //" + std::to_string(tapped) +
           "\nwait-until //cropScreen shown 10\n" + framing +
           "tap //cropDone\nwait-until //cropScreen hidden 5\n";
}

std::string openTemplate() {
    return std::string("tap \"") + kTile + R"("
wait-until //videoEditingScreen shown 20
wait-until //loadingScreen gone 20
tap //photosTab
wait 2
)";
}

std::string leaveEditor() {
    return R"(key back
dialog Yes
wait-until //mainScreen shown 5
wait-until //0 gone 1
wait-idle 2
)";
}

TEST_F(PhotosE2E, PhotosArePickedCroppedShownInTurnDeletedAndFreedOnLeaving) {
    const std::string red = photo("red", {0.9f, 0.1f, 0.1f});
    const std::string green = photo("green", {0.1f, 0.8f, 0.2f});
    const std::string blue = photo("blue", {0.1f, 0.2f, 0.9f});
    // The crop frame is 540 x 960 of the 720 x 1280 design, whatever the window.
    const std::string script = std::string(R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until ")") + kTile + R"(" shown 10
tap ")" + kTile + R"("
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait 2
)" + openTemplate() + fillSlot(red, 0) +
                               leaveEditor() + "mark-textures\n" + openTemplate() +
                               fillSlot(red, 0, "drag //cropView -60 0\npinch //cropView 1.5\n") +
                               fillSlot(green, 5) + fillSlot(blue, 4) +
                               R"(expect-image //0/selectedPhoto 540 960 #E61A1A
expect-image //1/selectedPhoto 540 960 #1ACC33
expect-image //2/selectedPhoto 540 960 #1A33E6
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask0/photo0 540 960 #E61A1A
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask1/photo1 540 960 #1ACC33
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask2/photo2 540 960 #1A33E6
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask3/photo3 540 960 #E61A1A
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask4/photo4 540 960 #1ACC33
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask5/photo5 540 960 #1A33E6
wait-until //0/deletePhotoBtn shown 1
wait-until //3/deletePhotoBtn hidden 1
tap //1/deletePhotoBtn
expect-image //1/selectedPhoto 540 960 #1A33E6
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask1/photo1 540 960 #1A33E6
expect-image /Canvas/videoEditingScreen/Preview/transitionLayer/photoMask2/photo2 540 960 #E61A1A
wait-until //2/deletePhotoBtn hidden 1
screenshot )" + (dir / "editor.png").string() +
                               "\n" + leaveEditor() + "expect-textures-marked\nquit\n";
    ASSERT_EQ(runScript("photos", script), 0) << log;
    const fs::path crops = dir / "data" / "app_cacheFile" / ".Lyrical" / ".CropImage";
    ASSERT_TRUE(fs::exists(crops)) << log;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(crops)) {
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 1);
}

// Golden Hour's photo places are 528 x 634 windows in a frame of 600 x 800, filled with the middle
// of the photo: of a 540 x 960 crop they show the full width and the middle 648 rows, 156 to 804.
// The crop screen draws that band, and what is framed inside it is what the video shows.
TEST_F(PhotosE2E, TheCropGuideShowsWhatTheVideoShows) {
    constexpr int kFrameTop = 160;  // the crop frame's top row on the 720 x 1280 screen
    constexpr int kBandTop = 156;
    constexpr int kBandBottom = 804;
    // Green inside the band near its top edge, blue in the strip above it that no place shows.
    // The green keeps 40 rows from the edge: the photos' zoom on each beat takes a few rows off
    // the places' edges for a moment.
    const std::string photo = markerPhoto(dir / "markers.png", kBandTop + 40, 40);
    const fs::path cropShot = dir / "crop-guide.png";
    const std::string script = std::string(R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until ")") + kTile + R"(" shown 10
tap ")" + kTile + R"("
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait 2
)" + openTemplate() + "pick " + photo +
                               "\ntap //0\nwait-until //cropScreen shown 10\nwait 2\nscreenshot " +
                               cropShot.string() + R"(
expect-text //cropScreen/Hint "inside the line"
tap //cropDone
wait-until //cropScreen hidden 5
wait 2
tap //saveBtn
wait-until //videoRendering shown 10
wait-until //createdVideoPreviewScreen shown 120
quit
)";
    ASSERT_EQ(runScript("guide", script), 0) << log;

    fs::create_directories(fs::path(ZORVIK_BINARY_DIR) / "screenshots");
    fs::copy_file(cropShot, fs::path(ZORVIK_BINARY_DIR) / "screenshots" / "crop-guide.png",
                  fs::copy_options::overwrite_existing);
    const auto crop = load(cropShot);
    ASSERT_TRUE(crop);
    // The guide's line crosses the frame at the band's edges; above the band the photo is shaded.
    for (const int row : {kFrameTop + kBandTop, kFrameTop + kBandBottom}) {
        const Rgb line = pixel(*crop, 200, row);
        EXPECT_GT(line.r, 200) << "no guide line at row " << row;
        EXPECT_GT(line.g, 170) << "no guide line at row " << row;
        EXPECT_LT(line.b, 150) << "no guide line at row " << row;
    }
    EXPECT_LT(pixel(*crop, 200, kFrameTop + 100).g, pixel(*crop, 200, kFrameTop + 400).g - 40)
        << "the strip that no place shows is not shaded";

    const fs::path videos = dir / "videos" / "Zorvik - Quenlo Video";
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(videos)) {
        if (entry.path().extension() == ".mp4") {
            made.push_back(entry.path());
        }
    }
    ASSERT_EQ(made.size(), 1u) << log;
    const fs::path frames = dir / "frames";
    fs::create_directories(frames);
    ASSERT_EQ(ChildProcess::run({"/usr/bin/ffmpeg", "-v", "error", "-i", made.front().string(),
                                 "-vf", "fps=2", (frames / "f%03d.png").string()},
                                {}, dir / "ffmpeg.log"),
              0)
        << readFile(dir / "ffmpeg.log");
    int framesWithGreen = 0;
    int mostBlue = 0;
    for (const auto& entry : fs::directory_iterator(frames)) {
        const auto frame = load(entry.path());
        ASSERT_TRUE(frame);
        const MarkerPixels markers = markersIn(*frame);
        framesWithGreen += markers.green > 1500 ? 1 : 0;  // most of a 60 x 60 square
        mostBlue = std::max(mostBlue, markers.blue);
    }
    EXPECT_GT(framesWithGreen, 3) << "the marker framed inside the guide is not in the video";
    EXPECT_LT(mostBlue, 100) << "a marker outside the guide reached the video";
}

}  // namespace
}  // namespace zorvik::e2e
