// The video pieces a theme carries, placed on the real main scene's canvas: the tap-to-play
// tile, the background video's controller (with the recording keeping it attached), the
// chroma-key bridge and the frame-counting progress bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/editor/FetchServerData.h"
#include "app/recording/ChromaKeyBridge.h"
#include "app/recording/MediaPlayerControler.h"
#include "app/recording/VideoControl.h"
#include "app/recording/VideoProgressBar.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/ChromaKey.h"
#include "engine/render/ChromaKeyShader.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "tests/app/recording/RecordingSceneFixture.h"
#include "tests/app/recording/TestVideos.h"

namespace {

using eng::media::MediaPlayer;
using zorvik::FetchServerData;

class ThemeVideo : public zorvik::testing::RecordingSceneFixture {
  protected:
    ThemeVideo() : RecordingSceneFixture("theme-video") {}

    void SetUp() override {
        RecordingSceneFixture::SetUp();
        theme_ = &eng::Object::create("theme", &object("/Canvas"));
    }
    void TearDown() override {
        if (FetchServerData* c = FetchServerData::_instance.get()) {
            c->isStartRecord = false;
        }
    }
    std::string video(int seconds) {
        const std::string path =
            (env_.scratch() / ("v" + std::to_string(seconds) + ".mp4")).string();
        EXPECT_TRUE(zorvik::testing::makeTestVideo(path, seconds));
        return path;
    }
    eng::Object& child(const std::string& name, eng::Object* parent = nullptr) {
        return eng::Object::create(name, parent != nullptr ? parent : theme_);
    }

    eng::Object* theme_ = nullptr;
};

TEST_F(ThemeVideo, ATileRestsOnItsFirstPictureTogglesOnEachTapAndPlaysAgainAfterTheEnd) {
    eng::Object& tile = child("tile");
    child("frame", &tile);
    child("caption", &tile);
    auto& player = child("player", &tile).addComponent<MediaPlayer>();
    eng::Object& buttonObject = child("tap", &tile);
    buttonObject.addComponent<eng::ui::Image>();
    auto& button = buttonObject.addComponent<eng::ui::Button>();
    auto& control = tile.addComponent<zorvik::VideoControl>();
    EXPECT_EQ(control.mediaPlayer.get(), &player);
    EXPECT_EQ(control.button.get(), &button);

    player.open(video(1), true);
    ASSERT_TRUE(runUntilReal([&] { return !control.first; }));
    EXPECT_FALSE(player.isPlaying()) << "rests on its first picture";
    EXPECT_LT(player.currentTimeMs(), 100);

    button.onClick.invoke();
    EXPECT_TRUE(player.isPlaying());
    button.onClick.invoke();
    EXPECT_FALSE(player.isPlaying());
    button.onClick.invoke();
    ASSERT_TRUE(runUntilReal([&] { return control.IsFinish; }));
    EXPECT_FALSE(player.isPlaying());
    button.onClick.invoke();
    EXPECT_TRUE(player.isPlaying()) << "a finished tile plays again";
    EXPECT_FALSE(control.IsFinish);
}

TEST_F(ThemeVideo, TheBackgroundVideoStartsAndEndsWithTheTemplateAndARecordingKeepsItsListener) {
    FetchServerData& controller = *FetchServerData::_instance;
    std::vector<bool> paused;
    const auto token = FetchServerData::SongPaused.subscribe([&](bool p) { paused.push_back(p); });

    auto& player = child("video").addComponent<MediaPlayer>();
    eng::Object& playBtn = child("playBtn");
    eng::Object& holder = child("controller");
    auto& background = holder.addComponent<zorvik::MediaPlayerControler>();
    background.mediaPlayer = player;
    background.playBtn = playBtn;
    holder.setActive(false);
    holder.setActive(true);  // enabled with its fields set, as a loaded theme is

    player.open(video(1), true);
    ASSERT_TRUE(runUntilReal([&] { return player.isPlaying(); }));
    EXPECT_FALSE(playBtn.activeSelf());
    EXPECT_EQ(paused, std::vector<bool>{false});

    // Disabled while a recording is made: the end of the video still arrives.
    controller.isStartRecord = true;
    holder.setActive(false);
    ASSERT_TRUE(runUntilReal([&] { return !player.isPlaying(); }));
    driver_->frame();
    EXPECT_TRUE(playBtn.activeSelf());
    EXPECT_EQ(paused, (std::vector<bool>{false, true}));

    // Disabled with no recording: it lets go.
    controller.isStartRecord = false;
    holder.setActive(true);
    holder.setActive(false);
    paused.clear();
    player.play();
    driver_->frame();
    EXPECT_TRUE(paused.empty());
    FetchServerData::SongPaused.unsubscribe(token);
}

TEST_F(ThemeVideo, TheChromaKeyBridgeHandsThePictureToAKeyedImageOrSaysWhatIsMissing) {
    {
        eng::Log::Capture log;
        auto& player = child("video").addComponent<MediaPlayer>();
        eng::Object& lonely = child("lonely");
        lonely.setActive(false);
        lonely.addComponent<zorvik::ChromaKeyBridge>().mediaPlayer = player;
        lonely.setActive(true);
        EXPECT_TRUE(log.contains(eng::Log::Level::Error, "key controller"))
            << "names what is missing";
    }
    // A green screen with a magenta square in its middle; a theme that keys magenta instead.
    const std::string file = (env_.scratch() / "green-screen.mp4").string();
    ASSERT_EQ(std::system(("ffmpeg -y -v error -f lavfi -i \"color=c=0x00FF00:s=64x48:r=30:d=1\" "
                           "-f lavfi -i \"color=c=0xFF00FF:s=16x16:r=30:d=1\" -filter_complex "
                           "overlay=24:16 -c:v libx264 -qp 0 -pix_fmt yuv444p \"" +
                           file + "\" >/dev/null 2>&1")
                              .c_str()),
              0);
    struct Case {
        const char* name;
        std::shared_ptr<eng::render::Material> themed;  // null: the build's key colour
        float cornerAlpha;
        float centreAlpha;
    };
    auto magenta =
        std::make_shared<eng::render::Material>(std::string(eng::render::ChromaKeyShader::kName));
    magenta->setColor("_KeyColor", {1, 0, 1, 1});
    const Case cases[] = {{"the build's green", nullptr, 0, 1},
                          {"a theme's magenta", magenta, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& player = child(std::string("video-") + c.name).addComponent<MediaPlayer>();
        auto& image = child(std::string("keyed-") + c.name).addComponent<eng::ui::RawImage>();
        image.material = c.themed;
        eng::Object& holder = child(std::string("bridge-") + c.name);
        holder.setActive(false);
        auto& bridge = holder.addComponent<zorvik::ChromaKeyBridge>();
        bridge.mediaPlayer = player;
        bridge.keyController = image;
        holder.setActive(true);
        ASSERT_NE(player.pictureKey(), nullptr) << "the player keys the pictures";
        EXPECT_EQ(image.material, nullptr) << "and the image draws them as they come";
        if (!c.themed) {
            EXPECT_EQ(player.pictureKey()->key(), (eng::Color{0, 1, 0, 1}))
                << "the build's key colour";
        }

        player.open(file, false);
        ASSERT_TRUE(runUntilReal([&] { return player.isReady(); }));
        EXPECT_NE(image.texture, nullptr);
        EXPECT_EQ(image.texture, player.currentTexture());
        EXPECT_EQ(bridge._texture, player.currentTexture());
        const auto& picture = *player.currentTexture();
        EXPECT_NEAR(picture.getPixel(3, 3).a, c.cornerAlpha, 0.02f);
        EXPECT_NEAR(picture.getPixel(32, 24).a, c.centreAlpha, 0.02f);
    }
}

TEST_F(ThemeVideo, TheProgressBarCountsFramesAndAPressJumpsThere) {
    auto& player = child("video").addComponent<MediaPlayer>();
    eng::Object& bar = child("bar");
    bar.rectTransform().setSizeDelta({400, 20});
    auto& fill = bar.addComponent<eng::ui::Image>();
    fill.type = eng::ui::Image::Type::Filled;
    fill.fillAmount = 0.37f;
    eng::Object& edge = child("edge", &bar);
    eng::Object& timer = child("timer");
    auto& text = timer.addComponent<eng::ui::Text>();
    eng::Object& playBtn = child("playBtn");
    auto& progress = bar.addComponent<zorvik::VideoProgressBar>();
    progress.videoPlayer = player;
    progress.videoTimer = text;
    progress.edgeRect = edge;
    progress.playBtn = playBtn;

    driver_->frames(2);
    EXPECT_FLOAT_EQ(fill.fillAmount, 0.37f) << "a video with no frames leaves the bar";

    player.open(video(2), false);
    ASSERT_TRUE(runUntilReal([&] { return player.isReady(); }));
    player.jumpToFrame(30);
    driver_->frame();
    EXPECT_FLOAT_EQ(fill.fillAmount, 0.5f);
    EXPECT_NEAR(edge.rectTransform().localPosition().x, 0.5f * 400 - 20, 0.01);
    EXPECT_EQ(text.text, "00:01 / 00:02");

    eng::ui::PointerEventData press;
    const eng::Rect r = bar.rectTransform().rect();
    press.position = bar.rectTransform().transformPoint({r.min.x + 0.75f * r.width(), 0});
    progress.OnPointerDown(press);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(playBtn.activeSelf());
    EXPECT_EQ(player.currentFrame(), 45);

    progress.onBackToPrievew();
    EXPECT_EQ(text.text, "00:00 / 00:00");
    EXPECT_EQ(fill.fillAmount, 0.0f);
}

}  // namespace
