#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Text;
}  // namespace eng::ui

namespace zorvik {

// One group of text elements of a lyrics theme; all of them show the same line.
struct textList {
    std::vector<eng::Ref<eng::ui::Text>> texts;
};

}  // namespace zorvik

namespace eng {

// Written {"texts": ["@/path#Text", ...]} in bundle files.
template <>
struct FieldCodec<zorvik::textList> {
    static void read(zorvik::textList& out, const nlohmann::json& j, FieldContext& ctx);
};

}  // namespace eng
