#include "app/editor/selectedImages.h"

#include "engine/ui/Image.h"

namespace eng {

void FieldCodec<zorvik::selectedImages>::read(zorvik::selectedImages& out, const nlohmann::json& j,
                                              FieldContext& ctx) {
    if (!j.is_object()) {
        ctx.fail("expected a photo group {\"selectedImgs\": [...]}, got " + j.dump());
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "selectedImgs") {
            ctx.fail("unknown key \"" + key + "\" in a photo group (known: selectedImgs)");
        }
        FieldCodec<std::vector<Ref<ui::Image>>>::read(out.selectedImgs, value, ctx);
    }
}

}  // namespace eng
