// End-to-end runs of the built zorvik program into the editor: a downloaded template opens and
// plays its theme with the song and lyrics, stops and plays again, and Back asks and returns
// home; templates that cannot be opened end on the home screen with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ZorvikE2ETest.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/app/editor/ThemeFixture.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCannotOpen = "This template could not be opened.";
constexpr const char* kBundle = "golden_hour_theme";
constexpr const char* kTile = "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton";

// The script lines from the start to the downloaded Golden Hour template.
std::string downloadGoldenHour() {
    return std::string(R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until ")") +
           kTile + R"(" shown 10
tap ")" + kTile +
           R"("
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait 2
)";
}

std::string openGoldenHour() {
    return std::string(R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until ")") +
           kTile + R"(" shown 10
tap ")" + kTile +
           R"("
)";
}

class EditorE2E : public ZorvikE2ETest {
  protected:
    fs::path data() const { return dir / "data" / "app_cacheFile"; }
    fs::path templateFolder() const { return data() / "00HomeData_Video" / "golden_hour"; }
    // No server is given, so every run serves the bundled sample site itself.
    int runScript(const std::string& name, const std::string& text) {
        const fs::path script = write(name + ".script", text);
        return runZorvik({"--headless", "--script", script.string()}, name + ".log",
                         {{"ZORVIK_SERVER_URL", ""}});
    }
    std::string shot(const std::string& name) const { return (dir / name).string(); }
};

// How far apart two frames are inside the preview (720 x 1280 screen, preview 405 x 720 at the
// top centre below the header).
double previewDifference(const eng::render::Texture& a, const eng::render::Texture& b) {
    double sum = 0.0;
    int count = 0;
    for (int y = 160; y < 840; y += 20) {
        for (int x = 170; x < 550; x += 20) {
            const Rgb p = pixel(a, x, y);
            const Rgb q = pixel(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++count;
        }
    }
    return sum / count;
}

TEST_F(EditorE2E, ATemplatePlaysWithItsLyricsStopsPlaysAgainAndBackReturnsHome) {
    // The bundled sample site and its Golden Hour theme: three lyrics groups take the lines in
    // turn, the first line until 5.22 s, the second until 10.43 s.
    const std::string script = downloadGoldenHour() + "tap \"" + kTile + R"("
wait-until //videoEditingScreen shown 20
wait-until //loadingScreen gone 20
wait-until //playBtn gone 1
wait 30
expect-text //golden_hour_theme/Lyrics/Group1/Line "The light comes low and slow"
screenshot )" + shot("one.png") +
                               R"(
wait 90
screenshot )" + shot("four.png") +
                               R"(
wait 60
expect-text //golden_hour_theme/Lyrics/Group2/Line "Your hand finds mine"
tap //previewTouch
wait-until //playBtn shown 2
tap //playBtn
wait-until //playBtn gone 2
wait 2
expect-text //golden_hour_theme/Lyrics/Group1/Line "The light comes low and slow"
key back
dialog No
wait 5
wait-until //videoEditingScreen shown 1
key back
dialog Yes
wait-until //mainScreen shown 5
wait-until //videoEditingScreen gone 1
wait-until //photoSelectionButtonParent/0 gone 1
quit
)";
    ASSERT_EQ(runScript("play", script), 0) << log;
    const auto one = load(dir / "one.png");
    const auto four = load(dir / "four.png");
    ASSERT_TRUE(one && four);
    EXPECT_GT(previewDifference(*one, *four), 8.0) << "the theme moves with the song";
}

struct Unopenable {
    const char* name;
    // Spoils the downloaded template on the device before it is opened.
    void (*spoil)(const fs::path& data, const fs::path& templateFolder);
};

class UnopenableE2E : public EditorE2E, public ::testing::WithParamInterface<Unopenable> {};

TEST_P(UnopenableE2E, EndsOnTheHomeScreenWithTheMessage) {
    ASSERT_EQ(runScript("download", downloadGoldenHour() + "quit\n"), 0) << log;
    ASSERT_TRUE(fs::exists(templateFolder() / "system_log.json"));
    GetParam().spoil(data(), templateFolder());
    const std::string script = openGoldenHour() + R"(wait-until //loadingScreen gone 30
wait-until //mainScreen shown 1
expect-toast ")" + kCannotOpen +
                               R"("
wait-until //videoEditingScreen gone 1
key back
wait-until //exitPopup shown 2
quit
)";
    EXPECT_EQ(runScript("open", script), 0) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableE2E,
    ::testing::Values(Unopenable{"ObjectMissingFromTheBundle",
                                 [](const fs::path& data, const fs::path&) {
                                     std::ofstream(data / "magic" / kBundle, std::ios::binary)
                                         << zorvik::testing::zipWith(
                                                zorvik::testing::themeEntries("other", {}));
                                 }},
                      Unopenable{"SongUnreadable",
                                 [](const fs::path&, const fs::path& folder) {
                                     for (const auto& entry : fs::directory_iterator(folder)) {
                                         if (entry.path().extension() == ".mp3") {
                                             std::ofstream(entry.path(), std::ios::binary)
                                                 << "not a song";
                                         }
                                     }
                                 }}),
    [](const ::testing::TestParamInfo<Unopenable>& info) { return info.param.name; });

}  // namespace
}  // namespace zorvik::e2e
