// The editor's photo slots in the real main scene: photos picked from the gallery open in the
// crop screen, are panned and pinched under the crop frame, captured into a PNG and put into the
// first empty slot; the preview's photo groups show the photos in turn; deleting moves the later
// photos up; leaving the editor frees every picture it made.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue/ThemeBundleData.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/PanZoom.h"
#include "app/editor/PhotoSelectioButton.h"
#include "app/editor/SR_RenderCamera.h"
#include "engine/core/Log.h"
#include "engine/host/FrameRenderer.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/ScrollRect.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/support/ClaimedSizeJpeg.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;
using eng::Color;
using eng::render::Texture;

enum class Hue { Red, Green, Blue, Yellow, Cyan, None };

const char* hueName(Hue hue) {
    static const char* names[] = {"red", "green", "blue", "yellow", "cyan", "none"};
    return names[static_cast<int>(hue)];
}

Color colourOf(Hue hue) {
    switch (hue) {
        case Hue::Red:
            return {0.9f, 0.1f, 0.1f};
        case Hue::Green:
            return {0.1f, 0.8f, 0.2f};
        case Hue::Blue:
            return {0.1f, 0.2f, 0.9f};
        case Hue::Yellow:
            return {0.9f, 0.85f, 0.1f};
        case Hue::Cyan:
            return {0.1f, 0.85f, 0.85f};
        case Hue::None:
            break;
    }
    return Color::clear();
}

// The hue a pixel is closest to (None for a transparent or missing picture).
Hue hueOf(const std::shared_ptr<Texture>& texture, float u = 0.25f, float v = 0.75f) {
    if (!texture || texture->isDestroyed()) {
        return Hue::None;
    }
    const Color c = texture->getPixel(static_cast<int>(u * texture->width()),
                                      static_cast<int>(v * texture->height()));
    Hue best = Hue::None;
    float bestDistance = 0.2f;
    for (Hue h : {Hue::Red, Hue::Green, Hue::Blue, Hue::Yellow, Hue::Cyan}) {
        const Color k = colourOf(h);
        const float d = std::abs(c.r - k.r) + std::abs(c.g - k.g) + std::abs(c.b - k.b);
        if (d < bestDistance) {
            best = h;
            bestDistance = d;
        }
    }
    return best;
}

std::string huesText(const std::vector<Hue>& hues) {
    std::string out;
    for (Hue h : hues) {
        out += std::string(out.empty() ? "" : ",") + hueName(h);
    }
    return out;
}

class PhotoSlots : public EditorTest {
  public:
    void SetUp() override {
        EditorTest::SetUp();
        SR_RenderCamera::clock = [] { return std::chrono::system_clock::now(); };
    }
    void TearDown() override {
        eng::render::Screen::reset();
        SR_RenderCamera::clock = [] { return std::chrono::system_clock::now(); };
    }

    bool openEditor() {
        writeTemplate("t", toneWav(30.0), lyricsFile({{"line", 20.0}}));
        writeTheme("t_theme", {});
        return open("t", "t_theme");
    }

    // A solid photo of 300 x 400 with a white square marker in its middle.
    std::string photo(Hue hue) {
        const std::string path = (env_.scratch() / (std::string(hueName(hue)) + ".png")).string();
        auto texture = Texture::create(300, 400);
        texture->fill(colourOf(hue));
        for (int y = 180; y < 220; ++y) {
            for (int x = 130; x < 170; ++x) {
                texture->setPixel(x, y, Color::white());
            }
        }
        texture->apply();
        const auto bytes = eng::render::ImageCodec::encodePng(*texture);
        writeFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    // A frame drawn the way the host draws it, screenshots served at its end.
    void renderedFrame() {
        driver().frame([this] {
            const int w = eng::render::Screen::width();
            const int h = eng::render::Screen::height();
            if (!frame_ || frame_->width() != w || frame_->height() != h) {
                frame_ = Texture::create(w, h);
            }
            eng::host::FrameRenderer::render(*frame_);
            eng::render::ScreenCapture::instance().frameRendered(*frame_);
        });
        eng::ui::Input::beginFrame();
    }
    bool runRenderedUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 600 && !condition(); ++i) {
            renderedFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    eng::platform::QueuedGalleryPicker& gallery() {
        return dynamic_cast<eng::platform::QueuedGalleryPicker&>(
            eng::platform::Services::galleryPicker());
    }
    eng::Object& slot(int k) { return *controller().photoSelectionSetRaw.at(k); }
    PhotoSelectioButton& slotButton(int k) { return *slot(k).getComponent<PhotoSelectioButton>(); }
    eng::Object& cropScreen() { return *controller().cropScreen; }
    eng::Object& cropObject(const std::string& path) { return *cropScreen().find(path); }
    bool cropShown() { return cropScreen().activeSelf(); }

    // Taps slot k with file queued in the gallery and runs until the crop screen shows it.
    bool pick(int k, const std::string& file) {
        gallery().enqueue(file);
        slotButton(k).photoSelectFromGallery();
        return runRenderedUntil([this] { return cropShown(); });
    }
    // The crop screen's done control, then frames until the crop is in its slot.
    bool confirm() {
        cropObject("topBar/cropDone").getComponent<eng::ui::Button>()->onClick.invoke();
        return runRenderedUntil([this] { return !cropShown(); });
    }
    bool fill(int k, Hue hue) { return pick(k, photo(hue)) && confirm(); }

    std::vector<Hue> slotHues() {
        std::vector<Hue> hues;
        for (int k = 0; k < 6; ++k) {
            const eng::ui::Image& image = *slotButton(k).selectedPhoto;
            hues.push_back(image.color.a > 0.5f ? hueOf(image.texture()) : Hue::None);
        }
        return hues;
    }
    std::vector<Hue> groupHues() {
        std::vector<Hue> hues;
        for (const selectedImages& group : controller().selectImgsList) {
            hues.push_back(hueOf(group.selectedImgs.front()->texture()));
        }
        return hues;
    }
    eng::ui::Image& cropPhoto() { return *controller().imageToZoom; }
    std::vector<fs::path> cropFiles() {
        std::vector<fs::path> files;
        if (fs::exists(SR_RenderCamera::cropFolder())) {
            for (const auto& entry : fs::directory_iterator(SR_RenderCamera::cropFolder())) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    // Two fingers spread from 200 px apart to 200 x factor around the crop frame's centre.
    void pinch(float factor, bool lift = true) {
        const eng::Vector2 centre = eng::render::Screen::size() * 0.5f;
        auto fingers = [&](float half) {
            eng::ui::Input::pointerMove(0, centre - eng::Vector2{half, 0.0f});
            eng::ui::Input::pointerMove(1, centre + eng::Vector2{half, 0.0f});
        };
        eng::ui::Input::pointerDown(0, centre - eng::Vector2{100.0f, 0.0f});
        eng::ui::Input::pointerDown(1, centre + eng::Vector2{100.0f, 0.0f});
        renderedFrame();
        for (int i = 1; i <= 5; ++i) {
            fingers(100.0f + (100.0f * factor - 100.0f) * static_cast<float>(i) / 5.0f);
            renderedFrame();
        }
        if (lift) {
            const float half = 100.0f * factor;
            eng::ui::Input::pointerUp(0, centre - eng::Vector2{half, 0.0f});
            eng::ui::Input::pointerUp(1, centre + eng::Vector2{half, 0.0f});
            renderedFrame();
        }
    }

  private:
    std::shared_ptr<Texture> frame_;
};

struct FillCase {
    const char* name;
    // (slot tapped, photo's hue), in order.
    std::vector<std::pair<int, Hue>> taps;
    std::vector<Hue> slots;
    std::vector<Hue> groups;
};

class PhotoSlotFilling : public PhotoSlots, public ::testing::WithParamInterface<FillCase> {};

TEST_P(PhotoSlotFilling, PhotosFillTheFirstSlotsInOrderAndTheGroupsShowThemInTurn) {
    ASSERT_TRUE(openEditor());
    const FillCase& c = GetParam();
    for (const auto& [tapped, hue] : c.taps) {
        ASSERT_TRUE(fill(tapped, hue)) << "tap on slot " << tapped;
    }
    EXPECT_EQ(huesText(slotHues()), huesText(c.slots));
    EXPECT_EQ(huesText(groupHues()), huesText(c.groups));
    // The filled slots show their delete control and no "+"; the empty ones the reverse.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(slotButton(k).deletePhotoBtn->activeSelf(), c.slots[k] != Hue::None) << k;
    }
    EXPECT_EQ(controller().seletecPhotoImage.size(),
              static_cast<std::size_t>(std::count_if(c.slots.begin(), c.slots.end(),
                                                     [](Hue h) { return h != Hue::None; })));
}

using enum Hue;
INSTANTIATE_TEST_SUITE_P(Cases, PhotoSlotFilling,
                         ::testing::Values(FillCase{"OnePhotoIsInEveryGroup",
                                                    {{0, Red}},
                                                    {Red, None, None, None, None, None},
                                                    {Red, Red, Red, Red, Red, Red}},
                                           FillCase{"ATapOnAnEmptySlotFillsTheFirstEmptyOne",
                                                    {{0, Red}, {1, Green}, {5, Blue}},
                                                    {Red, Green, Blue, None, None, None},
                                                    {Red, Green, Blue, Red, Green, Blue}},
                                           FillCase{"FourPhotosRunThroughSixGroups",
                                                    {{0, Red}, {1, Green}, {2, Blue}, {3, Yellow}},
                                                    {Red, Green, Blue, Yellow, None, None},
                                                    {Red, Green, Blue, Yellow, Red, Green}},
                                           FillCase{"RefillingTheMiddleSlotKeepsTheOrder",
                                                    {{0, Red}, {1, Green}, {2, Blue}, {1, Yellow}},
                                                    {Red, Yellow, Blue, None, None, None},
                                                    {Red, Yellow, Blue, Red, Yellow, Blue}}),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return info.param.name;
                         });

TEST_F(PhotoSlots, TheGalleryIsAskedForAnyImageAtFullSizeAndThePreviewStops) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Red)));
    EXPECT_EQ(gallery().lastRequest().title, "Select a photo");
    EXPECT_EQ(gallery().lastRequest().mimeFilter, "image/*");
    EXPECT_EQ(gallery().lastRequest().maxSize, -1);
    EXPECT_TRUE(controller().playBtn->activeSelf()) << "picking stops the preview";
    // The photo is as tall as the crop frame and keeps its shape.
    const eng::Vector2 frame = controller().refrenceImg->rectTransform().size();
    EXPECT_FLOAT_EQ(controller().height, frame.y);
    EXPECT_NEAR(cropPhoto().rectTransform().size().y, frame.y, 0.01f);
    EXPECT_NEAR(cropPhoto().rectTransform().size().x, frame.y * 300.0f / 400.0f, 0.01f);
    ASSERT_TRUE(confirm());
    EXPECT_TRUE(playing()) << "the preview plays again once the crop is confirmed";
}

TEST_F(PhotoSlots, RefillingASlotFreesItsOldPhotoAtOnce) {
    ASSERT_TRUE(openEditor());
    for (Hue h : {Red, Green, Blue}) {
        ASSERT_TRUE(fill(static_cast<int>(controller().seletecPhotoImage.size()), h));
    }
    const std::shared_ptr<Texture> old = slotButton(1).selectedPhoto->texture();
    ASSERT_TRUE(fill(1, Yellow));
    EXPECT_TRUE(old->isDestroyed());
}

TEST_F(PhotoSlots, TheTemplateThumbnailStandsInEveryGroupUntilTheFirstPhoto) {
    auto thumbnail = Texture::create(64, 64);
    thumbnail->fill(colourOf(Cyan));
    const auto bytes = eng::render::ImageCodec::encodeJpeg(*thumbnail, 95);
    writeFile(root() + "/00TestData/t.jpg", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(runRenderedUntil([this] { return groupHues().front() == Cyan; }));
    EXPECT_EQ(huesText(groupHues()), huesText({Cyan, Cyan, Cyan, Cyan, Cyan, Cyan}));
    const std::shared_ptr<Texture> shown =
        controller().selectImgsList[0].selectedImgs[0]->texture();
    ASSERT_TRUE(fill(0, Green));
    EXPECT_EQ(huesText(groupHues()), huesText({Green, Green, Green, Green, Green, Green}));
    EXPECT_EQ(huesText(slotHues()), huesText({Green, None, None, None, None, None}))
        << "the thumbnail never counts as a photo";
    EXPECT_EQ(shown.use_count(), 1) << "no group holds the thumbnail any more";
}

TEST_F(PhotoSlots, DeletingMovesLaterPhotosUpAndTheLastPhotoStays) {
    ASSERT_TRUE(openEditor());
    for (Hue h : {Red, Green, Blue}) {
        ASSERT_TRUE(fill(static_cast<int>(controller().seletecPhotoImage.size()), h));
    }
    const std::shared_ptr<Texture> middle = slotButton(1).selectedPhoto->texture();
    slotButton(1).deleteSelectedPhotoBtn();
    EXPECT_TRUE(middle->isDestroyed());
    EXPECT_EQ(huesText(slotHues()), huesText({Red, Blue, None, None, None, None}));
    EXPECT_EQ(huesText(groupHues()), huesText({Red, Blue, Red, Blue, Red, Blue}));
    EXPECT_FALSE(slotButton(2).deletePhotoBtn->activeSelf());
    for (std::size_t k = 0; k < controller().seletecPhotoImage.size(); ++k) {
        EXPECT_EQ(controller().seletecPhotoImage[k].get(), slotButton(k).selectedPhoto.get())
            << "entry " << k << " is slot " << k << "'s own image";
    }

    slotButton(0).deleteSelectedPhotoBtn();
    std::vector<std::string> lines;
    const auto previous =
        eng::Log::setSink([&](const eng::Log::Line& line) { lines.push_back(line.text); });
    slotButton(0).deleteSelectedPhotoBtn();
    eng::Log::setSink(previous);
    EXPECT_EQ(huesText(slotHues()), huesText({Blue, None, None, None, None, None}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Select Atleast one Image"), lines.end());
    EXPECT_EQ(huesText(groupHues()), huesText({Blue, Blue, Blue, Blue, Blue, Blue}));
}

struct PinchCase {
    const char* name;
    float factor;
    float whilePinching;
    float afterLift;
};

class CropPinch : public PhotoSlots, public ::testing::WithParamInterface<PinchCase> {};

TEST_P(CropPinch, ScalesWithTheFingersAndSnapsBackBelowOneOnlyOnLift) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Red)));
    const PinchCase& c = GetParam();
    pinch(c.factor, false);
    EXPECT_NEAR(cropPhoto().rectTransform().localScale().x, c.whilePinching, 0.01f);
    auto* scroll = cropObject("cropView").getComponent<eng::ui::ScrollRect>();
    EXPECT_FALSE(scroll->enabled()) << "the photo does not pan while it is pinched";
    const eng::Vector2 centre = eng::render::Screen::size() * 0.5f;
    eng::ui::Input::pointerUp(0, centre);
    eng::ui::Input::pointerUp(1, centre);
    renderedFrame();
    EXPECT_NEAR(cropPhoto().rectTransform().localScale().x, c.afterLift, 0.01f);
    EXPECT_TRUE(scroll->enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, CropPinch,
                         ::testing::Values(PinchCase{"Shrunk", 0.5f, 0.5f, 1.0f},
                                           PinchCase{"ZoomedFarIn", 6.0f, 6.0f, 6.0f},
                                           PinchCase{"Unchanged", 1.0f, 1.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<PinchCase>& info) {
                             return info.param.name;
                         });

TEST_F(PhotoSlots, TheNextPhotoOpensAtTheZoomThePreviousCropEndedWith) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Red)));
    pinch(2.0f);
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(pick(1, photo(Green)));
    EXPECT_NEAR(cropPhoto().rectTransform().localScale().x, 2.0f, 0.01f);
}

TEST_F(PhotoSlots, TheCropIsExactlyTheFrameDrawnAtReferenceResolutionWithoutDecorations) {
    // A small window: the crop still comes out at the design's 540 x 960 of the frame.
    eng::render::Screen::setSize(360, 640);
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Green)));
    // Every decoration of the frame turns red; none of it may reach the photo.
    for (const char* name : {"gridV0", "gridV1", "gridH0", "gridH1", "borderTop", "cornerTopLeftH",
                             "cornerBottomRightV"}) {
        cropObject(std::string("cropAreaMask/") + name).getComponent<eng::ui::Image>()->color = {
            1, 0, 0, 1};
    }
    ASSERT_TRUE(confirm());
    const std::vector<fs::path> files = cropFiles();
    ASSERT_EQ(files.size(), 1u);
    const eng::render::DecodeResult stored = eng::render::ImageCodec::decodeFile(files.front());
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(stored.texture->width(), 540);
    EXPECT_EQ(stored.texture->height(), 960);
    int red = 0;
    for (int y = 0; y < stored.texture->height(); ++y) {
        for (int x = 0; x < stored.texture->width(); ++x) {
            const Color p = stored.texture->getPixel(x, y);
            red += p.r > 0.6f && p.g < 0.3f && p.b < 0.3f ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 0);
    // The marker in the photo's middle sits in the crop's middle.
    EXPECT_GT(stored.texture->getPixel(270, 480).g, 0.9f);
    EXPECT_GT(stored.texture->getPixel(270, 480).r, 0.9f);
    // The slot shows the file, not the captured image.
    EXPECT_EQ(slotButton(0).selectedPhoto->texture()->width(), 540);
    EXPECT_FALSE(fs::exists(files.front().string() + ".part"));
    // The frame's mask is back the next time the crop screen opens.
    ASSERT_TRUE(pick(1, photo(Red)));
    EXPECT_TRUE(cropObject("cropAreaMask").activeSelf());
}

TEST_F(PhotoSlots, ADraggedPhotoIsCapturedWhereItWasDragged) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Blue)));
    eng::RectTransform& photoRect = cropPhoto().rectTransform();
    // Photo 720 wide over a 540 frame: moved 90 to the right, its left edge meets the frame's.
    photoRect.setAnchoredPosition(photoRect.anchoredPosition() + eng::Vector2{90.0f, 0.0f});
    cropObject("cropView").getComponent<eng::ui::ScrollRect>()->stopMovement();
    ASSERT_TRUE(confirm());
    const std::shared_ptr<Texture> crop = slotButton(0).selectedPhoto->texture();
    // The marker (the middle 40 of 300 photo pixels, 96 frame units wide) now sits 90 to the right.
    EXPECT_GT(crop->getPixel(270 + 90, 480).r, 0.9f);
    EXPECT_LT(crop->getPixel(270 - 60, 480).r, 0.3f);
}

// The plain wheel pans the photo under the crop frame: up and down a tall one, sideways a wide one
// that has no room to move up and down.
TEST_F(PhotoSlots, TheWheelPansThePhotoUnderTheCropFrame) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Blue)));  // 720 x 960 in the frame: wider than it
    eng::RectTransform& photoRect = cropPhoto().rectTransform();
    const eng::Vector2 before = photoRect.anchoredPosition();
    // Over the middle of the 720 x 1280 screen, one notch towards the user.
    eng::ui::Input::scroll({360.0f, 640.0f}, {0.0f, -1.0f});
    driver().frame();
    const eng::Vector2 moved = photoRect.anchoredPosition() - before;
    EXPECT_NEAR(moved.y, 0.0f, 0.5f);
    EXPECT_GT(std::abs(moved.x), 60.0f) << "a notch moves the wide photo sideways";
}

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second, int millis) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t)) +
           std::chrono::milliseconds(millis);
}

TEST_F(PhotoSlots, CropFilesAreNamedByTheLocalTimeAndConfirmsInOneMillisecondShareOne) {
    ASSERT_TRUE(openEditor());
    SR_RenderCamera::clock = [] { return localTime(2024, 3, 5, 14, 7, 9, 42); };
    ASSERT_TRUE(fill(0, Red));
    ASSERT_TRUE(fill(1, Green));
    const std::vector<fs::path> files = cropFiles();
    ASSERT_EQ(files.size(), 1u) << "the second crop replaced the first";
    EXPECT_EQ(files.front().filename(), "Crop_2024_03_05_14_07_09_042.png");
    EXPECT_EQ(files.front().parent_path().filename(), ".CropImage");
    EXPECT_EQ(hueOf(eng::render::ImageCodec::decodeFile(files.front()).texture), Green);
    EXPECT_EQ(huesText(slotHues()), huesText({Red, Green, None, None, None, None}));
}

TEST_F(PhotoSlots, OnlyAnOpenCropScreenHearsTheCaptureNotifications) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(fill(0, Red));
    // Closed: a screenshot or a written file elsewhere (a video thumbnail) changes nothing here.
    eng::render::ScreenCapture::instance().getScreenshot(0, 0, 50, 50);
    renderedFrame();
    eng::render::ScreenCapture::instance().successNotification().raise("thumbnail.png");
    EXPECT_EQ(cropFiles().size(), 1u);
    EXPECT_EQ(huesText(slotHues()), huesText({Red, None, None, None, None, None}));
    EXPECT_FALSE(controller().loadingScreen->activeSelf());
    // Open: a success hides the crop screen behind the loading screen.
    ASSERT_TRUE(pick(1, photo(Green)));
    eng::render::ScreenCapture::instance().successNotification().raise("thumbnail.png");
    EXPECT_FALSE(cropShown());
    EXPECT_TRUE(controller().loadingScreen->activeSelf());
}

TEST_F(PhotoSlots, TheCropScreensBackControlDropsThePhotoAndKeepsTheSlots) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(fill(0, Red));
    ASSERT_TRUE(pick(1, photo(Green)));
    const std::shared_ptr<Texture> picked = cropPhoto().texture();
    cropObject("topBar/cropBack").getComponent<eng::ui::Button>()->onClick.invoke();
    renderedFrame();
    EXPECT_FALSE(cropShown());
    EXPECT_TRUE(picked->isDestroyed());
    EXPECT_TRUE(controller().videoEditingScreen->activeSelf());
    EXPECT_EQ(huesText(slotHues()), huesText({Red, None, None, None, None, None}));
    EXPECT_EQ(cropFiles().size(), 1u);
}

TEST_F(PhotoSlots, ACaptureWithoutAreaIsAnErrorAndTheCropScreenStaysOpen) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pick(0, photo(Red)));
    std::vector<std::string> errors;
    auto token = eng::render::ScreenCapture::instance().errorNotification().subscribe(
        [&](const std::string& e) { errors.push_back(e); });
    // The top-right marker moved onto the top-left one: no width.
    cropObject("cropFrame/topRightMarker").rectTransform().setAnchors({0, 1}, {0, 1});
    cropObject("topBar/cropDone").getComponent<eng::ui::Button>()->onClick.invoke();
    for (int i = 0; i < 5; ++i) {
        renderedFrame();
    }
    eng::render::ScreenCapture::instance().errorNotification().unsubscribe(token);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(cropShown());
    EXPECT_TRUE(cropFiles().empty());
    EXPECT_TRUE(controller().seletecPhotoImage.empty());
}

TEST_F(PhotoSlots, APhotoThatCannotBeOpenedSaysWhyAndLeavesTheSlotsAlone) {
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(fill(0, Red));
    struct Case {
        const char* file;
        std::string bytes;
        const char* says;
    };
    // A JPEG whose frame header claims 10000 x 9000 pixels (90 megapixels).
    const std::vector<std::uint8_t> huge = eng::testing::jpegClaimingSize(10000, 9000);
    const std::vector<Case> cases = {
        {"broken.jpg", "not a picture", "This photo could not be opened."},
        {"huge.jpg", std::string(huge.begin(), huge.end()),
         "This photo is too large (at most 64 megapixels)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (env_.scratch() / c.file).string();
        writeFile(path, c.bytes);
        gallery().enqueue(path);
        slotButton(1).photoSelectFromGallery();
        ASSERT_TRUE(runRenderedUntil(
            [&] { return std::find(toasts().begin(), toasts().end(), c.says) != toasts().end(); }));
        EXPECT_FALSE(cropShown());
        EXPECT_EQ(huesText(slotHues()), huesText({Red, None, None, None, None, None}));
    }
}

TEST_F(PhotoSlots, CancellingThePickerWithNoPhotoLeavesTheEditorWithPhotosItStays) {
    ASSERT_TRUE(openEditor());
    slotButton(0).photoSelectFromGallery();  // the gallery's queue is empty: cancelled
    driver().frames(2);
    EXPECT_TRUE(homeShown());
    EXPECT_TRUE(controller().photoSelectionSetRaw.empty());

    // Home is showing, so wait for the editor itself rather than for either screen.
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(runUntil([this] { return playing(); }));
    ASSERT_TRUE(fill(0, Red));
    slotButton(1).photoSelectFromGallery();
    driver().frames(2);
    EXPECT_TRUE(controller().videoEditingScreen->activeSelf());
    EXPECT_EQ(huesText(slotHues()), huesText({Red, None, None, None, None, None}));
}

TEST_F(PhotoSlots, LeavingTheEditorFreesEveryPictureItMade) {
    auto thumbnail = Texture::create(64, 64);
    thumbnail->fill(colourOf(Cyan));
    const auto bytes = eng::render::ImageCodec::encodeJpeg(*thumbnail, 95);
    thumbnail.reset();
    writeFile(root() + "/00TestData/t.jpg", std::string(bytes.begin(), bytes.end()));
    const auto visit = [this] {
        ASSERT_TRUE(openEditor());
        ASSERT_TRUE(fill(0, Red));
        ASSERT_TRUE(fill(1, Green));
        ASSERT_TRUE(fill(1, Blue));
        ASSERT_TRUE(pick(2, photo(Yellow)));  // left in the crop view
        controller().backBtnClickToEditScreen();
        // Until the count holds for a fifth of a second of frames: drawn copies of the home
        // screen's pictures come and go over frames after the editor has gone, whatever the
        // editor left, and pictures decoded on the workers land when a busy machine gets to them.
        std::int64_t last = -1;
        for (int i = 0, steady = 0; i < 300 && steady < 10; ++i) {
            renderedFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            steady = Texture::liveCount() == last ? steady + 1 : 0;
            last = Texture::liveCount();
        }
    };
    // A first visit draws the editor's own controls, so what they keep for drawing them at their
    // size is there before the visit that is measured.
    visit();
    const std::int64_t before = Texture::liveCount();
    visit();
    EXPECT_EQ(Texture::liveCount(), before);
}

}  // namespace
}  // namespace zorvik::testing

namespace zorvik::testing {
namespace {

// A sample theme carries its own photo places (its ThemeBundleData groups, the frames its
// animation moves); they join the preview's groups, so the theme shows the template's thumbnail
// first and then the user's photos in turn, and a recording shows them too.
TEST_F(PhotoSlots, ASampleThemesOwnPhotoPlacesShowTheThumbnailThenThePhotosInTurn) {
    const std::string bundle = "golden_hour_theme";
    fs::create_directories(root() + "/magic");
    fs::copy_file(fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android/magic_contents" / bundle,
                  root() + "/magic/" + bundle, fs::copy_options::overwrite_existing);
    auto thumbnail = Texture::create(64, 64);
    thumbnail->fill(colourOf(Cyan));
    const auto bytes = eng::render::ImageCodec::encodeJpeg(*thumbnail, 95);
    writeFile(root() + "/00TestData/t.jpg", std::string(bytes.begin(), bytes.end()));
    writeTemplate("t", toneWav(30.0), lyricsFile({{"line", 20.0}}));
    ASSERT_TRUE(open("t", bundle));
    ASSERT_NE(theme(), nullptr);
    const ThemeBundleData* places = theme()->getComponentInChildren<ThemeBundleData>(true);
    ASSERT_NE(places, nullptr);
    ASSERT_EQ(places->selectImgsList.size(), 6u);
    const auto themeHues = [&] {
        std::vector<Hue> hues;
        for (const selectedImages& group : places->selectImgsList) {
            hues.push_back(hueOf(group.selectedImgs.front()->texture()));
        }
        return hues;
    };
    ASSERT_TRUE(runRenderedUntil([&] { return themeHues().front() == Cyan; }));
    EXPECT_EQ(huesText(themeHues()), huesText({Cyan, Cyan, Cyan, Cyan, Cyan, Cyan}));

    ASSERT_TRUE(fill(0, Red));
    ASSERT_TRUE(fill(1, Blue));
    EXPECT_EQ(huesText(themeHues()), huesText({Red, Blue, Red, Blue, Red, Blue}));
}

}  // namespace
}  // namespace zorvik::testing
