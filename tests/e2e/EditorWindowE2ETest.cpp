// The real zorvik window under a virtual X server plays a downloaded sample template in the
// editor for ten seconds, driven by a script, with SDL's dummy sound device: the sound keeps up
// (no late blocks), the preview shows the theme, and the window is kept as a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "VirtualDisplay.h"
#include "ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

// The app under the sanitizers runs a few times slower, so on a busy machine its mixer may miss
// a device block now and then; the plain build must miss none.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVIK_SANITIZED_APP 1
#endif
#endif
#ifdef ZORVIK_SANITIZED_APP
constexpr int kUnderrunsAllowed = 2;
#else
constexpr int kUnderrunsAllowed = 0;
#endif

int underrunsIn(const std::string& log) {
    const std::string key = "audio underruns: ";
    const std::size_t at = log.rfind(key);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
}

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr const char* kTile = "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton";

const fs::path kScreenshots = fs::path(ZORVIK_BINARY_DIR) / "screenshots";

std::string size() {
    return std::to_string(kWidth) + "x" + std::to_string(kHeight);
}

std::string toTheGoldenHourTile() {
    return std::string(
               "wait-until //mainScreen shown 20\n"
               "wait-until //loadingScreen gone 30\n"
               "tap //Love\n"
               "wait-until \"") +
           kTile + "\" shown 10\ntap \"" + kTile + "\"\n";
}

// Distinct colours (low 3 bits of each channel dropped) in the preview, 405 x 720 at the top
// centre below the header.
std::size_t previewColours(const eng::render::Texture& t) {
    std::set<int> colours;
    for (int y = 160; y < 840; y += 4) {
        for (int x = 170; x < 550; x += 4) {
            const Rgb p = pixel(t, x, y);
            colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
        }
    }
    return colours.size();
}

class EditorWindowE2E : public ZorvikE2ETest {
  protected:
    void SetUp() override {
        // No sound card on the machines these run on, and Xvfb has no GPU.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_RENDER_DRIVER", "software", 0);
        ZorvikE2ETest::SetUp();
    }
};

TEST_F(EditorWindowE2E, ATemplatePlaysTenSecondsInTheWindowWithoutLateSound) {
    const fs::path xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed; scripts/install-deps installs it (package xvfb). "
                        "The window test needs it.";
    }
    VirtualDisplay display(xvfb, dir, 230, kWidth, kHeight);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";
    // No server is given, so every run serves the bundled sample content itself.
    std::map<std::string, std::string> env{{"ZORVIK_SERVER_URL", ""}};

    // The download runs headless first, so the window run opens the template straight away.
    const fs::path download = write("download.script", toTheGoldenHourTile() +
                                                           "wait-until //downLoadVideoDataPopup "
                                                           "shown 10\n"
                                                           "wait-until //downLoadVideoDataPopup "
                                                           "gone 60\nquit\n");
    ASSERT_EQ(runZorvik({"--headless", "--size", size(), "--script", download.string()},
                        "download.log", env),
              0)
        << log;

    // A window frame lasts at least 1/60 s, so 600 frames are ten seconds or more of playing. On
    // a busy machine they may outlast the 21 s song, so the end only checks that the editor still
    // shows (a template that failed would be back on the home screen).
    const fs::path shot = dir / "editor-window.png";
    const fs::path play = write("play.script", toTheGoldenHourTile() +
                                                   "wait-until //videoEditingScreen shown 30\n"
                                                   "wait-until //loadingScreen gone 30\n"
                                                   "wait-until //playBtn gone 2\n"
                                                   "wait 600\n"
                                                   "wait-until //videoEditingScreen shown 1\n"
                                                   "screenshot " +
                                                   shot.string() + "\nquit\n");
    env["DISPLAY"] = display.display();
    // In sanitizer builds: the X libraries SDL loads are unloaded at exit, so what they keep
    // cannot even be named; our own leaks are checked headless.
    env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
    ASSERT_EQ(runZorvik({"--size", size(), "--script", play.string()}, "window.log", env), 0)
        << log;
    const int underruns = underrunsIn(log);
    EXPECT_GE(underruns, 0) << "the window did not report its underruns\n" << log;
    EXPECT_LE(underruns, kUnderrunsAllowed) << log;

    fs::create_directories(kScreenshots);
    fs::copy_file(shot, kScreenshots / "editor-window.png", fs::copy_options::overwrite_existing);
    const auto picture = load(shot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), kWidth);
    EXPECT_EQ(picture->height(), kHeight);
    EXPECT_GT(previewColours(*picture), 100u) << "the preview looks blank";
}

// In the window: the Magic panel's categories and effects, an effect downloaded by a first tap and
// applied by a second, a lyrics theme likewise, and a name in two scripts typed into the
// caption of the effect; each step kept as a screenshot.
TEST_F(EditorWindowE2E, AMagicEffectALyricsThemeAndANameGoIntoThePreviewInTheWindow) {
    const fs::path xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed; scripts/install-deps installs it (package xvfb).";
    }
    VirtualDisplay display(xvfb, dir, 231, kWidth, kHeight);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";
    std::map<std::string, std::string> env{{"ZORVIK_SERVER_URL", ""}};
    const fs::path download = write("download.script", toTheGoldenHourTile() +
                                                           "wait-until //downLoadVideoDataPopup "
                                                           "shown 10\n"
                                                           "wait-until //downLoadVideoDataPopup "
                                                           "gone 60\nquit\n");
    ASSERT_EQ(runZorvik({"--headless", "--size", size(), "--script", download.string()},
                        "download.log", env),
              0)
        << log;
    const auto shot = [&](const char* name) {
        return "screenshot " + (dir / name).string() + "\n";
    };
    const fs::path script =
        write("effects.script", toTheGoldenHourTile() +
                                    "wait-until //videoEditingScreen shown 30\n"
                                    "wait-until //loadingScreen gone 30\n"
                                    "tap //magicTab\n"
                                    "wait-until //Sparkle shown 10\n"
                                    "wait 5\n" +
                                    shot("editor-magic.png") +
                                    "tap //Sparkle\n"
                                    "wait-until //stardust_magic shown 5\n"
                                    "wait 5\n"
                                    "tap //stardust_magic\n"
                                    "wait-until //stardust_magic/percentage hidden 30\n"
                                    "tap //stardust_magic\n"
                                    "wait-until //DataSettingLoading hidden 30\n"
                                    "wait-until //themeBundleParent/stardust_magic exists 10\n"
                                    "wait 60\n" +
                                    shot("editor-magic-applied.png") +
                                    "tap //lyricsTab\n"
                                    "wait-until //typewriter_lyrics shown 10\n"
                                    "wait 5\n"
                                    "tap //typewriter_lyrics\n"
                                    "wait-until //typewriter_lyrics/percentage hidden 30\n"
                                    "tap //typewriter_lyrics\n"
                                    "wait-until //lyricsThemeHolder/typewriter_lyrics exists 10\n"
                                    "wait 120\n" +
                                    shot("editor-lyrics.png") +
                                    "tap //captionText\n"
                                    "wait-until //TextEditPopup shown 5\n"
                                    "type //inputName \"Łucja 美咲\"\n" +
                                    shot("editor-name-editor.png") +
                                    "tap //nameConfirmBtn\n"
                                    "wait-until //TextEditPopup hidden 5\n"
                                    "expect-text //captionText \"Łucja 美咲\"\n"
                                    "wait 10\n" +
                                    shot("editor-named.png") + "quit\n");
    env["DISPLAY"] = display.display();
    env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
    ASSERT_EQ(runZorvik({"--size", size(), "--script", script.string()}, "window.log", env), 0)
        << log;
    fs::create_directories(kScreenshots);
    for (const char* name : {"editor-magic.png", "editor-magic-applied.png", "editor-lyrics.png",
                             "editor-name-editor.png", "editor-named.png"}) {
        SCOPED_TRACE(name);
        const auto picture = load(dir / name);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), kWidth);
        fs::copy_file(dir / name, kScreenshots / name, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace zorvik::e2e
