/*
 * Plays burns on a photo frame by frame on a fixed clock and checks the dissolve cutoff, the
 * children and the callbacks. A BurnScene builds the photo from prefab text, and frame() advances
 * the clock, passes it to eng::Time and then runs the scene, so results depend on frame counts.
 * The first frame already starts a burn, so a test that wants its own burn first lets that one
 * finish with runBurn(). The time and the target rate are global state, which the fixture sets up
 * and puts back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/audio/BurnEffect.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/DissolveShader.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace {

using zorvik::UI::BurnEffect;

// A photo that burns, with a shown and a hidden child, on a fixed clock.
class BurnScene {
  public:
    // The fields text is spliced in right after the BurnoffShader value, so it must be empty or
    // begin with a comma.
    BurnScene(double step, int targetFrameRate, const std::string& fields = "") : clock_(step) {
        zorvik::registerAppTypes();
        eng::Time::reset();
        eng::Application::setTargetFrameRate(targetFrameRate);
        const std::string prefab =
            R"({"name": "Photo", "components": [{"type": "Image"}, {"type": "BurnEffect",
                "fields": {"BurnoffShader": {"shader": "UI/Dissolve", "floats": {"_EdgeWidth": 0.05}})" +
            fields +
            R"(}}], "children": [{"name": "Frame"}, {"name": "Hidden", "active": false}]})";
        eng::Prefab::fromString(prefab, "burn test").instantiate(&scene_.root());
    }
    ~BurnScene() {
        eng::Application::setTargetFrameRate(eng::Application::kNoTargetFrameRate);
        eng::Time::reset();
    }

    void frame() {
        clock_.advanceFrame();
        eng::Time::beginFrame(clock_);
        scene_.runFrame({});
    }
    BurnEffect& burn() { return *photo().getComponent<BurnEffect>(); }
    eng::Object& photo() { return *scene_.findByPath("/Photo"); }
    eng::Object& child(const char* name) { return *photo().find(name); }
    // Without a material the result is -1, which cannot be mistaken for the 0 of an intact image.
    float cutoff() {
        const auto& material = photo().getComponent<eng::ui::Image>()->material;
        return material ? material->getFloat("_Cutoff") : -1.0f;
    }

    // Runs frames until the running burn ends; returns the cutoffs seen after each frame.
    std::vector<float> runBurn() {
        std::vector<float> seen;
        // The limit ends the loop even if a burn never does. The cutoff is read after each frame,
        // so the last entry belongs to the frame that ended the burn.
        for (int i = 0; i < 1000 && burn().isBurning(); ++i) {
            frame();
            seen.push_back(cutoff());
        }
        return seen;
    }

  private:
    eng::Scene scene_{"burn"};
    eng::FixedStepClock clock_;
};

// Counts strict rises from 0; the drop at the end of a burn adds nothing, so 0.5, 1, 0 gives 2.
int risingSteps(const std::vector<float>& cutoffs) {
    int steps = 0;
    float previous = 0.0f;
    for (const float c : cutoffs) {
        steps += c > previous ? 1 : 0;
        previous = c;
    }
    return steps;
}

TEST(BurnEffect, ABurnTakesOneStepPerFrameOfTheTargetRateAndEndsIntact) {
    struct Case {
        double clockStep;
        int targetFrameRate;
        int steps;
    };
    for (const Case c :
         {Case{1.0 / 30, 30, 30}, Case{1.0 / 60, eng::Application::kNoTargetFrameRate, 60}}) {
        SCOPED_TRACE(c.steps);
        BurnScene scene(c.clockStep, c.targetFrameRate);
        scene.frame();  // starting the component starts a burn
        ASSERT_TRUE(scene.burn().isBurning());
        EXPECT_TRUE(scene.child("Frame").activeSelf()) << "children hide one frame later";
        std::vector<float> cutoffs = scene.runBurn();
        EXPECT_EQ(risingSteps(cutoffs), c.steps);
        const float step = 1.0f / static_cast<float>(c.steps);
        EXPECT_NEAR(cutoffs.front(), step, 1e-6f);
        // The last entry is already back at 0, so the full dissolve is the one before it: with 30
        // steps the cutoffs climb from 1/30 to 1 and then fall to 0.
        EXPECT_NEAR(cutoffs[cutoffs.size() - 2], 1.0f, 1e-4f) << "dissolved completely";
        EXPECT_EQ(scene.cutoff(), 0.0f) << "the image comes back at once";
        EXPECT_TRUE(scene.child("Frame").activeSelf());
        EXPECT_FALSE(scene.child("Hidden").activeSelf()) << "a child hidden before stays hidden";
        EXPECT_TRUE(scene.burn().DisabledChildren.empty());
    }
}

TEST(BurnEffect, ASecondBeginDuringABurnIsIgnoredAndTheFirstCallbackRunsOnce) {
    BurnScene scene(1.0 / 30, 30);
    scene.frame();
    scene.runBurn();
    int firstCalls = 0;
    int secondCalls = 0;
    int completions = 0;
    // Added after the starting burn has finished, so only the burn begun below is counted.
    scene.burn().onBurnComplete.addListener([&] { ++completions; });
    scene.burn().Begin([&] { ++firstCalls; });
    const auto material = scene.burn().ShaderInstance;
    scene.frame();
    EXPECT_FALSE(scene.child("Frame").activeSelf()) << "hidden while burning";
    scene.burn().Begin([&] { ++secondCalls; });
    EXPECT_EQ(scene.burn().ShaderInstance, material) << "the running burn keeps its material";
    scene.runBurn();
    // One more frame gives a late or repeated callback the chance to show up in the counts.
    scene.frame();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(completions, 1);
}

TEST(BurnEffect, EveryBurnDrawsThroughItsOwnCopyCarryingTheColours) {
    BurnScene scene(1.0 / 30, 30,
                    R"(, "TintColor": [1, 1, 1, 0.5], "BoarderColor": [1, 0.5, 0, 1])");
    scene.frame();
    const auto first = scene.burn().ShaderInstance;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shaderName(), eng::render::DissolveShader::kName);
    EXPECT_EQ(first->getColor("_Tint").a, 0.5f);
    EXPECT_EQ(first->getColor("_Boarder").g, 0.5f);
    EXPECT_EQ(first->getFloat("_EdgeWidth"), 0.05f) << "copied from the scene's material";
    scene.runBurn();
    scene.burn().statanim();
    EXPECT_NE(scene.burn().ShaderInstance, first);
}

TEST(BurnEffect, ABurnCutShortByDeactivationBringsTheChildrenBackWithoutItsCallback) {
    BurnScene scene(1.0 / 30, 30);
    scene.frame();
    scene.runBurn();
    int calls = 0;
    scene.burn().Begin([&] { ++calls; });
    scene.frame();
    scene.frame();
    scene.photo().setActive(false);
    // No frame runs after the deactivation, so setActive itself has to bring back the children and
    // the cutoff.
    EXPECT_TRUE(scene.child("Frame").activeSelf());
    EXPECT_EQ(scene.cutoff(), 0.0f);
    scene.photo().setActive(true);
    // A burn takes 30 steps here, so within 40 frames one that carried on would have ended and
    // called back.
    for (int i = 0; i < 40; ++i) {
        scene.frame();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(scene.burn().isBurning());
}

}  // namespace
