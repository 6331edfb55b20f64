// End-to-end run of the built zorvik program through the editor's photo slots on the bundled
// sample site: photos made by the test are picked, one is dragged and pinched under the crop
// frame, the slots and the preview's photo groups show the crops in turn, a delete moves the
// later photo up, and leaving the editor frees every texture the visit made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace zorvik::e2e
