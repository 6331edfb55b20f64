#include "app/catalogue/Home_cat_button.h"

#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/editor/LyricsThemeManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace zorvik {

void Home_cat_button::Start() {
    // The icon is optional: a tab whose icon cannot be fetched stays a plain label.
    if (image && !catImg_path.empty()) {
        startRoutine("iconFetch", iconFetch.run(catImg_path, image));
    }
}

void Home_cat_button::OnDestroy() {
    iconFetch.cancel();
}

void Home_cat_button::onChangeToggleValue() {
    HomeContent_Cat_Button_Handler* home =
        isThemeCat ? nullptr : HomeContent_Cat_Button_Handler::_instance.get();
    if (home != nullptr) {
        home->resetInputSearch();
    }
    if (cat_ScrollerObject && theToggle) {
        cat_ScrollerObject->setActive(theToggle->isOn());
    }
}

void Home_cat_button::OnPointerClick(eng::ui::PointerEventData& /*data*/) {
    if (!isThemeCat) {
        return;  // home tabs act through their toggle only
    }
    if (ownParent) {
        ownParent->setActive(false);
    }
    if (themeButtonParent) {
        themeButtonParent->setActive(true);
    }
    if (LyricsThemeManager* themes = LyricsThemeManager::_instance.get()) {
        themes->resetThemeDetails(*this);
    }
}

void Home_cat_button::registerType() {
    eng::Registry::instance()
        .add<Home_cat_button>("Home_cat_button")
        .field("catImg_path", &Home_cat_button::catImg_path)
        .field("cat_ScrollerObject", &Home_cat_button::cat_ScrollerObject)
        .field("image", &Home_cat_button::image)
        .field("theToggle", &Home_cat_button::theToggle)
        .field("isThemeCat", &Home_cat_button::isThemeCat)
        .field("ownParent", &Home_cat_button::ownParent)
        .field("themeButtonParent", &Home_cat_button::themeButtonParent)
        .method("onChangeToggleValue", &Home_cat_button::onChangeToggleValue);
}

}  // namespace zorvik
