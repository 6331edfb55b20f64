#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/CanvasGroup.h"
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

// Rows (from the top of a 720 x 1280 frame) that hold a pixel brighter than the background,
// within the columns left..right.
struct InkRows {
    int top = -1;
    int bottom = -1;
};

InkRows inkRows(const render::Texture& frame, int left, int right) {
    InkRows rows;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (frame.getPixel(x, y).g > 0.3f) {
                rows.top = rows.top < 0 ? y : rows.top;
                rows.bottom = y;
                break;
            }
        }
    }
    return rows;
}

// The ink of the first lines of a layout, in pixels from the layout's top.
InkRows inkOfLines(const render::TextLayout& layout, int lines) {
    InkRows rows;
    PangoLayoutIter* iter = pango_layout_get_iter(layout.pangoLayout());
    for (int i = 0; i < lines; ++i) {
        PangoRectangle ink{};
        pango_layout_iter_get_line_extents(iter, &ink, nullptr);
        const int top = PANGO_PIXELS_FLOOR(ink.y);
        const int bottom = PANGO_PIXELS_CEIL(ink.y + ink.height) - 1;
        rows.top = i == 0 ? top : std::min(rows.top, top);
        rows.bottom = std::max(rows.bottom, bottom);
        pango_layout_iter_next_line(iter);
    }
    pango_layout_iter_free(iter);
    return rows;
}

// A text whose box is shorter than its lines shows the lines that fit whole, letters below the
// baseline included, and leaves the others out instead of cutting through them.
TEST(TextTruncate, LinesThatShowKeepTheirFullAscentAndDescent) {
    struct Case {
        const char* what;
        const char* text;
        float boxHeight;
        int shown;
    };
    const Case cases[] = {
        {"one line in a box lower than the line", "gold grass", 34.0f, 1},
        {"two lines in a box for one and a half", "Every shadow turns to gold", 80.0f, 1},
        {"two lines in a box that holds both", "Every shadow turns to gold", 120.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::UiTestScene ui;
        Text& text = ui.place("Lyric", 160, 600, 400, c.boxHeight).addComponent<Text>();
        text.fontSize = 40;
        text.fontStyle = render::FontStyle::Bold;
        text.alignment = render::TextAnchor::MiddleCenter;
        text.color = Color::white();
        text.setText(c.text);
        const render::TextLayout& layout = text.layout();
        EXPECT_EQ(layout.shownLines(), c.shown);

        const auto frame = ui.render();
        const InkRows drawn = inkRows(*frame, 160, 560);
        // Rows from the frame's top: the box's centre is its local origin.
        const float layoutTop =
            600.0f + c.boxHeight / 2 - layout.originIn(text.rectTransform().rect()).y;
        const InkRows expected = inkOfLines(layout, c.shown);
        ASSERT_GE(drawn.top, 0) << "nothing drawn";
        EXPECT_NEAR(drawn.top, layoutTop + static_cast<float>(expected.top), 1.5f);
        EXPECT_NEAR(drawn.bottom, layoutTop + static_cast<float>(expected.bottom), 1.5f);
    }
}

// An outline keeps white letters readable on a white ground: dark just outside their edges.
TEST(TextOutline, DrawsAroundTheLettersInItsColour) {
    for (const bool fading : {false, true}) {
        SCOPED_TRACE(fading ? "in a group at half alpha" : "opaque");
        testing::UiTestScene ui;
        ui.camera->backgroundColor = Color::white();
        Object& box = ui.place("Lyric", 160, 600, 400, 80);
        Text& text = box.addComponent<Text>();
        text.fontSize = 60;
        text.alignment = render::TextAnchor::MiddleCenter;
        text.color = Color::white();
        text.outlineColor = Color::black();
        text.outlineWidth = 4.0f;
        text.setText("l");
        if (fading) {
            box.addComponent<CanvasGroup>().alpha = 0.5f;
        }
        const auto frame = ui.render();
        // The row through the middle of the "l": white, dark edges either side, white again.
        int darkest = 255;
        int centre = 0;
        for (int x = 300; x < 420; ++x) {
            const Color p = frame->getPixel(x, 640);
            darkest = std::min(darkest, static_cast<int>(p.g * 255.0f));
            centre = x == 360 ? static_cast<int>(p.g * 255.0f) : centre;
        }
        EXPECT_LT(darkest, fading ? 140 : 20) << "no outline";
        EXPECT_GT(centre, 240) << "the letter itself is not white";
    }
}

}  // namespace
}  // namespace eng::ui
