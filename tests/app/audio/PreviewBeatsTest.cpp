// The beat members of the editor's preview in the real main scene: a shown photo of the
// transition layer pulses on the song's kicks, and the layer's shake waits for a beat effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "app/audio/AudioSyncScale.h"
#include "app/audio/AudioSyncShake.h"
#include "app/editor/FetchServerData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {

constexpr int kRate = 48000;
constexpr const char* kLayer = "Canvas/videoEditingScreen/Preview/transitionLayer";

// A 16-bit stereo WAV of a kick (55 Hz, -1 dBFS, 0.12 s) every half second from 1 s on.
std::string kickWav(double seconds, std::vector<double>& kicks) {
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::vector<double> mono(frames, 0.0);
    for (double t = 1.0; t < seconds - 0.5; t += 0.5) {
        kicks.push_back(t);
        const auto first = static_cast<std::size_t>(t * kRate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.12 * kRate); ++i) {
            const double s = static_cast<double>(i) / kRate;
            mono[first + i] = 0.9 * std::exp(-s / 0.08) * std::sin(2 * std::numbers::pi * 55 * s);
        }
    }
    std::string bytes;
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    bytes += "RIFF";
    put(36 + frames * 4, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kRate, 4);
    put(kRate * 4, 4);
    put(4, 2);
    put(16, 2);
    bytes += "data";
    put(frames * 4, 4);
    for (double v : mono) {
        const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767.0));
        put(sample, 2);
        put(sample, 2);
    }
    return bytes;
}

// The offline mixer, one frame's block after every frame, as a headless run has it.
class PreviewBeats : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        eng::audio::AudioEngine::startOffline(30);
    }
    void TearDown() override { eng::audio::AudioEngine::shutdown(); }
    void frame() {
        driver().frame();
        eng::audio::AudioEngine::renderFrame();
    }
};

TEST_F(PreviewBeats, AShownPhotoPulsesOnTheKicksAndTheShakeWaitsForABeatEffect) {
    std::vector<double> kicks;
    writeTemplate("t", kickWav(8.0, kicks), lyricsFile({{"first", 2.0}}));
    writeTheme("t_theme", {});
    ASSERT_TRUE(open("t", "t_theme"));
    eng::Scene& scene = driver().scene();
    eng::Object* layer = scene.findByPath(kLayer);
    ASSERT_NE(layer, nullptr);
    const auto* shake = layer->getComponent<AudioSyncShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_FALSE(shake->enabled());
    // The slot of a picked photo shows its mask.
    eng::Object* mask = layer->find("photoMask0");
    mask->setActive(true);
    eng::Object* photo = mask->find("photo0");
    const auto* pulse = photo->getComponent<AudioSyncScale>();
    ASSERT_NE(pulse, nullptr);
    ASSERT_TRUE(pulse->enabled());

    std::vector<double> onsets;
    float before = photo->rectTransform().localScale().x;
    double beforeTime = controller().video_audioSource->time();
    bool rising = false;
    for (int frames = 0; frames < 8 * 30 && controller().video_audioSource->isPlaying() &&
                         controller().video_audioSource->time() < 7.4;
         ++frames) {
        frame();
        const float scale = photo->rectTransform().localScale().x;
        const bool rises = scale > before + 1e-6f;
        if (rises && !rising) {
            onsets.push_back(beforeTime);  // the frame the rise starts from
        }
        rising = rises;
        before = scale;
        beforeTime = controller().video_audioSource->time();
    }
    ASSERT_FALSE(onsets.empty());
    std::size_t matched = 0;
    for (double onset : onsets) {
        for (double kick : kicks) {
            matched += std::fabs(onset - kick) <= 0.07 ? 1 : 0;
        }
    }
    EXPECT_EQ(matched, onsets.size()) << "every pulse starts within 70 ms of a kick";
    EXPECT_GE(onsets.size(), kicks.size() - 1) << "and (nearly) every kick starts one";
}

}  // namespace
}  // namespace zorvik::testing
