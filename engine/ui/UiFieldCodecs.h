#pragma once

#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RecycledListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace eng {

ZORVIK_NAMED_ENUM_CODEC(ui::Canvas::RenderMode, "ScreenSpace", "WorldSpace");
ZORVIK_NAMED_ENUM_CODEC(ui::Image::Type, "Simple", "Filled");
ZORVIK_NAMED_ENUM_CODEC(ui::Text::HorizontalOverflow, "Wrap", "Overflow", "Ellipsis");
ZORVIK_NAMED_ENUM_CODEC(ui::Text::VerticalOverflow, "Truncate", "Overflow");
ZORVIK_NAMED_ENUM_CODEC(ui::Selectable::Transition, "None", "ColorTint");
ZORVIK_NAMED_ENUM_CODEC(ui::Slider::Direction, "LeftToRight", "RightToLeft", "BottomToTop",
                        "TopToBottom");
ZORVIK_NAMED_ENUM_CODEC(ui::ScrollRect::MovementType, "Unrestricted", "Elastic", "Clamped");
ZORVIK_NAMED_ENUM_CODEC(ui::InputField::LineType, "SingleLine", "MultiLine");
ZORVIK_NAMED_ENUM_CODEC(ui::RecycledListView::Direction, "Vertical", "Horizontal");

// [left, right, top, bottom]
template <>
struct FieldCodec<ui::RectOffset> {
    static void read(ui::RectOffset& out, const nlohmann::json& j, FieldContext& ctx) {
        field_detail::expect(j, j.is_array() && j.size() == 4, "[left, right, top, bottom]", ctx);
        out = {field_detail::number(j[0], ctx), field_detail::number(j[1], ctx),
               field_detail::number(j[2], ctx), field_detail::number(j[3], ctx)};
    }
};

// {"normalColor": ..., "pressedColor": ..., "fadeDuration": 0.1}; keys left out keep defaults.
template <>
struct FieldCodec<ui::ColorBlock> {
    static void read(ui::ColorBlock& out, const nlohmann::json& j, FieldContext& ctx) {
        field_detail::expect(j, j.is_object(), "an object of state colours", ctx);
        ui::ColorBlock block = out;
        for (const auto& [key, value] : j.items()) {
            if (key == "normalColor") {
                FieldCodec<Color>::read(block.normalColor, value, ctx);
            } else if (key == "highlightedColor") {
                FieldCodec<Color>::read(block.highlightedColor, value, ctx);
            } else if (key == "pressedColor") {
                FieldCodec<Color>::read(block.pressedColor, value, ctx);
            } else if (key == "selectedColor") {
                FieldCodec<Color>::read(block.selectedColor, value, ctx);
            } else if (key == "disabledColor") {
                FieldCodec<Color>::read(block.disabledColor, value, ctx);
            } else if (key == "colorMultiplier") {
                block.colorMultiplier = field_detail::number(value, ctx);
            } else if (key == "fadeDuration") {
                block.fadeDuration = field_detail::number(value, ctx);
            } else {
                ctx.fail("unknown colour state \"" + key + "\"");
            }
        }
        out = block;
    }
};

}  // namespace eng
