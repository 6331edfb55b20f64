#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/audio/AudioSyncColor.h"
#include "app/audio/logoVisual.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace {

using zorvik::logoVisual;

// A visualiser over a bar template (an image with an image child) and a parent for the bars,
// stepped on a fixed 30 fps clock with the offline mixer, as in a recording.
class VisualScene {
  public:
    explicit VisualScene(const std::string& fields, const std::string& extraObjects = "",
                         const std::string& barRect = "") {
        zorvik::registerAppTypes();
        eng::Time::reset();
        eng::audio::AudioEngine::startOffline(30);
        const std::string prefab = R"({"name": "Visual", "components": [{"type": "logoVisual",
            "fields": {"bar": "@/Visual/Bar", "barParent": "@/Visual/Bars")" +
                                   (fields.empty() ? "" : ", " + fields) + R"(}}],
            "children": [
              {"name": "Bar", "active": false, )" +
                                   barRect + R"("components": [{"type": "Image"}],
               "children": [{"name": "Cap", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                             "pivot": [0.5, 1], "sizeDelta": [0, 2]},
                             "components": [{"type": "Image"}]}]},
              {"name": "Bars"})" + extraObjects +
                                   "]}";
        eng::Prefab::fromString(prefab, "visualiser test").instantiate(&scene_.root());
    }
    ~VisualScene() {
        eng::audio::AudioEngine::shutdown();
        eng::Time::reset();
    }

    void frame() {
        clock_.advanceFrame();
        eng::Time::beginFrame(clock_);
        scene_.runFrame({});
        eng::audio::AudioEngine::renderFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }

    // A sine of this frequency and peak from now on, for seconds.
    void playTone(double hz, float peak, double seconds) {
        const int rate = 48000;
        std::vector<float> samples(static_cast<std::size_t>(seconds * rate) * 2);
        for (std::size_t i = 0; i < samples.size() / 2; ++i) {
            const float v = peak * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz *
                                                               static_cast<double>(i) / rate));
            samples[2 * i] = samples[2 * i + 1] = v;
        }
        auto& source =
            eng::Object::create("Tone", &scene_.root()).addComponent<eng::audio::AudioSource>();
        source.setClip(eng::audio::AudioClip::create("tone", std::move(samples), 2, rate));
        source.Play();
    }

    logoVisual& visual() { return *scene_.findByPath("/Visual")->getComponent<logoVisual>(); }
    eng::Object& bars() { return *scene_.findByPath("/Visual/Bars"); }
    eng::Object& bar(int i) { return bars().child(i); }
    float height(int i) { return bar(i).rectTransform().localScale().y; }
    eng::Object* find(const std::string& path) { return scene_.findByPath(path); }
    eng::Scene& world() { return scene_; }

  private:
    eng::Scene scene_{"visualiser"};
    eng::FixedStepClock clock_{1.0 / 30.0};
};

float barColorRed(eng::Object& bar) {
    return bar.getComponent<eng::ui::Image>()->color.r;
}

TEST(logoVisual, RingDefaultsPlace256BarsOnRadius200PointingOutwardsAt0point1InSilence) {
    VisualScene scene("");
    scene.frame();
    ASSERT_EQ(scene.bars().childCount(), 256);
    ASSERT_EQ(scene.visual().visualList.size(), 256u);
    for (const int i : {0, 1, 64, 100, 128, 255}) {
        SCOPED_TRACE("bar " + std::to_string(i));
        const double angle = i * 2.0 * std::numbers::pi / 256.0;
        const eng::RectTransform& rect = scene.bar(i).rectTransform();
        EXPECT_NEAR(rect.localPosition().x, 200.0 * std::cos(angle), 1e-3);
        EXPECT_NEAR(rect.localPosition().y, 200.0 * std::sin(angle), 1e-3);
        // The bar's up axis, in the world, points from the centre through the bar.
        const eng::Affine2D toWorld = rect.localToWorld();
        const eng::Vector2 up = toWorld.apply({0.0f, 1.0f}) - toWorld.apply({0.0f, 0.0f});
        const float length = std::hypot(up.x, up.y);
        EXPECT_NEAR(up.x / length, std::cos(angle), 1e-4);
        EXPECT_NEAR(up.y / length, std::sin(angle), 1e-4);
        EXPECT_FLOAT_EQ(rect.localScale().x, 0.2f);
        EXPECT_FLOAT_EQ(rect.localScale().y, 0.1f) << "a silent band";
        EXPECT_EQ(scene.visual().visualList[static_cast<std::size_t>(i)], &rect);
        EXPECT_TRUE(scene.bar(i).activeSelf()) << "made from an inactive template";
    }
}

TEST(logoVisual, RingBarsPointOutwardsUnderARotatedParent) {
    VisualScene scene(R"("amnVisual": 8)");
    scene.find("/Visual/Bars")->rectTransform().setLocalEulerAngles({0, 0, 30});
    scene.frame();
    const eng::Affine2D toWorld = scene.bar(2).rectTransform().localToWorld();
    const eng::Vector2 up = toWorld.apply({0.0f, 1.0f}) - toWorld.apply({0.0f, 0.0f});
    // Bar 2 of 8 sits at 90 degrees: straight up, whatever its parent's rotation.
    EXPECT_NEAR(up.x, 0.0f, 1e-4f);
    EXPECT_GT(up.y, 0.0f);
}

TEST(logoVisual, LineSpacingIsDefaultScaleTimes100AtTransPosY) {
    struct Case {
        float defaultScale;
        float spacing;
    };
    for (const Case c : {Case{0.2f, 20.0f}, Case{0.5f, 50.0f}, Case{0.05f, 5.0f}}) {
        SCOPED_TRACE(c.defaultScale);
        VisualScene scene(R"("isLine": true, "amnVisual": 64, "transPosY": -30, "defaultScale": )" +
                          std::to_string(c.defaultScale));
        scene.frame();
        ASSERT_EQ(scene.bars().childCount(), 64);
        for (const int i : {0, 1, 63}) {
            const eng::RectTransform& rect = scene.bar(i).rectTransform();
            EXPECT_NEAR(rect.localPosition().x, c.spacing * static_cast<float>(i), 1e-3);
            EXPECT_FLOAT_EQ(rect.localPosition().y, -30.0f);
            EXPECT_FLOAT_EQ(rect.localEulerAngles().z, 0.0f);
            EXPECT_FLOAT_EQ(rect.localScale().x, c.defaultScale);
        }
        EXPECT_TRUE(scene.visual().visualList.empty()) << "only the ring keeps its transforms";
    }
}

TEST(logoVisual, SoundBarsQuantityIsRoundedByItsRemainderThenKeptWithin32To256) {
    struct Case {
        int quantity;
        int used;
    };
    const Case cases[] = {{100, 100}, {101, 102}, {102, 104}, {103, 106}, {104, 104},
                          {8, 32},    {31, 34},   {0, 32},    {-5, 32},   {255, 256},
                          {256, 256}, {257, 256}, {400, 256}};
    for (const Case c : cases) {
        EXPECT_EQ(logoVisual::roundedSoundBars(c.quantity), c.used) << c.quantity;
    }
    // The component writes the derived count back before it lays out its bars.
    VisualScene scene(R"("soundBarsQuantity": 103)");
    scene.frame();
    EXPECT_EQ(scene.visual().usedSoundBars, 106);
    EXPECT_EQ(scene.visual().soundBarsQuantity, 106);
}

// Red runs from 0 to 1 along the gradient, so a bar's red is where it sampled the gradient.
constexpr const char* kRedRamp =
    R"("gradient": [{"time": 0, "color": [0, 0, 1]}, {"time": 1, "color": [1, 0, 1]}])";

TEST(logoVisual, GradientColoursBarAndFirstChildOnceFromTheirIndex) {
    {
        SCOPED_TRACE("line: (i + colorRange) / usedSoundBars");
        VisualScene scene(std::string(kRedRamp) +
                          R"(, "isLine": true, "amnVisual": 100, "colorRange": 10)");
        scene.frame();
        for (const int i : {0, 40, 89, 95}) {
            const float expected = std::min(1.0f, static_cast<float>(i + 10) / 100.0f);
            EXPECT_NEAR(barColorRed(scene.bar(i)), expected, 1e-5) << i;
            EXPECT_NEAR(barColorRed(scene.bar(i).child(0)), expected, 1e-5) << i;
        }
    }
    {
        SCOPED_TRACE("ring: (i + 1) / usedSoundBars");
        VisualScene scene(std::string(kRedRamp) + R"(, "amnVisual": 64, "soundBarsQuantity": 64)");
        scene.frame();
        for (const int i : {0, 31, 63}) {
            EXPECT_NEAR(barColorRed(scene.bar(i)), static_cast<float>(i + 1) / 64.0f, 1e-5) << i;
        }
    }
}

TEST(logoVisual, WithoutGradientTheBarsFollowTheOverlayColourEveryFrame) {
    VisualScene scene(
        R"("isGradient": false, "amnVisual": 16, "SyncColor": "@/Visual/Overlay#AudioSyncColor")",
        R"(, {"name": "Overlay", "components": [{"type": "Image"},
                             {"type": "AudioSyncColor"}]})");
    auto* overlay = scene.find("/Visual/Overlay")->getComponent<eng::ui::Image>();
    // The pulse itself held still, so the overlay keeps the colours set here.
    scene.find("/Visual/Overlay")->getComponent<zorvik::AudioSyncColor>()->setEnabled(false);
    scene.frame();
    for (const float red : {0.25f, 0.75f}) {
        overlay->color = {red, 0.5f, 0.5f, 1.0f};
        scene.frame();
        EXPECT_FLOAT_EQ(barColorRed(scene.bar(3)), red);
        EXPECT_FLOAT_EQ(barColorRed(scene.bar(3).child(0)), red);
    }
}

TEST(logoVisual, BarsAreMadeOnceAndAmnVisualAbove256MakesOnly256) {
    VisualScene scene(R"("amnVisual": 300)");
    scene.frames(10);
    EXPECT_EQ(scene.bars().childCount(), 256);
    EXPECT_EQ(scene.visual().barCount(), 256);
}

TEST(logoVisual, WithoutABarTemplateNothingIsLaidOutAndFramesRunOn) {
    VisualScene scene(R"("bar": null)");
    scene.frames(3);
    EXPECT_EQ(scene.bars().childCount(), 0);
}

// Bar i shows bin i of 1024 bands up to 24 kHz (23.4 Hz each): a 60 Hz tone lifts bars 2 and 3,
// a 2 kHz tone bar 85, and each leaves the other end of the line at rest.
TEST(logoVisual, EachBarFollowsItsOwnBandOfTheMusic) {
    struct Case {
        double hz;
        int tallBar;
        int restingBar;
    };
    for (const Case c : {Case{60.0, 2, 85}, Case{2000.0, 85, 2}}) {
        SCOPED_TRACE(c.hz);
        VisualScene scene(R"("isLine": true, "amnVisual": 128)");
        scene.frame();
        scene.playTone(c.hz, 0.5f, 1.0);
        scene.frames(4);
        // A sine of peak 0.5 reads about 0.5 / 56 in its bin: (5 + 2.7) / 50.
        EXPECT_GT(scene.height(c.tallBar), 0.13f);
        EXPECT_LT(scene.height(c.restingBar), 0.101f);
        // Height = (5 + bin x 300) / sclaingY, from the bin of this very frame.
        const float bin = scene.visual().spectrum[static_cast<std::size_t>(c.tallBar)];
        EXPECT_NEAR(scene.height(c.tallBar), (5.0f + bin * 300.0f) / 50.0f, 1e-5);
    }
}

}  // namespace

namespace {

// A bad gradient is an error naming the file and the field, not a silently white visualiser.
TEST(logoVisual, ABadGradientInABundleIsAnErrorNamingTheFile) {
    zorvik::registerAppTypes();
    const std::string cases[] = {
        R"([{"time": 0.6, "color": "#ff0000"}, {"time": 0.2, "color": "#00ff00"}])",
        R"([{"time": 1.5, "color": "#ff0000"}])",
        R"([{"time": 0, "colour": "#ff0000"}])",
        R"("#ff0000")",
    };
    for (const std::string& gradient : cases) {
        SCOPED_TRACE(gradient);
        const std::string prefab =
            R"({"name": "Visual", "components": [{"type": "logoVisual", "fields": {"gradient": )" +
            gradient + "}}]}";
        eng::Scene scene("bad gradient");
        try {
            eng::Prefab::fromString(prefab, "ring.json").instantiate(&scene.root());
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("ring.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("gradient"), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {

// Rows of column x of the frame where a bar is drawn (white over the black background).
int drawnHeight(const eng::render::Texture& frame, int x) {
    int rows = 0;
    for (int y = 0; y < frame.height(); ++y) {
        rows += frame.getPixel(x, y).r > 0.5f ? 1 : 0;
    }
    return rows;
}

// The drawn picture, as a recording takes it: a song of a 60 Hz tone for 2 s then a 2 kHz tone
// for 2 s under a line of 128 bars (5 units apart, 20 units tall at scale 1, sclaingY 1, so a
// silent band draws 100 units), rendered at 720 x 1280. Bar 2 (47-70 Hz) stands tall in the
// first half and bar 85 (about 2 kHz) in the second, each measured in the rendered frame.
TEST(logoVisual, TheDrawnBarsRiseWithTheirBandsOfTheSongUnderThem) {
    eng::render::Screen::reset();
    eng::render::Screen::setSize(720, 1280);
    VisualScene scene(R"("isLine": true, "amnVisual": 128, "defaultScale": 0.05, "sclaingY": 1)",
                      "", R"("rect": {"pivot": [0.5, 0], "sizeDelta": [100, 20]}, )");
    scene.find("/Visual")->addComponent<eng::ui::Canvas>();
    scene.find("/Visual/Bars")->rectTransform().setAnchoredPosition({-320.0f, -400.0f});
    auto& camera =
        eng::Object::create("Camera", &scene.world().root()).addComponent<eng::render::Camera>();
    camera.root.reset(scene.find("/Visual"));
    const int rate = 48000;
    std::vector<float> song(static_cast<std::size_t>(4 * rate) * 2);
    for (std::size_t i = 0; i < song.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = t < 2.0 ? 60.0 : 2000.0;
        song[2 * i] = song[2 * i + 1] =
            static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * hz * t));
    }
    auto& music =
        eng::Object::create("Music", &scene.world().root()).addComponent<eng::audio::AudioSource>();
    music.setClip(eng::audio::AudioClip::create("two tones", std::move(song), 2, rate));
    music.Play();
    auto frame = eng::render::Texture::create(720, 1280);
    // Screen column of bar i: the canvas centre, the line's start, 5 units a bar.
    auto column = [](int bar) { return 360 - 320 + 5 * bar; };
    struct Moment {
        int frame;  // at 30 fps
        int tallBar;
        int restingBar;
    };
    int at = 0;
    for (const Moment m :
         {Moment{30, 2, 85}, Moment{45, 2, 85}, Moment{90, 85, 2}, Moment{105, 85, 2}}) {
        SCOPED_TRACE("frame " + std::to_string(m.frame));
        for (; at < m.frame; ++at) {
            scene.frame();
        }
        camera.render(*frame);
        const int tall = drawnHeight(*frame, column(m.tallBar));
        const int resting = drawnHeight(*frame, column(m.restingBar));
        EXPECT_NEAR(resting, 100, 2) << "a silent band";
        EXPECT_GT(tall, 140) << "0.9 of full scale reads about 0.016: (5 + 4.8) x 20";
    }
}

}  // namespace
