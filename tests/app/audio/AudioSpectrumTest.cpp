#include <gtest/gtest.h>

#include "app/audio/AudioSpectrum.h"
#include "app/audio/AudioSyncer.h"
#include "app/audio/registerAudioTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/BeatMap.h"

#include <cmath>
#include <utility>
#include <vector>
#include "engine/core/FieldContext.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using zorvik::AudioSpectrum;

class AudioSpectrumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioSpectrum::_instance.reset();
        eng::Time::reset();
        eng::audio::AudioEngine::startOffline(30);
    }
    void TearDown() override {
        scene_.reset();
        eng::audio::AudioEngine::shutdown();
        AudioSpectrum::_instance.reset();
        eng::Time::reset();
    }
    // Runs one frame; returns its 1-based number.
    long long frame() {
        clock_.advanceFrame();
        eng::Time::beginFrame(clock_);
        scene_->runFrame({});
        eng::audio::AudioEngine::renderFrame();
        return eng::Time::frameCount();
    }
    eng::audio::AudioSource& play(std::shared_ptr<eng::audio::AudioClip> clip) {
        auto& music =
            eng::Object::create("Music", &scene_->root()).addComponent<eng::audio::AudioSource>();
        music.setClip(std::move(clip));
        music.Play();
        return music;
    }
    // Two seconds of a steady level on each channel.
    static std::shared_ptr<eng::audio::AudioClip> steady(float left, float right) {
        std::vector<float> samples;
        for (int i = 0; i < 96000; ++i) {
            samples.push_back(left);
            samples.push_back(right);
        }
        return eng::audio::AudioClip::create("level", std::move(samples), 2, 48000);
    }
    // Two seconds of silence whose analysis found the given beats.
    static std::shared_ptr<eng::audio::AudioClip> withBeats(
        std::vector<eng::audio::BeatMap::Beat> beats) {
        auto clip =
            eng::audio::AudioClip::create("beats", std::vector<float>(192000, 0.0f), 2, 48000);
        clip->setBeatMap(std::make_shared<const eng::audio::BeatMap>(std::move(beats), 120.0, 0.01,
                                                                     std::vector<float>{}));
        return clip;
    }

    std::unique_ptr<eng::Scene> scene_ = std::make_unique<eng::Scene>("spectrum");
    eng::FixedStepClock clock_{1.0 / 30.0};
};

// The live spectrum is the power of both channels: on the documented scale a steady level a reads
// a / 28 in bin 0, so 0.28 on both channels reads 0.01, and on one channel 3 dB less.
TEST_F(AudioSpectrumTest, TheLiveSpectrumHearsBothChannels) {
    struct Case {
        const char* name;
        float left, right, bin0;
    };
    const Case cases[] = {
        {"both channels", 0.28f, 0.28f, 0.01f},
        {"only the right one", 0.0f, 0.28f, 0.01f / std::sqrt(2.0f)},
        {"only the left one", 0.28f, 0.0f, 0.01f / std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_ = std::make_unique<eng::Scene>("spectrum");
        AudioSpectrum::_instance.reset();
        auto& sampler =
            eng::Object::create("Spectrum", &scene_->root()).addComponent<AudioSpectrum>();
        frame();
        EXPECT_EQ(sampler.m_audioSpectrum().size(), 128u);
        play(steady(c.left, c.right));
        frame();  // mixed at the end of this frame
        frame();
        EXPECT_NEAR(sampler.m_audioSpectrum()[0], c.bin0, 1e-6f);
        EXPECT_NEAR(AudioSpectrum::lowBandLevel(), 100.0f * c.bin0, 1e-4f);
        EXPECT_EQ(AudioSpectrum::spectrumValue(), 0.0f) << "a steady level has no beat";
    }
}

// A beat is published on the frame whose span of the song holds it: frame n of a song started
// with the first frame plays (n - 1) / 30 .. n / 30 s. Only playing, audible songs count, and a
// detector that reads before the sampler's own update sees the same frame's level.
TEST_F(AudioSpectrumTest, PublishesEachBeatOnTheFrameThatPlaysIt) {
    auto& sampler = eng::Object::create("Spectrum", &scene_->root()).addComponent<AudioSpectrum>();
    auto& song = play(withBeats({{0.51, 2.0f}, {1.0, 0.7f}, {1.02, 1.5f}, {1.51, 3.0f}}));
    std::vector<std::pair<long long, float>> published;
    for (int n = 0; n < 60; ++n) {
        if (n == 40) {
            song.setMute(true);  // the beat at 1.51 s is not heard
        }
        const long long f = frame();
        if (AudioSpectrum::spectrumValue() > 0.0f) {
            published.emplace_back(f, AudioSpectrum::spectrumValue());
        }
    }
    const std::vector<std::pair<long long, float>> expected = {{16, 2.0f}, {31, 1.5f}};
    EXPECT_EQ(published, expected) << "the strongest of a frame's beats";
    (void)sampler;
}

// A seek or a restart starts afresh: the beats skipped over are not fired on the way.
TEST_F(AudioSpectrumTest, ASeekSkipsTheBeatsItJumpsOver) {
    eng::Object::create("Spectrum", &scene_->root()).addComponent<AudioSpectrum>();
    auto& song = play(withBeats({{0.31, 2.0f}, {0.9, 3.0f}, {1.51, 4.0f}}));
    std::vector<float> published;
    for (int n = 0; n < 60; ++n) {
        if (n == 12) {
            song.setTime(1.2f);  // past the beat at 0.9 s
        }
        frame();
        if (AudioSpectrum::spectrumValue() > 0.0f) {
            published.push_back(AudioSpectrum::spectrumValue());
        }
    }
    EXPECT_EQ(published, (std::vector<float>{2.0f, 4.0f}));
}

TEST_F(AudioSpectrumTest, TheFirstSamplerIsTheInstanceAndBothPublish) {
    auto& first = eng::Object::create("First", &scene_->root()).addComponent<AudioSpectrum>();
    auto& second = eng::Object::create("Second", &scene_->root()).addComponent<AudioSpectrum>();
    EXPECT_EQ(AudioSpectrum::_instance.get(), &first);
    play(withBeats({{0.21, 2.0f}, {0.51, 4.0f}}));
    std::vector<float> levels;
    for (int n = 0; n < 20; ++n) {
        if (n == 10) {
            first.setEnabled(false);  // the second alone keeps the level current
        }
        frame();
        levels.push_back(AudioSpectrum::spectrumValue());
    }
    EXPECT_EQ(levels[6], 2.0f);
    EXPECT_EQ(levels[15], 4.0f);
    EXPECT_EQ(levels[16], 0.0f);
    EXPECT_EQ(AudioSpectrum::_instance.get(), &first);
    (void)second;
}

// Minimal loading context: values only, no references or assets.
class ValuesOnly : public eng::FieldContext {
  public:
    eng::Object* resolveObject(std::string_view) override { return nullptr; }
    eng::Component* resolveComponent(std::string_view, std::type_index) override { return nullptr; }
    std::shared_ptr<void> resolveAsset(std::string_view, std::type_index) override { return {}; }
    std::string where() const override { return "test"; }
};

TEST(AudioTypes, DetectorSettingsAreSetByName) {
    zorvik::registerAudioTypes();
    const auto* type = eng::Registry::instance().find("AudioSyncer");
    ASSERT_NE(type, nullptr);
    auto component = type->create();
    auto& syncer = dynamic_cast<zorvik::AudioSyncer&>(*component);
    ValuesOnly context;
    const nlohmann::json values = {
        {"bias", 12.5}, {"timeStep", 0.3}, {"timeToBeat", 0.1}, {"restSmoothTime", 4}};
    for (const auto& [name, value] : values.items()) {
        const auto* field = type->findField(name);
        ASSERT_NE(field, nullptr) << name;
        field->read(*component, value, context);
    }
    EXPECT_FLOAT_EQ(syncer.bias, 12.5f);
    EXPECT_FLOAT_EQ(syncer.timeStep, 0.3f);
    EXPECT_FLOAT_EQ(syncer.timeToBeat, 0.1f);
    EXPECT_FLOAT_EQ(syncer.restSmoothTime, 4.0f);
    for (const char* name : {"AudioSpectrum", "AudioInput", "AudioSource", "AudioListener"}) {
        EXPECT_NE(eng::Registry::instance().find(name), nullptr) << name;
    }
    EXPECT_NE(eng::Registry::instance().find("AudioSource")->findField("playOnAwake"), nullptr);
}

}  // namespace
