#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedSpectrum.h"
#include "app/audio/AudioSpectrum.h"
#include "app/audio/AudioSyncer.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using beat_test::ScriptedSpectrum;

// Records the frame of every beat.
class BeatRecorder : public zorvik::AudioSyncer {
  public:
    std::vector<long long> beats;
    void OnBeat() override {
        AudioSyncer::OnBeat();
        beats.push_back(static_cast<long long>(eng::Time::frameCount()));
    }
};

using beat_test::levels;

struct Case {
    std::string name;
    std::vector<float> levels;
    std::vector<long long> beats;  // 1-based frames
    double frameStep = 1.0 / 30.0;
    float timeStep = 0.15f;
    float bias = 1.0f;
    float timeScale = 1.0f;
};

std::vector<long long> detect(const Case& c) {
    eng::Time::reset();
    eng::Time::setTimeScale(c.timeScale);
    eng::Scene scene("beats");
    auto& sampler = eng::Object::create("Spectrum", &scene.root()).addComponent<ScriptedSpectrum>();
    sampler.levels = c.levels;
    auto& detector = eng::Object::create("Photo", &scene.root()).addComponent<BeatRecorder>();
    detector.timeStep = c.timeStep;
    detector.bias = c.bias;
    eng::FixedStepClock clock(c.frameStep);
    for (std::size_t f = 0; f < c.levels.size() + 5; ++f) {
        clock.advanceFrame();
        eng::Time::beginFrame(clock);
        scene.runFrame({});
    }
    eng::Time::reset();
    return detector.beats;
}

// The published level is a beat's strength on the frame that plays it and 0 between beats. With
// the defaults (bias 1, timeStep 0.15 s) at 30 fps a detector may fire from its 6th frame on: by
// then more than 0.15 s of real time has passed (5 x 1/30 s).
TEST(AudioSyncer, BeatsAreRisesAboveBiasSpacedByMoreThanTimeStep) {
    const std::vector<Case> cases = {
        {"silence never beats", levels({{0.0f, 90}}), {}},
        {"weak onsets under the threshold", levels({{0.4f, 5}, {0.9f, 5}, {1.0f, 30}}), {}},
        {"each beat fires on its own frame",
         levels({{0.0f, 10}, {5.0f, 1}, {0.0f, 10}, {1.5f, 1}, {0.0f, 5}}),
         {11, 22}},
        {"a level that stays up is one beat; its fall is none",
         levels({{0.0f, 10}, {5.0f, 20}, {0.0f, 10}}),
         {11}},
        {"beats 0.1 s apart: the second is lost, one after 0.15 s fires",
         levels({{0.0f, 10}, {5.0f, 1}, {0.0f, 2}, {5.0f, 1}, {0.0f, 1}, {5.0f, 1}, {0.0f, 5}}),
         {11, 16}},
        {"a strength equal to bias is not a beat",
         levels({{0.0f, 10}, {1.0f, 1}, {0.0f, 10}, {1.01f, 1}, {0.0f, 5}}),
         {22}},
        {"no beat in the first timeStep after creation",
         levels({{0.0f, 2}, {5.0f, 1}, {0.0f, 16}, {5.0f, 1}, {0.0f, 5}}),
         {20}},
        {"paused game time (time scale 0) does not stop the timer",
         levels({{0.0f, 10}, {5.0f, 1}, {0.0f, 9}, {5.0f, 1}, {0.0f, 5}}),
         {11, 21},
         1.0 / 30.0,
         0.15f,
         1.0f,
         0.0f},
        // 1/32 s frames add up exactly: a beat exactly timeStep after the last one is too early
        {"strictly more than timeStep",
         levels({{0.0f, 10}, {5.0f, 1}, {0.0f, 3}, {5.0f, 1}, {0.0f, 1}, {5.0f, 1}, {0.0f, 5}}),
         {11, 17},
         1.0 / 32.0,
         0.125f},
        {"a theme's own threshold takes only the stronger beats",
         levels({{0.0f, 10}, {4.0f, 1}, {0.0f, 10}, {2.0f, 1}, {0.0f, 10}}),
         {11},
         1.0 / 30.0,
         0.15f,
         3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect(c), c.beats) << c.name;
    }
}

// Each element has its own detector on the shared level.
TEST(AudioSyncer, DetectorsOfOneLevelKeepTheirOwnSettings) {
    eng::Time::reset();
    eng::Scene scene("beats");
    auto& sampler = eng::Object::create("Spectrum", &scene.root()).addComponent<ScriptedSpectrum>();
    sampler.levels = levels({{0.0f, 10}, {2.0f, 1}, {0.0f, 9}, {6.0f, 1}, {0.0f, 20}});
    auto& low = eng::Object::create("Frame", &scene.root()).addComponent<BeatRecorder>();
    auto& high = eng::Object::create("Photo", &scene.root()).addComponent<BeatRecorder>();
    high.bias = 4.0f;
    auto& off = eng::Object::create("Unused", &scene.root()).addComponent<BeatRecorder>();
    off.setEnabled(false);
    eng::FixedStepClock clock;
    for (int f = 0; f < 45; ++f) {
        clock.advanceFrame();
        eng::Time::beginFrame(clock);
        scene.runFrame({});
    }
    EXPECT_EQ(low.beats, (std::vector<long long>{11, 21}));
    EXPECT_EQ(high.beats, (std::vector<long long>{21}));
    EXPECT_TRUE(off.beats.empty());
    eng::Time::reset();
}

}  // namespace
