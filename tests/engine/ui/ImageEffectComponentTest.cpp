// The image effect on a photo image in a live canvas: what it draws, what a per-beat factor
// change costs, and how a scene file sets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Prefab.h"
#include "engine/core/PrefabError.h"
#include "engine/core/PrefabMemoryAssets.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageEffect.h"
#include "engine/ui/RegisterTypes.h"
#include "tests/engine/ui/PixelExpect.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng::ui {
namespace {

using testing::pixelNear;

class ImageEffectComponentTest : public ::testing::Test {
  protected:
    ImageEffectComponentTest() {
        photo = render::Texture::create(64, 64);
        photo->fill(Color::fromBytes(200, 100, 50));
        photo->apply();
        Object& o = ui.place("Photo", 0, 0, 720, 1280);
        image = &o.addComponent<Image>();
        image->setTexture(photo);
        effect = &o.addComponent<ImageEffect>();
        effect->effectMode = render::EffectMode::Grayscale;
        effect->effectFactor = 1.0f;
    }

    testing::UiTestScene ui;
    std::shared_ptr<render::Texture> photo;
    Image* image = nullptr;
    ImageEffect* effect = nullptr;
};

TEST_F(ImageEffectComponentTest, DrawsThePhotoThroughItsEffect) {
    EXPECT_TRUE(pixelNear(*ui.render(), 360, 640, 124, 124, 124, 2)) << "greyscale at factor 1";
    effect->effectFactor = 0.0f;
    EXPECT_TRUE(pixelNear(*ui.render(), 360, 640, 200, 100, 50, 2)) << "original at factor 0";
    effect->effectFactor = 1.0f;
    effect->colorMode = render::ColorMode::Fill;
    effect->effectColor = Color{1, 0, 0};
    effect->colorFactor = 0.4f;  // the flash of a beat
    // 124 + (255 - 124) * 0.4, 124 * 0.6, 124 * 0.6
    EXPECT_TRUE(pixelNear(*ui.render(), 360, 640, 176, 74, 74, 2));
    effect->setEnabled(false);
    EXPECT_TRUE(pixelNear(*ui.render(), 360, 640, 200, 100, 50, 2)) << "a disabled effect";
}

TEST_F(ImageEffectComponentTest, ABeatThatChangesTheFactorCostsOneBlendNotAFilterPass) {
    effect->blurMode = render::BlurMode::Detailed;  // the most expensive preparation
    auto target = render::Texture::create(720, 1280);
    ui.camera->render(*target);
    ASSERT_EQ(effect->processor().preparations(), 1);
    const int blendsBefore = effect->processor().blends();
    // Ten beats: the factor drops to 0 during each beat motion and comes back after it, with
    // frames in between that change nothing.
    for (int beat = 0; beat < 10; ++beat) {
        effect->effectFactor = 0.0f;
        ui.frame();
        ui.camera->render(*target);
        effect->effectFactor = 1.0f;
        ui.frame();
        ui.camera->render(*target);
        ui.frame();
        ui.camera->render(*target);
    }
    EXPECT_EQ(effect->processor().preparations(), 1);
    EXPECT_EQ(effect->processor().blends() - blendsBefore, 20);
    // A new photo in the image is prepared once, then kept like the first.
    auto second = render::Texture::create(64, 64);
    second->fill(Color::fromBytes(10, 20, 30));
    second->apply();
    image->setTexture(second);
    ui.camera->render(*target);
    image->setTexture(photo);
    ui.camera->render(*target);
    EXPECT_EQ(effect->processor().preparations(), 2);
}

// A large photo drawn small gets its effect at the halving it is drawn from; it must look like
// the effect computed on the whole photo and then drawn at that size.
TEST(ImageEffectDrawnSizeTest, APhotoDrawnSmallLooksLikeItsFullSizeEffect) {
    testing::UiTestScene ui;
    auto photo = render::Texture::create(1200, 900);
    for (int y = 0; y < photo->height(); ++y) {
        for (int x = 0; x < photo->width(); ++x) {
            const bool stripe = (x / 10) % 7 == 0;
            photo->setPixel(x, y,
                            stripe ? Color::white()
                                   : Color{0.5f + 0.5f * std::sin(x * 0.011f), y / 900.0f,
                                           0.5f + 0.5f * std::cos(y * 0.017f), 1});
        }
    }
    photo->apply();
    Object& o = ui.place("Photo", 100, 100, 200, 150);
    auto& image = o.addComponent<Image>();
    image.setTexture(photo);
    auto& effect = o.addComponent<ImageEffect>();
    effect.effectMode = render::EffectMode::Grayscale;
    effect.effectFactor = 0.5f;
    effect.colorMode = render::ColorMode::Multiply;
    effect.effectColor = Color{1.0f, 0.6f, 0.3f};
    effect.colorFactor = 0.7f;
    const auto drawn = ui.render();

    render::ImageEffectProcessor wholePhoto;
    image.setTexture(wholePhoto.process(photo, effect.settings()));
    effect.setEnabled(false);
    const auto reference = ui.render();
    double sum = 0;
    int worst = 0;
    for (int y = 100; y < 250; ++y) {
        for (int x = 100; x < 300; ++x) {
            const Color a = drawn->getPixel(x, y);
            const Color b = reference->getPixel(x, y);
            for (const float d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
                const int diff = static_cast<int>(std::lround(std::abs(d) * 255));
                sum += diff;
                worst = std::max(worst, diff);
            }
        }
    }
    EXPECT_LT(sum / (200.0 * 150.0 * 3.0), 1.5) << "mean channel difference";
    EXPECT_LE(worst, 16);
}

TEST(ImageEffectFieldsTest, ASceneFileSetsEveryFieldAndABadModeNamesItsPath) {
    testing::UiTestScene ui;
    registerTypes();
    auto assets = std::make_shared<PrefabMemoryAssets>();
    auto prefab = [](const std::string& fields) {
        return R"({"name": "Photo", "components": [{"type": "Image"}, {"type": "ImageEffect", )"
               R"("fields": )" +
               fields + "}]}";
    };
    Object& o = Prefab::fromString(prefab(R"({"effectMode": "Sepia", "effectFactor": 0.5,
                                   "colorMode": "Subtract", "effectColor": "#336699",
                                   "colorFactor": 0.25, "blurMode": "Medium", "blurFactor": 2})"),
                                   "photo.json", assets)
                    .instantiate(ui.canvasObject);
    auto* e = o.getComponent<ImageEffect>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->effectMode, render::EffectMode::Sepia);
    EXPECT_EQ(e->effectFactor, 0.5f);
    EXPECT_EQ(e->colorMode, render::ColorMode::Subtract);
    EXPECT_EQ(e->colorFactor, 0.25f);
    EXPECT_EQ(e->blurMode, render::BlurMode::Medium);
    EXPECT_EQ(e->blurFactor, 2.0f);
    const auto* type = Registry::instance().find("ImageEffect");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->findField("effectFactor")->setFloat) << "animation curves can drive it";
    EXPECT_TRUE(type->findField("colorFactor")->setFloat);

    try {
        Prefab::fromString(prefab(R"({"effectMode": "Sepiaa"})"), "photo.json", assets)
            .instantiate(ui.canvasObject);
        ADD_FAILURE() << "expected a PrefabError";
    } catch (const PrefabError& e) {
        EXPECT_EQ(e.jsonPath(), "/components/1/fields/effectMode") << e.what();
        EXPECT_NE(e.reason().find("Grayscale, Sepia, Negative, Pixelate"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace eng::ui
