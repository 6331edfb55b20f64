// The name caption of a sample theme in the real main scene: a finger on the caption opens the
// name editor, which Enter or its confirm control closes with the name in the caption and Back
// closes with nothing changed; names of any script, at most 40 characters; the placeholder is
// not recorded.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <filesystem>
#include <string>

#include "app/editor/AddingText.h"
#include "app/editor/NameEditor.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {
namespace fs = std::filesystem;

// The tests act on the real scene as a user does: tap, type and key feed input and run frames, and
// the popup, its field, the caption and the stored name are read back. SetUp only puts the files
// in place; each test opens the template itself, so it can set preferences first. Typed text
// reaches the caption only when it is confirmed. Whether the field has focus decides what a key
// does: Escape first ends the typing and, once focus is gone, closes the popup.
const fs::path kBundles = fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android/magic_contents";

class NameEditorInMainScene : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        writeTemplate("t", toneWav(8.0), lyricsFile({{"First line", 3.0}, {"Second line", 6.0}}));
        fs::create_directories(root() + "/magic");
        fs::copy_file(kBundles / "golden_hour_theme", root() + "/magic/golden_hour_theme",
                      fs::copy_options::overwrite_existing);
    }
    void openTemplate() { ASSERT_TRUE(open("t", "golden_hour_theme")); }

    eng::Object& captionObject() { return *theme()->find("captionText"); }
    eng::ui::Text& caption() { return *captionObject().getComponent<eng::ui::Text>(); }
    eng::Object& popup() { return *controller().TextEditPopup; }
    eng::ui::InputField& field() { return *controller().inputName; }
    // Name is also what comes back while nothing is stored.
    std::string stored() { return eng::PlayerPrefs::GetString("EnterName", "Name"); }

    // The text is fed between two beginFrame calls so that one driver frame sees it and the next
    // does not type it again.
    void type(const std::string& text) {
        eng::ui::Input::beginFrame();
        eng::ui::Input::text(text);
        driver().frame();
        eng::ui::Input::beginFrame();
    }
    // Press and release get a frame each, so pressing the same key twice in a row counts as two
    // presses.
    void key(eng::ui::Key k) {
        eng::ui::Input::beginFrame();
        eng::ui::Input::keyDown(k);
        driver().frame();
        eng::ui::Input::beginFrame();
        eng::ui::Input::keyUp(k);
        driver().frame();
    }
    void openEditorFromCaption() {
        tap(captionObject());
        ASSERT_TRUE(popup().activeInHierarchy()) << "the caption takes the finger";
        ASSERT_TRUE(field().isFocused()) << "typing can start at once";
    }
};

// One scene carries all the steps, so each starts from the name the one before left: Name,
// Sunrise, Łucja, Mira.
TEST_F(NameEditorInMainScene, EnterAndTheConfirmControlKeepTheNameBackKeepsWhatWasThere) {
    openTemplate();
    EXPECT_EQ(caption().text, "Name");
    openEditorFromCaption();
    EXPECT_TRUE(controller().playBtn->activeSelf()) << "the caption's tap stops the preview";
    EXPECT_EQ(field().text(), "") << "the placeholder, not the word Name, is in the field";

    type("Sunrise");
    key(eng::ui::Key::Return);
    EXPECT_FALSE(popup().activeSelf()) << "Enter confirms and closes";
    EXPECT_EQ(caption().text, "Sunrise");
    EXPECT_EQ(stored(), "Sunrise");

    openEditorFromCaption();
    EXPECT_EQ(field().text(), "Sunrise") << "the editor opens on the caption's name";
    type("Moon");  // replaces the selected name
    // As on a phone, the first Back puts the keyboard away and the second closes the popup.
    key(eng::ui::Key::Escape);
    EXPECT_TRUE(popup().activeSelf()) << "Escape in the field ends the typing only";
    EXPECT_FALSE(field().isFocused());
    EXPECT_EQ(caption().text, "Sunrise");
    key(eng::ui::Key::Escape);
    EXPECT_FALSE(popup().activeSelf()) << "Back cancels";
    EXPECT_TRUE(controller().videoEditingScreen->activeSelf()) << "and stays in the editor";
    EXPECT_EQ(caption().text, "Sunrise");
    EXPECT_EQ(stored(), "Sunrise");

    openEditorFromCaption();
    type("  Łucja ");
    tap(*popup().find("Card/nameConfirmBtn"));
    EXPECT_FALSE(popup().activeSelf());
    EXPECT_EQ(caption().text, "Łucja") << "spaces around the name are dropped";

    // Out of the field, Enter is the popup's Done, as in the app's other popups.
    openEditorFromCaption();
    type("Mira");
    key(eng::ui::Key::Escape);
    ASSERT_TRUE(popup().activeSelf());
    // Mira was typed before the Escape, so this also shows that ending the typing keeps the text.
    key(eng::ui::Key::Return);
    EXPECT_FALSE(popup().activeSelf());
    EXPECT_EQ(caption().text, "Mira");
}

TEST_F(NameEditorInMainScene, ANameStopsAtFortyCharactersOfAnyScriptAndSaysSo) {
    openTemplate();
    openEditorFromCaption();
    std::string fifty;
    for (int i = 0; i < 25; ++i) {
        // Two characters a round, three bytes each in UTF-8: 50 characters are 150 bytes, so a
        // limit counted in bytes would not stop at 40 characters.
        fifty += "美咲";
    }
    // All fifty arrive as one piece of text, so the limit has to cut inside it.
    type(fifty);
    EXPECT_EQ(eng::ui::InputField::characterCount(field().text()), 40);
    EXPECT_EQ(popup().find("Card/Hint")->getComponent<eng::ui::Text>()->text,
              NameEditor::kLimitHint);
    key(eng::ui::Key::Return);
    EXPECT_EQ(eng::ui::InputField::characterCount(caption().text), 40);
}

TEST_F(NameEditorInMainScene, NamesInEveryScriptRenderWithRealGlyphs) {
    openTemplate();
    for (const char* name : {"美咲", "Łucja", "지민", "Zoë", "Ana-María"}) {
        SCOPED_TRACE(name);
        // Set on the caption directly, without the editor, since only the drawing is in question.
        caption().setText(name);
        PangoLayout* layout = caption().layout().pangoLayout();
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0)
            << "no boxes for missing glyphs";
        // An empty layout has no unknown glyphs either; ink proves that something was drawn.
        EXPECT_GT(caption().inkRect().width(), 0.0f);
    }
}

TEST_F(NameEditorInMainScene, TheProfileNamePrefillsTheEditorWhileTheCaptionShowsThePlaceholder) {
    eng::PlayerPrefs::SetString("ProfileName", "Asha");
    openTemplate();
    EXPECT_EQ(caption().text, "Name") << "the caption itself keeps the placeholder";
    openEditorFromCaption();
    EXPECT_EQ(field().text(), "Asha");
    // Nothing is typed here: confirming alone turns the prefilled name into the caption's.
    tap(*popup().find("Card/nameConfirmBtn"));
    EXPECT_EQ(caption().text, "Asha");
}

TEST_F(NameEditorInMainScene, ARecordingDrawsAGivenNameButNotThePlaceholder) {
    openTemplate();
    struct Case {
        const char* name;  // confirmed before; empty: none
        bool recording;
        bool drawn;
    };
    // The order matters: the cases share one scene and a confirmed name is not cleared, so those
    // without a name come first.
    for (const Case c : {Case{"", false, true}, Case{"", true, false}, Case{"Sunrise", true, true},
                         Case{"Sunrise", false, true}}) {
        SCOPED_TRACE(std::string(c.name) + (c.recording ? " recording" : " preview"));
        if (*c.name != '\0') {
            field().setTextWithoutNotify(c.name);
            controller().addName();
        }
        controller().isStartRecord = c.recording;
        // The frame lets the scene act on the flag before the caption is read.
        driver().frame();
        EXPECT_EQ(caption().enabled(), c.drawn);
    }
    controller().isStartRecord = false;
}

}  // namespace
}  // namespace zorvik::testing
