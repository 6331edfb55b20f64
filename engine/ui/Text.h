#pragma once

#include <string>
#include <string_view>

#include "engine/core/Rect.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/render/CharacterEffect.h"
#include "engine/render/Graphic.h"
#include "engine/render/TextGlyphs.h"
#include "engine/render/TextLayout.h"

namespace eng::ui {

// A text in any script (Pango shapes Latin, Devanagari, Arabic ... with font fallback), in its
// colour, aligned in its rect. Wrap breaks lines at the rect's width, Overflow lets them run on,
// Ellipsis keeps each line whole on one line and ends it with "…" where it would leave the rect;
// Truncate leaves out the lines that do not fit below the rect whole (a line is never cut through
// its letters, and the first always shows), Overflow lets them show. The layout is cached and made
// again only when the text or its style changes.
class Text : public render::Graphic {
  public:
    enum class HorizontalOverflow { Wrap, Overflow, Ellipsis };
    enum class VerticalOverflow { Truncate, Overflow };

    std::string text;
    std::string font = "Noto Sans";
    float fontSize = 28.0f;
    render::FontStyle fontStyle = render::FontStyle::Normal;
    render::TextAnchor alignment = render::TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;
    // Pango markup (<b>, <i>, <span foreground="#f00">); text that does not parse shows plain.
    bool richText = false;
    // A line of outlineColor around the letters, outlineWidth units wide (0: none).
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;

    // How far the text is moved left inside its rect, which clips it: a one-line text field
    // scrolls its text sideways this way to keep the caret in view. Units, 0 = not scrolled.
    float horizontalScroll = 0.0f;

    void setText(std::string_view value) {
        if (text != value) {
            text.assign(value);
            RenderInvalidation::raise();
        }
    }

    // The layout for the current text, style and width.
    const render::TextLayout& layout();
    // Size the text wants: its width on one line, its height wrapped at the current width.
    float preferredWidth();
    float preferredHeight();
    // The inked area in local space (empty when nothing is drawn).
    Rect inkRect();

    // Where a byte offset of text sits: the caret rectangle in local space.
    Rect caretRect(int byteIndex);

    // Set by an InputField that edits this text: caret and selection (byte offsets).
    struct Caret {
        bool visible = false;  // editing: selection and caret show
        bool blinkOn = true;   // the caret's blink phase
        int index = 0;
        int selectionStart = 0;
        int selectionEnd = 0;
        float width = 2.0f;
        Color color{0.2f, 0.2f, 0.2f, 1.0f};
        Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};
    };
    Caret caret;

    // A per-character animation that draws the characters while it is animating (null: none).
    // It stays owned by its setter, which clears it before it goes away.
    void setCharacterEffect(const render::CharacterEffect* effect) { characterEffect_ = effect; }
    const render::CharacterEffect* characterEffect() const { return characterEffect_; }

  protected:
    void render(render::Painter& painter) override;

  private:
    void refreshLayout(float width, float height);
    // The rect the layout is placed in: the own rect, moved by the scroll.
    Rect layoutArea();
    void drawSelection(render::Painter& painter, Rect area);

    render::TextStyle style_;
    render::TextLayout layout_;
    const render::CharacterEffect* characterEffect_ = nullptr;
    render::TextGlyphs glyphs_;
};

}  // namespace eng::ui
