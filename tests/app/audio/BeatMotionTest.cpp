/*
 * Plays scripted spectrum levels through small scenes built from prefab text and checks, frame by
 * frame, how the beat-driven components change scale, position, colour, effect factors and
 * particle speed. BeatScene ties a scene to a fixed clock, so a test addresses a moment by its
 * 1-based frame number. Most expectations follow one timeline: the motion starts on the beat's
 * frame, reaches its target framesToTarget() frames later, ends on the frame after, and then eases
 * back or holds. The clock state in eng::Time is shared by the program, so only one BeatScene may
 * be alive at a time. The replaced global operator new serves the allocation test at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "ScriptedSpectrum.h"
#include "app/AppTypes.h"
#include "app/audio/AudioSyncColor.h"
#include "app/audio/AudioSyncGray.h"
#include "app/audio/AudioSyncPosition.h"
#include "app/audio/AudioSyncScale.h"
#include "app/audio/AudioSyncShake.h"
#include "app/audio/BeatLerp.h"
#include "app/audio/EnableParticles.h"
#include "app/audio/PartileSync.h"
#include "app/editor/FetchServerData.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageEffect.h"

namespace {

// Constant-initialised, so operator new can read it even while other static objects are still
// being constructed.
std::atomic<bool> countAllocations{false};
// Atomic because any thread of the program may pass through operator new while a test is counting.
std::atomic<long> allocations{0};

}  // namespace

// Counts this program's allocations while a test asks for it.
void* operator new(std::size_t size) {
    // Relaxed order is enough: the flag and the counter publish no other data.
    if (countAllocations.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would look like a failed allocation here; asking for one
    // byte gives a zero-size request a unique pointer.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Both forms of delete must be replaced along with new, since the memory comes from malloc and has
// to go back through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using beat_test::levels;
using beat_test::ScriptedSpectrum;
using eng::Vector3;

constexpr float kEqual = 1e-5f;  // the members' own equality distance

// A scene with a scripted sampler and the objects of a prefab (written in the scene file format
// the bundles use, so the members come with their registered fields), stepped on a fixed clock.
class BeatScene {
  public:
    // Takes the seconds per frame, one sampler level per frame, and the prefab text. No frame has
    // run when it returns, so a test can still change component fields before frame 1.
    BeatScene(double frameStep, std::vector<float> levelsPerFrame, const std::string& prefab)
        : clock_(frameStep) {
        // The prefab names its components by type string, so the types must be registered before
        // the text is instantiated.
        zorvik::registerAppTypes();
        eng::Time::reset();
        // The sampler enters the scene ahead of the prefab, so it is already there when the
        // prefab's components wake.
        auto& sampler =
            eng::Object::create("Spectrum", &scene_.root()).addComponent<ScriptedSpectrum>();
        sampler.levels = std::move(levelsPerFrame);
        eng::Prefab::fromString(prefab, "beat test").instantiate(&scene_.root());
    }
    // Leaves the shared time as the next scene expects to find it, also when a loop builds several
    // scenes in one test.
    ~BeatScene() { eng::Time::reset(); }

    // Runs one frame; returns its 1-based number.
    long long frame() {
        // The order matters: the clock moves first, Time takes its delta from the moved clock, and
        // only then do the components run and read it.
        clock_.advanceFrame();
        eng::Time::beginFrame(clock_);
        scene_.runFrame({});
        return ++frames_;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // The path must name an existing object, and component<T>() further needs that object to hold
    // a T: both results are dereferenced without a check.
    eng::Object& object(const std::string& path) const { return *scene_.findByPath(path); }
    template <typename T>
    T& component(const std::string& path) const {
        return *object(path).getComponent<T>();
    }

  private:
    eng::Scene scene_{"beats"};
    eng::FixedStepClock clock_;
    long long frames_ = 0;
};

// Frames from a beat until its motion has reached the target: the first frame whose accumulated
// frame time reaches timeToBeat (0.05 s by default). The motion ends on the frame after.
int framesToTarget(double frameStep, double timeToBeat = 0.05) {
    // With the default 0.05 s this gives 2 frames at 30 fps (1.5 rounded up), 3 at 60 fps and 5 at
    // 100 fps. The small subtraction keeps an exact quotient such as 3 from becoming 4 when the
    // division lands a hair above it.
    return static_cast<int>(std::ceil(timeToBeat / frameStep - 1e-4));
}

// Silence, then a level of 2 from frame 11 on: one rising crossing of the default bias at frame
// 11, later than the default timeStep at 30 and at 60 fps.
constexpr int kBeatFrame = 11;
// Frame 11 comes about 0.37 s into the song at 30 fps and 0.18 s at 60 fps, both past the 0.15 s
// timeStep. Because the level stays high afterwards, it never crosses the bias upwards again, so
// the later frames show one undisturbed motion and its easing.
std::vector<float> oneBeat() {
    return levels({{0.0f, kBeatFrame - 1}, {2.0f, 1}});
}

// Builds an object named "Photo". The caller joins several components with commas, and a non-empty
// rect must end in its own comma because the components key follows it directly.
std::string photo(const std::string& components, const std::string& rect = "") {
    return R"({"name": "Photo", )" + rect + R"("components": [)" + components + "]}";
}

// Both factors start at 0.7, a value that differs from the 0, 0.4 and 1 the tests expect to be
// written, so an untouched factor can be told from a driven one.
constexpr const char* kImageWithEffect =
    R"({"type": "Image"}, {"type": "ImageEffect", "fields": {"effectMode": "Grayscale",
        "effectFactor": 0.7, "colorFactor": 0.7}})";

// At 30 fps the scale runs 1, 1.0667, 1.1 and at 60 fps 1, 1.0333, 1.0667, 1.1. The last step is
// clamped: at 30 fps two frames add up to 0.067 s, yet the scale stops at 1.1.
TEST(AudioSyncScale, DefaultsPulseTo1point1ThenRelaxByTwiceTheFrameTimePerFrame) {
    for (const int fps : {30, 60}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const double dt = 1.0 / fps;
        BeatScene scene(dt, oneBeat(), photo(R"({"type": "AudioSyncScale"})"));
        auto scale = [&] { return scene.object("Photo").rectTransform().localScale().x; };
        // The first motion step adds no time, so the scale is still 1 here; the first visible
        // change comes one frame later.
        scene.frames(kBeatFrame);
        EXPECT_FLOAT_EQ(scale(), 1.0f) << "the beat's frame starts from where the photo is";
        const int k = framesToTarget(dt);
        for (int step = 1; step < k; ++step) {
            scene.frame();
            EXPECT_NEAR(scale(), 1.0 + 0.1 * step * dt / 0.05, kEqual) << "step " << step;
        }
        scene.frame();
        EXPECT_NEAR(scale(), 1.1, kEqual) << "at the beat pose within 0.05 s";
        scene.frame();
        EXPECT_NEAR(scale(), 1.1, kEqual) << "the motion ends on the following frame";
        // Easing starts only after the frame that ended the motion, so this is the full 1.1 from
        // which the ratios are measured.
        float previous = scale();
        for (int f = 0; f < 30; ++f) {
            scene.frame();
            // Each frame covers 2 x frame time of the distance that remains to 1.
            EXPECT_NEAR((scale() - 1.0) / (previous - 1.0), 1.0 - 2.0 * dt, 1e-4);
            // Comparing with the previous frame tests the rate itself: the remaining distance
            // shrinks by 14/15 per frame at 30 fps and 29/30 at 60 fps. It approaches 1 without
            // arriving, so after 30 frames the scale still lies strictly between 1 and 1.1.
            previous = scale();
        }
        EXPECT_LT(scale(), 1.1f);
        EXPECT_GT(scale(), 1.0f);
    }
}

// The zero level between the two peaks is what allows a second rising crossing, and the short
// timeStep lets that beat count although it comes only 0.02 s after the first.
TEST(AudioSyncScale, ABeatDuringTheMotionRestartsItFromThePartlyScaledPhoto) {
    // 100 fps, timeStep 0.01 s: a beat at frame 21, a second one 0.02 s later.
    BeatScene scene(0.01, levels({{0.0f, 20}, {2.0f, 1}, {0.0f, 1}, {2.0f, 1}, {0.0f, 1}}),
                    photo(R"({"type": "AudioSyncScale", "fields": {"timeStep": 0.01}})"));
    auto scale = [&] { return scene.object("Photo").rectTransform().localScale().x; };
    // Frame 22 is one step of 0.01 s into a motion of 0.05 s: 1 + 0.1 x 0.2 = 1.02.
    scene.frames(22);
    EXPECT_NEAR(scale(), 1.02, kEqual);  // a fifth of the way
    scene.frame();
    EXPECT_NEAR(scale(), 1.02, kEqual) << "the second motion starts where the first one stopped";
    // The new motion covers the remaining 0.08 in a full 0.05 s, so its first step adds 0.016 and
    // gives 1.036. Had the old motion gone on as well, the scale would be further along.
    scene.frame();
    EXPECT_NEAR(scale(), 1.02 + 0.08 * 0.2, kEqual);
    // Steps two to five of the second motion, which bring its elapsed time to 0.05 s.
    scene.frames(4);
    EXPECT_NEAR(scale(), 1.1, kEqual) << "0.05 s after the second beat";
}

// The effect switches of the two members that drive an image effect, and onlyGray.
TEST(BeatMotion, EffectFactorsDuringAndAfterTheMotionAndOnlyGrayKeepsTheGeometry) {
    struct Case {
        std::string name;
        std::string member;  // fields of the member, besides its _effect
        bool position;       // AudioSyncPosition, else AudioSyncScale
        // The "during" values hold from the beat's own frame until the target is reached, the
        // "after" values once the motion has ended. Where both are 0.7 the member must leave that
        // factor alone. The flashing cases differ in direction: scale goes from 0.4 to 0, position
        // from 0 to 0.4.
        float effectDuring, effectAfter, colorDuring, colorAfter;
        bool moves;
    };
    const Case cases[] = {
        {"scale", R"("grayScaleVal": 1)", false, 0.0f, 1.0f, 0.7f, 0.7f, true},
        {"scale onlyGray", R"("grayScaleVal": 1, "onlyGray": true)", false, 0.0f, 1.0f, 0.7f, 0.7f,
         false},
        {"scale flashing", R"("flashing": true)", false, 0.7f, 0.7f, 0.4f, 0.0f, true},
        {"position", R"("grayScaleVal": 1, "beatScale": [100, 0, 0])", true, 0.0f, 1.0f, 0.7f, 0.7f,
         true},
        {"position onlyGray", R"("grayScaleVal": 1, "onlyGray": true, "beatScale": [100, 0, 0])",
         true, 0.0f, 1.0f, 0.7f, 0.7f, false},
        {"position flashing", R"("flashing": true, "beatScale": [100, 0, 0])", true, 0.7f, 0.7f,
         0.0f, 0.4f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string type = c.position ? "AudioSyncPosition" : "AudioSyncScale";
        // The "@/Photo#ImageEffect" reference points at the effect on the same object, which is
        // why the image and its effect are part of each prefab here.
        const std::string member = R"({"type": ")" + type + R"(", "fields": {)" + c.member +
                                   R"(, "_effect": "@/Photo#ImageEffect"}})";
        // Away from both poses, so any move shows.
        const std::string rect =
            R"("rect": {"anchoredPosition": [30, 40], "localScale": [0.8, 0.8, 0.8]}, )";
        BeatScene scene(1.0 / 30, oneBeat(),
                        photo(std::string(kImageWithEffect) + ", " + member, rect));
        auto& effect = scene.component<eng::ui::ImageEffect>("Photo");
        auto& rt = scene.object("Photo").rectTransform();
        // Reads only the property that the member under test drives, so one set of checks serves
        // both types.
        auto pose = [&] { return c.position ? rt.localPosition() : rt.localScale(); };
        const Vector3 before = pose();
        // Stops one frame short of the beat, so the loop below sees the beat's own frame as motion
        // step 0.
        scene.frames(kBeatFrame - 1);
        EXPECT_FLOAT_EQ(effect.effectFactor, 0.7f) << "untouched before the first beat";
        const int k = framesToTarget(1.0 / 30);
        // Runs k + 1 frames, 11 to 13 at 30 fps: the beat's frame plus the k frames up to the
        // target. The motion has not ended yet, so the "after" values must not show.
        for (int f = 0; f <= k; ++f) {
            scene.frame();
            EXPECT_FLOAT_EQ(effect.effectFactor, c.effectDuring) << "motion step " << f;
            EXPECT_FLOAT_EQ(effect.colorFactor, c.colorDuring) << "motion step " << f;
        }
        // The first of these frames ends the motion and writes the "after" values; the other two
        // show that the values persist.
        scene.frames(3);
        EXPECT_FLOAT_EQ(effect.effectFactor, c.effectAfter);
        EXPECT_FLOAT_EQ(effect.colorFactor, c.colorAfter);
        if (c.moves) {
            EXPECT_NE(pose(), before);
        } else {
            EXPECT_EQ(pose(), before) << "onlyGray never changes the geometry";
        }
    }
}

// The offsets are random, so the test checks their bounds, that they change, and the fixed z of
// -10. onlyGray does not suppress the shake itself, only the way back to rest.
TEST(AudioSyncShake, ShakesAroundTheCentreAndOnlyGrayDoesNotGlideBack) {
    for (const bool onlyGray : {false, true}) {
        SCOPED_TRACE(onlyGray ? "onlyGray" : "plain");
        const std::string layer = R"({"name": "Layer", "rect": {"anchoredPosition": [50, 60]},
            "components": [{"type": "AudioSyncShake", "fields": {"magnitude": 8,
              "beatScale": [1, 1, 0], "grayScaleVal": 1, "onlyGray": )" +
                                  std::string(onlyGray ? "true" : "false") + R"(,
              "_effectArr": ["@/Layer/photo0#ImageEffect", "", "@/Layer/photo1#ImageEffect"]}}],
            "children": [
              {"name": "photo0", "components": [)" +
                                  kImageWithEffect + R"(]},
              {"name": "photo1", "components": [)" +
                                  kImageWithEffect + R"(]}]})";
        BeatScene scene(1.0 / 30, oneBeat(), layer);
        auto& rt = scene.object("Layer").rectTransform();
        auto& e0 = scene.component<eng::ui::ImageEffect>("Layer/photo0");
        auto& e1 = scene.component<eng::ui::ImageEffect>("Layer/photo1");
        scene.frames(kBeatFrame - 1);
        // Here k is 2, so the loop records three positions, including one on the beat's frame:
        // unlike the scale, the shake moves on its first step.
        const int k = framesToTarget(1.0 / 30);
        std::vector<Vector3> shaken;
        for (int f = 0; f <= k; ++f) {
            scene.frame();
            const Vector3 p = rt.localPosition();
            EXPECT_LE(std::fabs(p.x), 8.0f);
            EXPECT_LE(std::fabs(p.y), 8.0f);
            EXPECT_FLOAT_EQ(p.z, -10.0f);
            EXPECT_FLOAT_EQ(e0.effectFactor, 0.0f);
            EXPECT_FLOAT_EQ(e1.effectFactor, 0.0f);
            shaken.push_back(p);
        }
        EXPECT_NE(shaken.front(), shaken.back()) << "a new offset every step";
        scene.frame();  // the motion ends
        EXPECT_FLOAT_EQ(e0.effectFactor, 1.0f);
        EXPECT_FLOAT_EQ(e1.effectFactor, 1.0f);
        // Taken on the frame that ends the motion, before any easing, so exactly ten eased frames
        // follow it.
        const Vector3 ended = rt.localPosition();
        scene.frames(10);
        // z is the only coordinate with a known starting value, hence the one to measure: -10 x
        // (14/15)^10 is about -5.016 after ten frames.
        if (onlyGray) {
            EXPECT_EQ(rt.localPosition(), ended) << "stays where the last shake left it";
        } else {
            // Towards restScale (0, 0, 0): a fraction 2 x frame time per frame.
            EXPECT_NEAR(rt.localPosition().z, -10.0 * std::pow(1.0 - 2.0 / 30, 10), 1e-3);
        }
    }
}

// Repeating the beat three times shows that each pulse reaches the full target from wherever the
// previous fade had got to, not just from the starting black.
TEST(AudioSyncColor, PulsesToWhiteWithoutBeatColoursAndToTheOnlyColourWithOne) {
    struct Case {
        std::string name;
        std::string beatColors;
        eng::Color expected;
    };
    const Case cases[] = {
        {"no beat colours", "[]", eng::Color::white()},
        {"one beat colour", R"(["#FF0000FF"])", eng::Color{1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three beats: at frames 11, 31 and 51.
        BeatScene scene(
            1.0 / 30,
            levels(
                {{0.0f, 10}, {2.0f, 1}, {0.0f, 19}, {2.0f, 1}, {0.0f, 19}, {2.0f, 1}, {0.0f, 1}}),
            photo(R"({"type": "Image", "fields": {"color": "#000000FF"}},
                                 {"type": "AudioSyncColor", "fields": {"beatColors": )" +
                  c.beatColors + R"(, "restColor": "#00000000"}})"));
        auto& image = scene.component<eng::ui::Image>("Photo");
        auto& sync = scene.component<zorvik::AudioSyncColor>("Photo");
        const int k = framesToTarget(1.0 / 30);
        long long frame = 0;
        for (const long long beatFrame : {11, 31, 51}) {
            // Stops on the frame where the motion reaches its target, 13, 33 and 53, before the
            // fade can begin.
            while (frame < beatFrame + k) {
                frame = scene.frame();
            }
            EXPECT_TRUE(zorvik::beat::equal(image.color, c.expected)) << "beat at " << beatFrame;
            EXPECT_TRUE(zorvik::beat::equal(sync._curr, c.expected));
            // One frame ends the motion and five are left for the fade. frames() returns nothing,
            // so the local frame number is advanced by hand to stay in step with the scene.
            scene.frames(6);
            frame += 6;
            EXPECT_LT(image.color.a, 0.99f) << "fading back to the clear rest colour";
        }
    }
}

// Unlike the scale, this member does not ease back: the factor goes 1, 0.333, 0 on frames 11 to 13
// and is 1 again on frame 14.
TEST(AudioSyncGray, BeatScaleZeroFadesTheEffectOutThenJumpsToFull) {
    BeatScene scene(1.0 / 30, oneBeat(),
                    photo(std::string(kImageWithEffect) + R"(, {"type": "AudioSyncGray",
                          "fields": {"beatScale": 0, "_effect": "@/Photo#ImageEffect"}})"));
    auto& effect = scene.component<eng::ui::ImageEffect>("Photo");
    // Overrides the 0.7 from the prefab so that the fade starts from the full effect.
    effect.effectFactor = 1.0f;
    scene.frames(kBeatFrame);
    EXPECT_FLOAT_EQ(effect.effectFactor, 1.0f);
    scene.frame();
    EXPECT_NEAR(effect.effectFactor, 1.0 - (1.0 / 30) / 0.05, 1e-6);
    scene.frame();
    EXPECT_EQ(effect.effectFactor, 0.0f) << "faded out within timeToBeat";
    scene.frame();
    EXPECT_EQ(effect.effectFactor, 1.0f) << "then the full effect, not the beat value";
    scene.frames(10);
    EXPECT_EQ(effect.effectFactor, 1.0f) << "nothing moves between beats";
}

// A float motion lands on a target that a + (b - a) x 1 may miss by a rounding step (from an
// effect factor of 1, beatScale 0.05 lands on 0.050000012): it must end all the same, leaving
// the beat state, so the next beat moves again.
TEST(AudioSyncGray, EveryBeatScaleEndsItsMotion) {
    // The values include ones with no exact float form, where the interpolated end may differ from
    // the target in the last bit. A motion that waited for exact equality would never finish.
    for (const float beatScale : {0.0f, 0.05f, 0.1f, 0.3f, 0.33f, 0.7f, 0.9f, 0.95f, 0.99f}) {
        SCOPED_TRACE("beatScale " + std::to_string(beatScale));
        // beats at frames 11 and 31
        BeatScene scene(
            1.0 / 30, levels({{0.0f, 10}, {2.0f, 1}, {0.0f, 19}, {2.0f, 1}, {0.0f, 1}}),
            photo(std::string(kImageWithEffect) + R"(, {"type": "AudioSyncGray",
                          "fields": {"beatScale": )" +
                  std::to_string(beatScale) + R"(, "_effect": "@/Photo#ImageEffect"}})"));
        auto& effect = scene.component<eng::ui::ImageEffect>("Photo");
        auto& gray = scene.component<zorvik::AudioSyncGray>("Photo");
        long long frame = 0;
        for (const long long beatFrame : {11, 31}) {
            // Gives the motions of both beats the same starting factor.
            effect.effectFactor = 1.0f;
            // the motion lands framesToTarget frames after its first step and ends on the next
            while (frame < beatFrame + framesToTarget(1.0 / 30) + 1) {
                frame = scene.frame();
            }
            EXPECT_EQ(effect.effectFactor, 1.0f) << "the motion of the beat at " << beatFrame;
            EXPECT_FALSE(gray.isRoutineRunning("MoveToScale"));
        }
    }
}

// A bundle's timeToBeat of 0 or below (or NaN) would divide the motion by it: refused with a log
// line, and the motion takes the default 0.05 s.
TEST(BeatMotion, ANonPositiveTimeToBeatIsRefusedForTheDefault) {
    const float nan = std::nanf("");
    // NaN needs its own case because every ordered comparison with it is false: a plain "time <=
    // 0" test would let it through.
    for (const float time : {0.0f, -0.2f, nan}) {
        SCOPED_TRACE("timeToBeat " + std::to_string(time));
        // Declared before the scene, so the capture is already active when the scene is built and
        // outlives it.
        eng::Log::Capture log;
        BeatScene scene(1.0 / 30, oneBeat(), photo(R"({"type": "AudioSyncScale"})"));
        auto& pulse = scene.component<zorvik::AudioSyncScale>("Photo");
        // Set on the live component rather than in the prefab text, since JSON has no way to write
        // NaN.
        pulse.timeToBeat = time;
        auto scale = [&] { return scene.object("Photo").rectTransform().localScale().x; };
        scene.frames(kBeatFrame + 1);
        EXPECT_NEAR(scale(), 1.0 + 0.1 * (1.0 / 30) / 0.05, kEqual) << "the default's first step";
        // Goes on to frame 14, through the target and the motion's end. The refusal must have been
        // logged once by then, although several motion steps have run.
        scene.frames(framesToTarget(1.0 / 30));
        EXPECT_NEAR(scale(), 1.1, kEqual);
        EXPECT_EQ(log.count("timeToBeat"), 1) << "one line, not one per frame";
    }
}

// The speed moves between restScale 1 and beatScale 3 on the same timeline as the scale: 3 on
// frame 13, the end on frame 14, then easing towards 1.
TEST(PartileSync, DrivesTheSimulationSpeedAndPausesWithTheSong) {
    BeatScene scene(1.0 / 30, oneBeat(), photo(R"({"type": "ParticleSystem"},
        {"type": "PartileSync", "fields": {"beatScale": 3, "restScale": 1}})"));
    auto& ps = scene.component<eng::render::ParticleSystem>("Photo");
    EXPECT_NE(scene.object("Photo").getComponent<zorvik::EnableParticles>(), nullptr)
        << "added when the object wakes";
    scene.frames(kBeatFrame + framesToTarget(1.0 / 30));
    EXPECT_EQ(ps.simulationSpeed, 3.0f);
    scene.frame();  // the motion ends
    float previous = ps.simulationSpeed;
    for (int f = 0; f < 10; ++f) {
        scene.frame();
        // The distance to the rest speed shrinks by 14/15 per frame, the rate the scale test finds
        // at 30 fps.
        EXPECT_NEAR((ps.simulationSpeed - 1.0) / (previous - 1.0), 1.0 - 2.0 / 30, 1e-4);
        previous = ps.simulationSpeed;
    }
    ASSERT_TRUE(ps.isPlaying());
    // SongPaused is a static event shared by the whole program, so a listener left subscribed
    // would outlive this scene. That is why the test ends by checking that none remains.
    zorvik::FetchServerData::SongPaused.raise(true);
    EXPECT_TRUE(ps.isPaused());
    zorvik::FetchServerData::SongPaused.raise(false);
    EXPECT_TRUE(ps.isPlaying());
    scene.object("Photo").setActive(false);
    zorvik::FetchServerData::SongPaused.raise(true);
    EXPECT_EQ(zorvik::FetchServerData::SongPaused.size(), 0u)
        << "an inactive emitter stops listening";
}

// A and B run routines of the same name, and A has a second member with its own routine, so a stop
// that reached the whole object or matched the name across the scene would show.
TEST(BeatMotion, StoppingByNameStopsOnlyThatComponentsMotion) {
    BeatScene scene(1.0 / 30, oneBeat(), R"({"name": "Photos", "children": [
        {"name": "A", "components": [{"type": "AudioSyncScale"}, {"type": "Image"},
                                     {"type": "AudioSyncColor"}]},
        {"name": "B", "components": [{"type": "AudioSyncScale"}]}]})");
    auto& a = scene.component<zorvik::AudioSyncScale>("Photos/A");
    auto& colour = scene.component<zorvik::AudioSyncColor>("Photos/A");
    auto& b = scene.component<zorvik::AudioSyncScale>("Photos/B");
    // On the beat's frame all three motions have started but the scales have not moved, so A must
    // later read exactly 1.
    scene.frames(kBeatFrame);
    ASSERT_TRUE(a.isRoutineRunning("MoveToScale"));
    ASSERT_TRUE(b.isRoutineRunning("MoveToScale"));
    ASSERT_TRUE(colour.isRoutineRunning("MoveToColor"));
    a.stopRoutine("MoveToScale");
    EXPECT_FALSE(a.isRoutineRunning("MoveToScale"));
    EXPECT_TRUE(b.isRoutineRunning("MoveToScale"));
    EXPECT_TRUE(colour.isRoutineRunning("MoveToColor"));
    scene.frames(framesToTarget(1.0 / 30));
    EXPECT_NEAR(scene.object("Photos/B").rectTransform().localScale().x, 1.1, kEqual);
    EXPECT_FLOAT_EQ(scene.object("Photos/A").rectTransform().localScale().x, 1.0f)
        << "a stopped motion leaves the beat state on, so the photo holds still";
}

// Deactivation ends the routine without running its final step, which is what would return the
// member to easing. The photo therefore stays at about 1.067 until another beat runs a motion to
// its end.
TEST(BeatMotion, AnInactiveObjectStopsItsMotionAndKeepsTheBeatState) {
    // Beats at frames 11 and 41.
    BeatScene scene(1.0 / 30, levels({{0.0f, 10}, {2.0f, 1}, {0.0f, 29}, {2.0f, 1}, {0.0f, 1}}),
                    photo(R"({"type": "AudioSyncScale"})"));
    auto& sync = scene.component<zorvik::AudioSyncScale>("Photo");
    auto scale = [&] { return scene.object("Photo").rectTransform().localScale().x; };
    scene.frames(kBeatFrame + 1);  // part of the way up
    const float partial = scale();
    ASSERT_GT(partial, 1.0f);
    ASSERT_LT(partial, 1.1f);
    scene.object("Photo").setActive(false);
    EXPECT_FALSE(sync.isRoutineRunning("MoveToScale"));
    scene.frames(5);
    scene.object("Photo").setActive(true);
    scene.frames(20);  // up to frame 37
    EXPECT_EQ(scale(), partial) << "no rest easing until the next motion ends";
    scene.frames(4);  // up to frame 41: the next beat
    // Four frames after the beat at 41: target on 43, end on 44 and the first eased frame on 45,
    // where the scale is about 1.093.
    scene.frames(framesToTarget(1.0 / 30) + 2);
    EXPECT_LT(scale(), 1.1f - kEqual) << "easing again after that motion";
}

// Disabling the component differs from deactivating its object: the routine runs on, but the
// per-frame detection and easing stop.
TEST(BeatMotion, ADisabledMemberFinishesItsMotionButNeitherDetectsNorEases) {
    // Beats at frames 11 and 41.
    BeatScene scene(1.0 / 30, levels({{0.0f, 10}, {2.0f, 1}, {0.0f, 29}, {2.0f, 1}, {0.0f, 1}}),
                    photo(R"({"type": "AudioSyncScale"})"));
    auto& sync = scene.component<zorvik::AudioSyncScale>("Photo");
    auto scale = [&] { return scene.object("Photo").rectTransform().localScale().x; };
    scene.frames(kBeatFrame);
    // Disabled on the beat's own frame, when the motion has started but the scale is still 1, so
    // the whole rise happens while the member is off.
    sync.setEnabled(false);
    scene.frames(framesToTarget(1.0 / 30) + 1);
    EXPECT_NEAR(scale(), 1.1, kEqual) << "the running motion reaches its end";
    // Carries on to frame 54, well past the second beat, whose motion would have ended and begun
    // easing by then.
    scene.frames(40);
    EXPECT_NEAR(scale(), 1.1, kEqual) << "no rest easing and no beat at frame 41";
}

// Allocations are allowed only on frames where a beat starts motions. The frames that continue a
// motion, end it or ease back must make none.
TEST(BeatMotion, NothingIsAllocatedPerFrameBesidesTheMotionOfABeat) {
    // Every member at 60 fps; a beat every 30 frames.
    std::vector<float> script(360, 0.0f);
    // Beats are 0.5 s apart, so each motion of 0.05 s is long over before the next one starts.
    for (std::size_t frame = 30; frame < script.size(); frame += 30) {
        script[frame] = 2.0f;  // 1-based frames 31, 61, ...
    }
    // Each generated photo ends in a comma, so the list can be placed directly in front of the
    // overlay object.
    std::string photos;
    for (int i = 0; i < 6; ++i) {
        photos += R"({"name": "photo)" + std::to_string(i) + R"(", "components": [)" +
                  kImageWithEffect +
                  R"(, {"type": "AudioSyncScale", "fields": {"_effect": "@/Layer/photo)" +
                  std::to_string(i) + R"(#ImageEffect"}}]}, )";
    }
    BeatScene scene(1.0 / 60, script,
                    R"({"name": "Layer", "components": [
        {"type": "AudioSyncShake", "fields": {"magnitude": 6, "_effectArr": [
          "@/Layer/photo0#ImageEffect", "@/Layer/photo1#ImageEffect"]}}], "children": [)" +
                        photos + R"(
        {"name": "overlay", "components": [{"type": "Image"}, {"type": "AudioSyncColor",
          "fields": {"beatColors": ["#FF000080", "#00FF0080"]}}]},
        {"name": "frame", "components": [{"type": "AudioSyncPosition",
          "fields": {"beatScale": [0, 12, 0]}}]},
        {"name": "gray", "components": [)" +
                        kImageWithEffect + R"(, {"type": "AudioSyncGray",
          "fields": {"_effect": "@/Layer/gray#ImageEffect"}}]},
        {"name": "confetti", "components": [{"type": "ParticleSystem", "fields": {
          "maxParticles": 300, "rateOverTime": 100}}, {"type": "PartileSync",
          "fields": {"beatScale": 2, "restScale": 1}}]}]})");
    // The 60 frames include the beat on frame 31, so buffers that grow on first use have reached
    // their size before counting starts.
    scene.frames(60);  // starts, first beats, pools and routine lists at their sizes
    // Six scale members plus one each of shake, colour, position, gray and particle sync.
    constexpr int kMembers = 11;
    for (int f = 60; f < 360; ++f) {
        // Cleared before counting is switched on, so each frame is judged by itself.
        allocations = 0;
        countAllocations = true;
        scene.frame();
        // Switched off before the expectations, whose messages may allocate too.
        countAllocations = false;
        // f counts the frames already run, so the next one is f + 1: at f = 60 the scene runs
        // frame 61, which reads script[60], a beat.
        const bool beatFrame = f % 30 == 0;  // frames 61, 91, ... (1-based) cross
        if (beatFrame) {
            // the routine of each member's beat and its entry in the scene's list
            EXPECT_LE(allocations.load(), 2 * kMembers + 2) << "frame " << f + 1;
        } else {
            EXPECT_EQ(allocations.load(), 0) << "frame " << f + 1;
        }
    }
}

}  // namespace
