/*
 * Hides the object held in lyricsThemeHolder on pointer down, without waiting for the release, and
 * registers the type and that field by name.
 */
#include "app/editor/NoneTheme.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

void NoneTheme::OnPointerDown(eng::ui::PointerEventData& /*data*/) {
    eng::setActive(lyricsThemeHolder, false);
}

void NoneTheme::registerType() {
    eng::Registry::instance()
        .add<NoneTheme>("NoneTheme")
        .field("lyricsThemeHolder", &NoneTheme::lyricsThemeHolder);
}

}  // namespace zorvik
