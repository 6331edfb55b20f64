// The beat members of the editor's preview in the real main scene: a sample theme's own photo
// places pulse on the song's beats, each on the frame that plays it, and the transition layer's
// shake waits for a beat effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/audio/AudioSyncScale.h"
#include "app/audio/AudioSyncShake.h"
#include "app/editor/FetchServerData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/support/BeatCorpus.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFps = 30;
constexpr const char* kLayer = "Canvas/videoEditingScreen/Preview/transitionLayer";
const fs::path kBundles = fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android/magic_contents";

// The offline mixer, one frame's block after every frame, as a headless run has it.
class PreviewBeats : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        eng::audio::AudioEngine::startOffline(kFps);
    }
    void TearDown() override { eng::audio::AudioEngine::shutdown(); }
    void frame() {
        driver().frame();
        eng::audio::AudioEngine::renderFrame();
    }
};

TEST_F(PreviewBeats, ASampleThemesPhotosPulseOnEachBeatsFrameAndTheShakeWaitsForABeatEffect) {
    beat_corpus::Recipe recipe = beat_corpus::recipe("kick snare hats 100");
    recipe.seconds = 8.0;
    const beat_corpus::Track track = beat_corpus::make(recipe);
    writeTemplate("t", beat_corpus::wavBytes(track), lyricsFile({{"first", 2.0}}));
    const std::string bundle = "city_lights_theme";
    fs::create_directories(root() + "/magic");
    fs::copy_file(kBundles / bundle, root() + "/magic/" + bundle,
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(open("t", bundle));

    const auto* shake = driver().scene().findByPath(kLayer)->getComponent<AudioSyncShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_FALSE(shake->enabled()) << "no beat effect is chosen";
    ASSERT_NE(theme(), nullptr);
    eng::Object* photos = theme()->find("Photos");
    ASSERT_NE(photos, nullptr);
    const auto* pulse = photos->getComponent<AudioSyncScale>();
    ASSERT_NE(pulse, nullptr);
    ASSERT_TRUE(pulse->isActiveAndEnabled());

    // Per frame: where the song was at its start (its span runs one frame from there) and the
    // photos' scale after it.
    std::vector<double> spanStart;
    std::vector<float> scale;
    while (controller().video_audioSource->isPlaying() &&
           controller().video_audioSource->time() < recipe.seconds - 0.6) {
        spanStart.push_back(controller().video_audioSource->time());
        frame();
        scale.push_back(photos->rectTransform().localScale().x);
    }
    // A pulse starts on the frame its motion's first step holds the scale: the next one is
    // larger, and this one is not larger than the one before.
    std::vector<double> onsets;
    for (std::size_t n = 1; n + 1 < scale.size(); ++n) {
        if (scale[n + 1] > scale[n] + 1e-6f && !(scale[n] > scale[n - 1] + 1e-6f)) {
            onsets.push_back(spanStart[n]);
        }
    }
    const double beforeTime = spanStart.empty() ? 0.0 : spanStart[spanStart.size() - 2];
    // Every beat starts a pulse on the frame that plays it: the frame whose span of the song
    // holds it (either frame for a beat within 10 ms of their boundary), and nothing else does.
    std::size_t onTheirFrame = 0;
    std::size_t expected = 0;
    for (double beat : track.beats) {
        if (beat > beforeTime) {
            break;
        }
        ++expected;
        onTheirFrame += std::any_of(onsets.begin(), onsets.end(), [beat](double start) {
            return beat >= start - 0.010 && beat < start + 1.0 / kFps + 0.010;
        });
    }
    EXPECT_EQ(onsets.size(), expected);
    EXPECT_EQ(onTheirFrame, expected);
}

}  // namespace
}  // namespace zorvik::testing
