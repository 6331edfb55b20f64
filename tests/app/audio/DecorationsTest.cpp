/*
 * Builds small prefabs and checks that decoration components follow what drives them: an overlay's
 * colour, points and targets that move, the song's pause signal, or direct play and stop calls. A
 * DecorScene finds objects by path and advances a 30 fps clock by one step per frame, so 30 frames
 * are one second. SongPaused and VectorAnimationControl::_instance are static and not tied to one
 * scene, so tests raise the signal by hand and clear the instance around the test that relies on
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/audio/AudioSyncColor.h"
#include "app/audio/EnableParticles.h"
#include "app/audio/Follow.h"
#include "app/audio/ImageEffectAnimationControl.h"
#include "app/audio/LineRenderUpdater.h"
#include "app/audio/OverlayColorSet.h"
#include "app/audio/ParticleColor.h"
#include "app/audio/VectorAnimationControl.h"
#include "app/editor/FetchServerData.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"

namespace {

// Objects of a bundle-like prefab (so every component comes with its registered fields), on a
// fixed 30 fps clock.
class DecorScene {
  public:
    explicit DecorScene(const std::string& prefab) {
        zorvik::registerAppTypes();
        eng::Time::reset();
        eng::Prefab::fromString(prefab, "decorations test").instantiate(&scene_.root());
    }
    // eng::Time is global, so it is reset here as well as in the constructor to keep one test's
    // clock out of the next.
    ~DecorScene() { eng::Time::reset(); }

    void frame() {
        clock_.advanceFrame();
        eng::Time::beginFrame(clock_);
        scene_.runFrame({});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // The path starts at the scene root and must exist, because the result is dereferenced without
    // a check; component() also needs the object to carry a T.
    eng::Object& object(const std::string& path) { return *scene_.findByPath(path); }
    template <typename T>
    T& component(const std::string& path) {
        return *object(path).getComponent<T>();
    }

  private:
    eng::Scene scene_{"decorations"};
    eng::FixedStepClock clock_{1.0 / 30.0};
};

// Rounding to bytes moves the colour enough to tell it from the original: 0.3 * 255 = 76.5 rounds
// to 77, which gives about 0.302, and 0.9 becomes 230 / 255, about 0.902.
TEST(ParticleColor, EveryLiveParticleTakesTheOverlaysColourOfThisFrameIn8Bits) {
    DecorScene scene(R"({"name": "Root", "children": [
        {"name": "Overlay", "components": [{"type": "Image"}, {"type": "AudioSyncColor"}]},
        {"name": "Sparks", "components": [
           {"type": "ParticleSystem", "fields": {"maxParticles": 50, "rateOverTime": 300,
                                                 "startLifetime": 10}},
           {"type": "ParticleColor", "fields": {"SyncColor": "@/Root/Overlay#AudioSyncColor"}}]}]})");
    // Switched off so that it does not drive the image's colour while the test sets it by hand;
    // ParticleColor still refers to it.
    scene.component<zorvik::AudioSyncColor>("/Root/Overlay").setEnabled(false);
    auto& overlay = scene.component<eng::ui::Image>("/Root/Overlay");
    auto& sparks = scene.component<eng::render::ParticleSystem>("/Root/Sparks");
    // Particles live 10 s, so those born under the first green are still there in the second pass
    // and must change colour too, not just the new ones.
    for (const float green : {0.3f, 0.9f}) {
        overlay.color = {1.0f, green, 0.0f, 1.0f};
        scene.frames(3);
        std::vector<eng::render::ParticleSystem::Particle> live(50);
        const int n = sparks.getParticles(live);
        ASSERT_GT(n, 0);
        const float inBytes = std::round(green * 255.0f) / 255.0f;
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(live[static_cast<std::size_t>(i)].startColor.g, inBytes) << i;
        }
        // The component keeps the unrounded colour; only the particles get the byte steps.
        EXPECT_EQ(scene.component<zorvik::ParticleColor>("/Root/Sparks").color.g, green);
    }
}

TEST(EnableParticles, PausesAndPlaysWithTheSongAndWithoutASystemDoesNothing) {
    DecorScene scene(R"({"name": "Root", "children": [
        {"name": "Sparks", "components": [{"type": "ParticleSystem"}, {"type": "EnableParticles"}]},
        {"name": "Bare", "components": [{"type": "EnableParticles"}]}]})");
    scene.frame();
    auto& sparks = scene.component<eng::render::ParticleSystem>("/Root/Sparks");
    // The signal carries true for paused. No frame runs before the check, so the listener has to
    // act within raise().
    zorvik::FetchServerData::SongPaused.raise(true);
    EXPECT_TRUE(sparks.isPaused());
    zorvik::FetchServerData::SongPaused.raise(false);
    EXPECT_TRUE(sparks.isPlaying());
    scene.component<zorvik::EnableParticles>("/Root/Bare").Enable(true);  // no system: no-op
    scene.object("/Root/Sparks").setActive(false);
    scene.object("/Root/Sparks").setActive(true);
    zorvik::FetchServerData::SongPaused.raise(true);
    EXPECT_TRUE(sparks.isPaused()) << "listens again once active";
}

// The width and the points are set on the updater, not on the renderer, so after one frame the
// renderer must have received both.
TEST(LineRenderUpdater, TheLinePassesThroughItsPointsWhereverTheyMove) {
    DecorScene scene(R"({"name": "Root", "children": [
        {"name": "Line", "rect": {"anchoredPosition": [100, 50]},
         "components": [{"type": "LineRenderer"},
           {"type": "LineRenderUpdater", "fields": {"width": 7,
              "linePos": ["@/Root/A", "@/Root/B", "@/Root/C"], "lineRenderer": "@/Root/Line#LineRenderer"}}]},
        {"name": "A", "rect": {"anchoredPosition": [0, 0]}},
        {"name": "B", "rect": {"anchoredPosition": [200, 0]}},
        {"name": "C", "rect": {"anchoredPosition": [200, 300]}}]})");
    scene.frame();
    auto& line = scene.component<eng::render::LineRenderer>("/Root/Line");
    ASSERT_EQ(line.positionCount(), 3);
    EXPECT_FLOAT_EQ(line.width, 7.0f);
    // C goes from (200, 300) to (-40, 10). Less the line's offset of (100, 50) that is (-140,
    // -40), whereas a point read only once would stay at (100, 250).
    scene.object("/Root/C").rectTransform().setAnchoredPosition({-40, 10});
    scene.frame();
    // Points in the line's own space: the world position less the line's offset.
    const std::vector<eng::Vector3> expected = {{-100, -50}, {100, -50}, {-140, -40}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(line.positions[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(line.positions[i].y, expected[i].y, 1e-3) << i;
    }
}

TEST(Follow, GlidesToTheTargetIn2SecondsEasedOutAndRestartsWhenTheTargetMoves) {
    DecorScene scene(R"({"name": "Root", "children": [
        {"name": "Target", "rect": {"anchoredPosition": [300, 0]}},
        {"name": "Follower", "components": [{"type": "Follow", "fields": {"target": "@/Root/Target"}}]}]})");
    auto x = [&] { return scene.object("/Root/Follower").rectTransform().position().x; };
    scene.frames(30);  // 1 s of 2: ease-out quad is at 1 - 0.5^2 = 0.75
    // Halfway through, the follower covers about 300 / 60 = 5 units a frame, so a tolerance of 0.5
    // also catches a move that begins one frame late.
    EXPECT_NEAR(x(), 225.0f, 0.5f);
    scene.frames(30);
    EXPECT_NEAR(x(), 300.0f, 1e-3f);
    scene.frames(10);
    EXPECT_NEAR(x(), 300.0f, 1e-3f) << "holds at the target";
    scene.object("/Root/Target").rectTransform().setAnchoredPosition({0, 0});
    scene.frames(30);
    // The new move runs from 300 down to 0 and is 0.75 done after one second: 300 - 225 = 75.
    EXPECT_NEAR(x(), 75.0f, 0.5f) << "a new 2 s move from where it was";
    scene.frames(30);
    EXPECT_NEAR(x(), 0.0f, 1e-3f);
}

// Two animated objects, one switched off, driven by the song's pause and by the preview's
// play and stop.
constexpr const char* kAnimated = R"({"name": "Root", "components": [
    {"type": "OverlayColorSet", "fields": {"beatColors": [], "animators": ["@/Root/A#Animator", "@/Root/B#Animator"]}},
    {"type": "VectorAnimationControl", "fields": {"otherAnimator": ["@/Root/A#Animator", "@/Root/B#Animator"]}}],
  "children": [{"name": "A", "components": [{"type": "Animator"}]},
               {"name": "B", "components": [{"type": "Animator", "enabled": false}]}]})";

// B starts disabled but is still driven: the pause sets its speed to 0 too, and resuming switches
// it on.
TEST(OverlayColorSet, AnimatorsHaltWhileTheSongIsPausedAndPlayOnEnabledAfter) {
    DecorScene scene(kAnimated);
    scene.frame();
    auto& a = scene.component<eng::Animator>("/Root/A");
    auto& b = scene.component<eng::Animator>("/Root/B");
    zorvik::FetchServerData::SongPaused.raise(true);
    EXPECT_EQ(a.speed, 0.0f);
    EXPECT_EQ(b.speed, 0.0f);
    zorvik::FetchServerData::SongPaused.raise(false);
    EXPECT_EQ(a.speed, 1.0f);
    EXPECT_TRUE(b.enabled());
    scene.object("/Root").setActive(false);
    zorvik::FetchServerData::SongPaused.raise(true);
    EXPECT_EQ(a.speed, 1.0f) << "an inactive object does not listen";
}

TEST(VectorAnimationControl, TheFirstCreatedPlaysAndStopsItsAnimatorsWhichStayEnabled) {
    // The first control created holds the instance, and other tests here create controls as well,
    // so it must be cleared before this scene is built.
    zorvik::VectorAnimationControl::_instance.reset();
    DecorScene scene(kAnimated);
    scene.frame();
    auto* control = zorvik::VectorAnimationControl::_instance.get();
    ASSERT_EQ(control, scene.object("/Root").getComponent<zorvik::VectorAnimationControl>());
    auto& a = scene.component<eng::Animator>("/Root/A");
    auto& b = scene.component<eng::Animator>("/Root/B");
    control->playAnimation();
    EXPECT_TRUE(b.enabled());
    // Stopping works through the speed alone. The next play therefore has to set it back to 1,
    // since an enabled animator at speed 0 would stand still.
    control->stopAnimation();
    EXPECT_EQ(a.speed, 0.0f);
    EXPECT_EQ(b.speed, 0.0f);
    EXPECT_TRUE(a.enabled());
    EXPECT_TRUE(b.enabled());
    control->playAnimation();
    EXPECT_EQ(b.speed, 1.0f);
    zorvik::VectorAnimationControl::_instance.reset();
}

// Colours are given both as hex text and as number arrays, and the animator lists are empty, so
// the two frames also run the components with nothing to drive.
TEST(Decorations, BundlesCanPlaceEveryDecorationByName) {
    DecorScene scene(R"({"name": "Root", "components": [{"type": "ImageEffectAnimationControl"},
        {"type": "OverlayColorSet", "fields": {"beatColors": ["#ff0000"], "restColor": [0, 0, 0, 0],
                                               "animators": []}},
        {"type": "VectorAnimationControl", "fields": {"otherAnimator": []}}]})");
    scene.frames(2);
    EXPECT_NE(scene.object("/Root").getComponent<zorvik::ImageEffectAnimationControl>(), nullptr);
}

}  // namespace
