#include "app/audio/textList.h"

#include "engine/ui/Text.h"

namespace eng {

void FieldCodec<zorvik::textList>::read(zorvik::textList& out, const nlohmann::json& j,
                                        FieldContext& ctx) {
    if (!j.is_object()) {
        ctx.fail("expected a text group {\"texts\": [...]}, got " + j.dump());
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "texts") {
            ctx.fail("unknown key \"" + key + "\" in a text group (known: texts)");
        }
        FieldCodec<std::vector<Ref<ui::Text>>>::read(out.texts, value, ctx);
    }
}

}  // namespace eng
