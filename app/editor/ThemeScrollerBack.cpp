#include "app/editor/ThemeScrollerBack.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

void ThemeScrollerBack::backBtnClick() {
    eng::setActive(ownParent, true);
    eng::setActive(themeButtonParent, false);
}

void ThemeScrollerBack::registerType() {
    eng::Registry::instance()
        .add<ThemeScrollerBack>("ThemeScrollerBack")
        .field("ownParent", &ThemeScrollerBack::ownParent)
        .field("themeButtonParent", &ThemeScrollerBack::themeButtonParent)
        .method("backBtnClick", &ThemeScrollerBack::backBtnClick);
}

}  // namespace zorvik
