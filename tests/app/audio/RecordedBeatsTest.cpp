// A recording of a template whose theme gives the editor's overlay a magenta beat colour: read
// back from the MP4, the picture starts to turn magenta right after the frame that plays each
// beat of the song, and at no other time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/recording/RecordingFixture.h"
#include "tests/support/BeatCorpus.h"

namespace zorvik::testing {
namespace {

constexpr int kFps = 30;
constexpr int kSmallWidth = 90;  // the video is read back at an eighth of its size
constexpr int kSmallHeight = 160;

// The fixture's theme with one beat colour for the editor's overlay, which rests clear: on each
// beat the whole picture turns towards magenta and then fades back.
std::string magentaBeatTheme() {
    ThemeRecipe recipe;
    recipe.overlayColours = std::vector<std::string>{"#FF00FFC0"};
    recipe.restColour = "#00000000";
    return zipWith(themeEntries("t_theme", recipe));
}

// How magenta each frame of the video is: the mean of (red + blue) / 2 - green.
std::vector<double> magentaPerFrame(const fs::path& video) {
    const std::string raw =
        run("ffmpeg -v error -i " + quoted(video) + " -vf scale=" + std::to_string(kSmallWidth) +
            ":" + std::to_string(kSmallHeight) + " -f rawvideo -pix_fmt rgb24 -");
    const std::size_t frameBytes = std::size_t{kSmallWidth} * kSmallHeight * 3;
    std::vector<double> tint;
    for (std::size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        double sum = 0.0;
        for (std::size_t p = at; p < at + frameBytes; p += 3) {
            const auto r = static_cast<unsigned char>(raw[p]);
            const auto g = static_cast<unsigned char>(raw[p + 1]);
            const auto b = static_cast<unsigned char>(raw[p + 2]);
            sum += 0.5 * (r + b) - g;
        }
        tint.push_back(sum / (kSmallWidth * kSmallHeight));
    }
    return tint;
}

TEST_F(RecordingTest, TheRecordedBeatOverlayStartsOnTheFrameOfEachBeat) {
    beat_corpus::Recipe recipe = beat_corpus::recipe("sidechain 124");
    recipe.seconds = 6.0;
    const beat_corpus::Track track = beat_corpus::make(recipe);
    const std::string folder = root() + "/00HomeData_Video/t/";
    const nlohmann::json description = {
        {"MUSIC_CONTENT",
         {{{"music_json_file", CatalogueFixture::encryptValue("lyrics.json")},
           {"music_mp3_file", CatalogueFixture::encryptValue("song.wav")}}}}};
    writeFile(folder + "system_log.json", description.dump());
    writeFile(folder + "song.wav", beat_corpus::wavBytes(track));
    writeFile(folder + "lyrics.json", lyricsFile({{"One", 2.0}, {"Two", recipe.seconds}}));
    writeFile(root() + "/magic/t_theme", magentaBeatTheme());
    controller().setVideoData(folder, "t.jpg", "t_theme", "0");
    ASSERT_TRUE(runUntil([this] { return playing(); }, 20));
    pickPhotoIntoFirstSlot(eng::Color{0.2f, 0.6f, 0.2f, 1.0f});
    ASSERT_TRUE(recordOnce());
    const std::vector<fs::path> videos = publicVideos();
    const auto video = std::find_if(videos.begin(), videos.end(),
                                    [](const fs::path& p) { return p.extension() == ".mp4"; });
    ASSERT_NE(video, videos.end());

    // Video frame k shows scene frame k + 1, which plays the song from k / fps for one frame. A
    // beat's first motion step holds the colour in the beat's frame; it changes from the next.
    const std::vector<double> tint = magentaPerFrame(*video);
    ASSERT_GT(tint.size(), static_cast<std::size_t>(5 * kFps));
    std::vector<int> onsets;
    for (std::size_t k = 1; k + 1 < tint.size(); ++k) {
        const bool turns = tint[k + 1] > tint[k] + 4.0;
        const bool turned = tint[k] > tint[k - 1] + 4.0;
        if (turns && !turned) {
            onsets.push_back(static_cast<int>(k));
        }
    }
    std::vector<int> expected;
    for (double beat : track.beats) {
        if (beat > 0.15 && beat < static_cast<double>(tint.size() - 2) / kFps) {
            expected.push_back(static_cast<int>(beat * kFps));
        }
    }
    ASSERT_EQ(onsets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(onsets[i], expected[i]) << "beat " << i << " at " << track.beats[i] << " s";
    }
}

}  // namespace
}  // namespace zorvik::testing
