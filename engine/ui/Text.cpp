#include "engine/ui/Text.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/render/Painter.h"

namespace eng::ui {
namespace {

float units(int pango) {
    return static_cast<float>(pango) / PANGO_SCALE;
}

}  // namespace

void Text::refreshLayout(float width, float height) {
    // Assigning into the kept style reuses its storage, so an unchanged text costs no
    // allocation and no layout.
    style_.text.assign(text);
    style_.fontFamily.assign(font);
    style_.fontSize = fontSize;
    style_.fontStyle = fontStyle;
    style_.alignment = alignment;
    style_.wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    style_.ellipsize = horizontalOverflow == HorizontalOverflow::Ellipsis;
    style_.width = width;
    style_.lineSpacing = lineSpacing;
    style_.markup = richText;
    style_.height = verticalOverflow == VerticalOverflow::Truncate ? height : 0.0f;
    layout_.update(style_);
}

const render::TextLayout& Text::layout() {
    const Rect own = rectTransform().rect();
    refreshLayout(own.width(), own.height());
    return layout_;
}

float Text::preferredWidth() {
    const Rect own = rectTransform().rect();
    refreshLayout(0.0f, 0.0f);
    const float preferred = layout_.size().x;
    refreshLayout(own.width(), own.height());
    return preferred;
}

float Text::preferredHeight() {
    return layout().size().y;  // every line, shown or not
}

Rect Text::layoutArea() {
    Rect area = rectTransform().rect();
    area.min.x -= horizontalScroll;
    area.max.x -= horizontalScroll;
    return area;
}

Rect Text::inkRect() {
    const Rect area = layoutArea();
    const render::TextLayout& l = layout();
    const Rect ink = l.inkRect();
    if (ink.width() <= 0.0f || ink.height() <= 0.0f) {
        return {};
    }
    const Vector2 origin = l.originIn(area);
    // Layout space grows downwards from the origin.
    return {{origin.x + ink.min.x, origin.y - ink.max.y},
            {origin.x + ink.max.x, origin.y - ink.min.y}};
}

Rect Text::caretRect(int byteIndex) {
    const Rect area = layoutArea();
    const render::TextLayout& l = layout();
    const int index = std::clamp(byteIndex, 0, static_cast<int>(text.size()));
    PangoRectangle pos{};
    pango_layout_index_to_pos(l.pangoLayout(), index, &pos);
    const Vector2 origin = l.originIn(area);
    float height = units(pos.height);
    if (height <= 0.0f) {
        height = fontSize * 1.2f;
    }
    const float x = origin.x + units(pos.x);
    const float top = origin.y - units(pos.y);
    return {{x - caret.width * 0.5f, top - height}, {x + caret.width * 0.5f, top}};
}

void Text::drawSelection(render::Painter& painter, Rect area) {
    const int start = std::clamp(std::min(caret.selectionStart, caret.selectionEnd), 0,
                                 static_cast<int>(text.size()));
    const int end = std::clamp(std::max(caret.selectionStart, caret.selectionEnd), 0,
                               static_cast<int>(text.size()));
    if (start == end) {
        return;
    }
    PangoLayout* layout = layout_.pangoLayout();
    const Vector2 origin = layout_.originIn(area);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int top = 0;
        int bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        PangoRectangle extents{};
        pango_layout_iter_get_line_extents(iter, nullptr, &extents);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
        for (int i = 0; i < count; ++i) {
            const float x0 = origin.x + units(ranges[2 * i]);
            const float x1 = origin.x + units(ranges[2 * i + 1]);
            painter.fillRect({{x0, origin.y - units(bottom)}, {x1, origin.y - units(top)}},
                             caret.selectionColor);
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

void Text::render(render::Painter& painter) {
    const Rect own = rectTransform().rect();
    refreshLayout(own.width(), own.height());
    const bool scrolled = horizontalScroll != 0.0f;
    if (scrolled) {
        // What scrolls out of the rect is cut at its edges.
        painter.save();
        painter.clipRect(own);
    }
    const Rect area = layoutArea();
    if (caret.visible) {
        drawSelection(painter, area);
    }
    const bool clip = !scrolled && verticalOverflow == VerticalOverflow::Truncate;
    const render::TextOutline outline{outlineColor, outlineWidth};
    if (characterEffect_ != nullptr && characterEffect_->animating()) {
        glyphs_.update(layout_);  // shaped glyphs are kept until the layout changes
        glyphs_.draw(painter, layout_, area, drawColor(), clip, *characterEffect_, outline);
    } else {
        painter.drawText(layout_, area, drawColor(), clip, outline);
    }
    if (caret.visible && caret.blinkOn && caret.selectionStart == caret.selectionEnd) {
        painter.fillRect(caretRect(caret.index), caret.color);
    }
    if (scrolled) {
        painter.restore();
    }
}

}  // namespace eng::ui
