#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng::ui {
namespace {

// The lines of a laid-out text, as the reader sees them.
std::vector<std::string> linesOf(Text& text) {
    std::vector<std::string> lines;
    PangoLayout* layout = text.layout().pangoLayout();
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i) {
        const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        lines.push_back(text.text.substr(static_cast<std::size_t>(line->start_index),
                                         static_cast<std::size_t>(line->length)));
    }
    return lines;
}

TEST(TextEllipsis, LongTextsEndInAnEllipsisOnOneLineShortOnesShowWhole) {
    testing::UiTestScene ui;
    Text& text = ui.place("Name", 0, 0, 220, 80).addComponent<Text>();
    text.fontSize = 26;
    text.horizontalOverflow = Text::HorizontalOverflow::Ellipsis;
    struct Case {
        const char* text;
        bool cut;
    };
    for (const Case c : {Case{"A Remarkably Long Template Name", true}, Case{"Abba", false},
                         Case{"बहुत लंबा नाम जो टाइल में नहीं आता", true}}) {
        SCOPED_TRACE(c.text);
        text.setText(c.text);
        const render::TextLayout& layout = text.layout();
        EXPECT_EQ(pango_layout_get_line_count(layout.pangoLayout()), 1);
        EXPECT_EQ(layout.isEllipsized(), c.cut);
        EXPECT_LE(layout.size().x, 220.5f);
    }
}

TEST(TextWrap, HyphenatedWordsAreNotSplitAtTheirHyphen) {
    testing::UiTestScene ui;
    Text& text = ui.place("Message", 0, 0, 100, 400).addComponent<Text>();
    text.fontSize = 22;
    text.setText("Make sure Wi-Fi or cellular data is turned on then try again");
    for (float width = 60.0f; width <= 420.0f; width += 5.0f) {
        text.rectTransform().setSizeDelta({width, 400.0f});
        for (const std::string& line : linesOf(text)) {
            EXPECT_FALSE(line.ends_with("Wi-") || line.ends_with("Wi- "))
                << "width " << width << ": \"" << line << "\"";
        }
    }
}

}  // namespace
}  // namespace eng::ui
