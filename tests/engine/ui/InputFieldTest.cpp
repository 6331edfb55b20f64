#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng::ui {
namespace {

class InputFieldTest : public ::testing::Test {
  protected:
    InputFieldTest() {
        Object& o = ui.place("Name", 100, 100, 500, 80);
        o.addComponent<Image>();
        field = &o.addComponent<InputField>();
        text = &ui.place("Text", 10, 10, 480, 60, &o).addComponent<Text>();
        placeholder = &ui.place("Placeholder", 10, 10, 480, 60, &o).addComponent<Text>();
        placeholder->text = "Enter name";
        field->textComponent.reset(text);
        field->placeholder.reset(placeholder);
        field->onValueChanged.addListener([this](std::string v) { changes.push_back(v); });
        field->onEndEdit.addListener([this](std::string v) { ends.push_back(v); });
        ui.frame();
    }
    void type(const std::string& s) {
        Input::text(s);
        ui.frame();
    }
    void press(Key key) {
        Input::keyDown(key);
        ui.frame();
        Input::keyUp(key);
    }

    // Declared before the scene: tearing the scene down ends editing, which still reports.
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    testing::UiTestScene ui;
    InputField* field = nullptr;
    Text* text = nullptr;
    Text* placeholder = nullptr;
};

TEST_F(InputFieldTest, TapToEditTypeAndEndWithReturn) {
    EXPECT_TRUE(placeholder->enabled());
    type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");

    ui.tap(300, 140);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(ui.events->selectedGameObject(), &field->gameObject());
    type("Ann");
    type("a");
    EXPECT_EQ(field->text(), "Anna");
    EXPECT_EQ(text->text, "Anna");
    EXPECT_FALSE(placeholder->enabled());
    press(Key::Backspace);
    EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "Anna", "Ann"}));

    press(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ui.events->selectedGameObject(), nullptr);
    EXPECT_EQ(ends, (std::vector<std::string>{"Ann"}));
}

TEST_F(InputFieldTest, TappingElsewhereEndsEditing) {
    ui.tap(300, 140);
    type("Raj");
    ui.tap(300, 900);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Raj"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    field->setCharacterLimit(5);
    field->activateInputField();
    type("नमस्ते दुनिया");  // multi-byte Devanagari
    EXPECT_EQ(InputField::characterCount(field->text()), 5);
    press(Key::Backspace);  // removes one whole character, never half of one
    EXPECT_EQ(InputField::characterCount(field->text()), 4);
    EXPECT_EQ(field->text(), std::string("नमस्"));

    field->setText("abcdefgh");
    EXPECT_EQ(field->text(), "abcde");
}

TEST_F(InputFieldTest, SelectionIsReplacedByTyping) {
    field->setText("Hello");
    field->activateInputField();  // focusing selects everything
    EXPECT_EQ(field->selectionAnchor(), 0);
    EXPECT_EQ(field->caretPosition(), 5);
    type("Hi");
    EXPECT_EQ(field->text(), "Hi");
    press(Key::Home);
    type(">");
    EXPECT_EQ(field->text(), ">Hi");
    press(Key::End);
    Input::keyDown(Key::LeftShift);
    press(Key::LeftArrow);
    Input::keyUp(Key::LeftShift);
    press(Key::Delete);
    EXPECT_EQ(field->text(), ">H");
}

TEST_F(InputFieldTest, ControlCharactersAndNewlinesStayOutOfASingleLine) {
    field->activateInputField();
    type(std::string("a\nb\tc\x7f", 6));
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(InputFieldTest, EscapeClosesEditingAndKeepsTheText) {
    ui.tap(300, 140);
    type("Mia");
    press(Key::Escape);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "Mia");
    EXPECT_EQ(ends, (std::vector<std::string>{"Mia"}));
}

// Escape and Return that end editing are the field's: whatever reads the keys later in the frame
// (a screen's Back, a popup's confirm) does not see them.
TEST_F(InputFieldTest, TheKeyThatEndsEditingGoesNoFurther) {
    for (const Key key : {Key::Escape, Key::Return}) {
        ui.tap(300, 140);
        ASSERT_TRUE(field->isFocused());
        EXPECT_TRUE(InputField::anyFocused());
        Input::keyDown(key);
        ui.frame();  // the field's Update sees the key, ends editing and takes it
        EXPECT_FALSE(field->isFocused());
        EXPECT_FALSE(InputField::anyFocused());
        EXPECT_FALSE(Input::GetKeyDown(key)) << "the key went on past the field";
        Input::keyUp(key);
        ui.frame();
    }
}

// A search field empties on Escape; other fields keep their text.
TEST_F(InputFieldTest, EscapeEmptiesAFieldThatClearsOnEscape) {
    for (const bool clears : {true, false}) {
        field->clearOnEscape = clears;
        field->setText("");
        changes.clear();
        ui.tap(300, 140);
        type("golden");
        press(Key::Escape);
        EXPECT_EQ(field->text(), clears ? "" : "golden");
        EXPECT_EQ(changes.back(), clears ? "" : "golden") << "the search hears it";
        ui.frame();
    }
}

TEST_F(InputFieldTest, ControlVPastesTheClipboardAtTheCaretOnce) {
    std::string clipboard = "Golden Hour\n";
    Input::setClipboardReader([&clipboard] { return clipboard; });
    ui.tap(300, 140);
    type("My ");
    Input::keyDown(Key::LeftControl);
    press(Key::V);
    EXPECT_EQ(field->text(), "My Golden Hour") << "one line, pasted once";
    EXPECT_FALSE(Input::GetKeyDown(Key::V));
    field->readOnly = true;
    press(Key::V);
    EXPECT_EQ(field->text(), "My Golden Hour") << "a read-only field takes no paste";
    Input::keyUp(Key::LeftControl);
    Input::setClipboardReader(nullptr);
}

TEST_F(InputFieldTest, ASingleLineScrollsSidewaysToKeepTheCaretInViewAndStaysInsideItsRect) {
    text->color = Color::black();
    const auto before = ui.render();
    field->activateInputField();
    type("a line of text much longer than the field is wide, typed on and on");
    const Rect visible = text->rectTransform().rect();
    const auto caretInView = [&] {
        const float caret = text->caretRect(field->caretPosition()).center().x;
        return caret >= visible.min.x && caret <= visible.max.x;
    };
    EXPECT_EQ(pango_layout_get_line_count(text->layout().pangoLayout()), 1);
    EXPECT_GT(text->horizontalScroll, 0.0f);
    EXPECT_TRUE(caretInView());
    // Nothing of the scrolled text shows right of the field's text rect (screen x 590 on).
    const auto after = ui.render();
    for (int x = 592; x < 640; x += 4) {
        EXPECT_EQ(after->getPixel(x, 140).r, before->getPixel(x, 140).r) << x;
    }

    press(Key::Home);
    ui.frame();
    EXPECT_FLOAT_EQ(text->horizontalScroll, 0.0f);
    EXPECT_TRUE(caretInView());
    press(Key::End);
    ui.frame();
    EXPECT_TRUE(caretInView());
    // Shortened again, the whole text shows from its start.
    field->setText("short");
    ui.frame();
    EXPECT_FLOAT_EQ(text->horizontalScroll, 0.0f);
}

TEST_F(InputFieldTest, TheLimitIsReportedEachTimeItStopsTypedText) {
    std::vector<int> reports;
    field->onCharacterLimitReached.addListener([&](int limit) { reports.push_back(limit); });
    field->setCharacterLimit(5);
    field->activateInputField();
    type("abc");
    EXPECT_TRUE(reports.empty());
    type("de");
    EXPECT_TRUE(reports.empty()) << "reaching the limit exactly stops nothing";
    type("f");
    EXPECT_EQ(reports, std::vector<int>{5});
    EXPECT_EQ(field->text(), "abcde");
    field->setText("abcdefgh");  // the app's own text is cut quietly
    EXPECT_EQ(reports, std::vector<int>{5});
}

}  // namespace
}  // namespace eng::ui
