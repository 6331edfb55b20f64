// The sample content's themes, as the content build packs them, open and play in the real editor,
// and their name captions follow the stored name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/audio/AudioSyncScale.h"
#include "app/audio/LyricalSync.h"
#include "app/editor/AddingText.h"
#include "app/editor/LyricsThemeManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/AssetBundle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {
namespace fs = std::filesystem;

const fs::path kBundles = fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android/magic_contents";

// The templates' themes (the folder also holds the magic effects' bundles).
std::vector<std::string> sampleBundles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kBundles)) {
        if (std::string name = entry.path().filename().string(); name.ends_with("_theme")) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SampleThemes : public EditorTest {
  protected:
    void openSample(const std::string& bundle) {
        writeTemplate("t", toneWav(6.0), lyricsFile({{"First line", 2.0}, {"Second line", 4.0}}));
        fs::create_directories(root() + "/magic");
        fs::copy_file(kBundles / bundle, root() + "/magic/" + bundle,
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(open("t", bundle));
    }
    // The effect's placing has ended and the preview plays.
    bool placed() { return !controller().isRoutineRunning("setNewLyricsThemes") && playing(); }
    AddingText* caption() {
        return theme() ? theme()->getComponentInChildren<AddingText>() : nullptr;
    }
};

TEST_F(SampleThemes, EverySampleThemePlaysWithItsAnimationLyricsAndCaption) {
    const auto bundles = sampleBundles();
    ASSERT_EQ(bundles.size(), 12u);
    for (const std::string& bundle : bundles) {
        SCOPED_TRACE(bundle);
        openSample(bundle);
        EXPECT_TRUE(playing()) << (toasts().empty() ? "" : toasts().back());
        ASSERT_NE(theme(), nullptr);
        EXPECT_EQ(theme()->name(), bundle);
        EXPECT_TRUE(controller().videoAnimator) << "the theme's animation drives the preview";
        EXPECT_EQ(controller().m_ClipName, "ThemeTimeline");
        EXPECT_TRUE(controller()._lyrics);
        ASSERT_NE(caption(), nullptr);
        ASSERT_TRUE(caption()->text);
        EXPECT_EQ(caption()->text->text, "Name");
        seconds(1.0);
        EXPECT_TRUE(playing());
        controller().backBtnClickToEditScreen();
        driver().frames(2);
        EXPECT_EQ(theme(), nullptr) << "the edit was torn down";
    }
}

TEST_F(SampleThemes, TheNameEditorStoresTheNameAndTheCaptionShowsIt) {
    openSample("golden_hour_theme");
    ASSERT_NE(caption(), nullptr);
    eng::Object& field = eng::Object::create("inputName");
    controller().inputName = field.addComponent<eng::ui::InputField>();
    struct Step {
        const char* typed;
        const char* caption;  // and the stored name
    };
    // A name; an empty confirm keeps a stored name; after "Name" is stored again an empty
    // confirm keeps "Name".
    for (const Step step : {Step{"Sunrise", "Sunrise"}, Step{"", "Sunrise"}}) {
        SCOPED_TRACE(step.typed);
        controller().inputName->setText(step.typed);
        controller().addName();
        EXPECT_EQ(caption()->text->text, step.caption);
        EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName", "Name"), step.caption);
        EXPECT_EQ(controller().inputName->text(), "") << "the field is emptied";
    }
    caption()->button->press();
    driver().frames(1);
    EXPECT_TRUE(controller().playBtn->activeSelf()) << "a tap on the caption stops the preview";

    controller().backBtnClickToEditScreen();
    driver().frames(2);
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName", "Name"), "Name")
        << "leaving the editor forgets it";
    openSample("golden_hour_theme");
    EXPECT_EQ(caption()->text->text, "Name");
    controller().inputName->setText("");
    controller().addName();
    EXPECT_EQ(caption()->text->text, "Name");
}

// The sample site's magic effects and lyrics themes, as the content build packs them.
std::vector<fs::path> sampleEffects(const char* folder, const char* suffix) {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android" / folder)) {
        if (entry.path().filename().string().ends_with(suffix)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Relative luminance and contrast as WCAG defines them.
double luminance(const eng::Color& c) {
    const auto channel = [](float v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(const eng::Color& a, const eng::Color& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
eng::Color over(const eng::Color& top, const eng::Color& below) {
    const auto mix = [&](float t, float b) { return t * top.a + b * (1.0f - top.a); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1.0f};
}

// A lyrics theme reads over any theme: its plate under the text keeps bold text at 3:1 or more
// against its ink whatever lies below (black and white bound every backdrop), and a line with
// descenders wrapped to two lines stays inside its text box.
void expectLegible(eng::Object& theme) {
    eng::Object* plate = theme.find("Plate");
    ASSERT_NE(plate, nullptr);
    const eng::Color plateColour = plate->getComponent<eng::ui::Image>()->color;
    for (auto* text : theme.getComponentsInChildren<eng::ui::Text>(true)) {
        if (text->gameObject().name() != "Line") {
            continue;
        }
        for (const eng::Color& below : {eng::Color::black(), eng::Color::white()}) {
            EXPECT_GE(contrast(text->color, over(plateColour, below)), 3.0)
                << text->gameObject().path();
        }
        text->setText("Going gold, yes, quietly by the jetty");
        const eng::Rect box = text->rectTransform().rect();
        const eng::Rect ink = text->inkRect();
        EXPECT_GE(ink.min.y, box.min.y) << "a descender is cut: " << text->gameObject().path();
        EXPECT_LE(ink.max.y, box.max.y) << text->gameObject().path();
    }
}

TEST_F(SampleThemes, EverySampleEffectTakesItsPlaceInThePreviewWithPhotosLyricsAndBeat) {
    openSample("golden_hour_theme");
    eng::PlayerPrefs::SetString("EnterName", "Sunrise");
    int captions = 0;
    const auto effects = sampleEffects("magic_contents", "_magic");
    ASSERT_GE(effects.size(), 10u);
    for (const fs::path& file : effects) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto bundle = eng::AssetBundle::LoadFromFile(file);
        ASSERT_TRUE(bundle);
        controller().setNewLyricsTheme(bundle->LoadAssetAsync(name)->asset(), nullptr, true, false);
        bundle->Unload(false);
        ASSERT_TRUE(runUntil([&] { return theme() && theme()->name() == name && placed(); }));
        EXPECT_EQ(controller().themeBundleParent->childCount(), 1);
        EXPECT_TRUE(controller().videoAnimator) << "its animation runs with the song";
        ASSERT_TRUE(controller()._lyrics);
        EXPECT_FALSE(controller()._lyrics->lyricals.empty()) << "the song's lyrics";
        EXPECT_NE(theme()->getComponentInChildren<AudioSyncScale>(), nullptr) << "a beat member";
        if (AddingText* caption = theme()->getComponentInChildren<AddingText>()) {
            ++captions;
            EXPECT_EQ(caption->text->text, "Sunrise") << "the name given before";
        }
        seconds(0.5);
    }
    EXPECT_GE(captions, 3);

    auto* themes = LyricsThemeManager::_instance.get();
    ASSERT_NE(themes, nullptr);
    const auto lyrics = sampleEffects("lyrics_contents", "_lyrics");
    ASSERT_GE(lyrics.size(), 8u);
    for (const fs::path& file : lyrics) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto bundle = eng::AssetBundle::LoadFromFile(file);
        ASSERT_TRUE(bundle);
        themes->setNewLyricsTheme(bundle->LoadAssetAsync(name)->asset());
        bundle->Unload(false);
        eng::Object* holder = themes->lyricsThemeHolder.get();
        ASSERT_TRUE(runUntil([&] {
            return holder->childCount() == 1 && holder->child(0).name() == name && placed();
        }));
        LyricalSync* player = holder->child(0).getComponent<LyricalSync>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(controller()._lyrics.get(), player);
        EXPECT_FALSE(player->lyricals.empty());
        seconds(2.5);
        bool lineShown = false;
        for (auto* text : holder->child(0).getComponentsInChildren<eng::ui::Text>()) {
            lineShown = lineShown || text->text == player->lyricals.front().lyrical;
        }
        EXPECT_TRUE(lineShown) << "the first line shows in its style";
        expectLegible(holder->child(0));
    }
}

}  // namespace
}  // namespace zorvik::testing
