#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Image;
}  // namespace eng::ui

namespace zorvik {

// One photo group of the preview: image elements that all show the same photo.
struct selectedImages {
    std::vector<eng::Ref<eng::ui::Image>> selectedImgs;
};

}  // namespace zorvik

namespace eng {

// Written {"selectedImgs": ["@/path#Image", ...]} in scene and bundle files.
template <>
struct FieldCodec<zorvik::selectedImages> {
    static void read(zorvik::selectedImages& out, const nlohmann::json& j, FieldContext& ctx);
};

}  // namespace eng
