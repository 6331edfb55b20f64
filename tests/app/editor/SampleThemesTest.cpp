// The sample content's themes, as the content build packs them, open and play in the real editor,
// and their name captions follow the stored name.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/audio/LyricalSync.h"
#include "app/editor/AddingText.h"
#include "engine/anim/Animator.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Button.h"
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

}  // namespace
}  // namespace zorvik::testing
