#include <gtest/gtest.h>

#include "app/audio/AudioSpectrum.h"
#include "app/audio/AudioSyncer.h"
#include "app/audio/registerAudioTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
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
        eng::audio::AudioEngine::startOffline(30);
    }
    void TearDown() override {
        scene_.reset();
        eng::audio::AudioEngine::shutdown();
        AudioSpectrum::_instance.reset();
    }
    void frame() {
        scene_->runFrame({});
        eng::audio::AudioEngine::renderFrame();
    }
    void play(float level) {
        auto& music =
            eng::Object::create("Music", &scene_->root()).addComponent<eng::audio::AudioSource>();
        music.setClip(
            eng::audio::AudioClip::create("level", std::vector<float>(96000, level), 2, 48000));
        music.Play();
    }

    std::unique_ptr<eng::Scene> scene_ = std::make_unique<eng::Scene>("spectrum");
};

// The published level is bin 0 x 100 of what is playing. On the documented scale a steady level
// a reads a / 28 in bin 0, so a steady low band of 0.28 publishes 1, the detectors' default
// threshold.
TEST_F(AudioSpectrumTest, PublishesBinZeroTimesAHundredOfTheMixedOutput) {
    auto& sampler = eng::Object::create("Spectrum", &scene_->root()).addComponent<AudioSpectrum>();
    frame();
    EXPECT_EQ(AudioSpectrum::spectrumValue(), 0.0f);
    EXPECT_EQ(sampler.m_audioSpectrum().size(), 128u);
    play(0.28f);
    frame();  // mixed at the end of this frame
    frame();
    EXPECT_NEAR(AudioSpectrum::spectrumValue(), 1.0f, 1e-4f);
    EXPECT_NEAR(sampler.m_audioSpectrum()[0], 0.01f, 1e-6f);
}

TEST_F(AudioSpectrumTest, TheFirstSamplerIsTheInstanceAndBothPublish) {
    auto& first = eng::Object::create("First", &scene_->root()).addComponent<AudioSpectrum>();
    auto& second = eng::Object::create("Second", &scene_->root()).addComponent<AudioSpectrum>();
    EXPECT_EQ(AudioSpectrum::_instance.get(), &first);
    play(0.4f);
    frame();
    frame();
    EXPECT_NEAR(AudioSpectrum::spectrumValue(), 100.0f * 0.4f / 28.0f, 1e-3f);
    first.setEnabled(false);  // the second alone keeps the level current
    scene_->findByName("Music")->getComponent<eng::audio::AudioSource>()->Stop();
    frame();
    frame();
    EXPECT_EQ(AudioSpectrum::spectrumValue(), 0.0f);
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
