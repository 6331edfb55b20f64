#pragma once

#include <string>

#include "app/catalogue/SizeVerifiedFetch.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace eng::ui {
class Image;
class Toggle;
}  // namespace eng::ui

namespace zorvik {

// One category tab. On the home screen its toggle (one of a group) shows its template list and
// hides it when another tab is chosen; in the editor a tap on a theme category tab opens its
// theme list instead.
class Home_cat_button : public eng::Component, public eng::ui::IPointerClickHandler {
  public:
    std::string catImg_path;
    eng::Ref<eng::Object> cat_ScrollerObject;
    eng::Ref<eng::ui::Image> image;
    eng::Ref<eng::ui::Toggle> theToggle;
    // The icon fetch, run as this tab's routine; it holds the tab's own download handle and its
    // needDeleting flag.
    SizeVerifiedFetch iconFetch;
    bool isThemeCat = false;
    eng::Ref<eng::Object> ownParent;
    eng::Ref<eng::Object> themeButtonParent;

    void Start() override;
    void OnDestroy() override;

    // Bound to the toggle: clears the search, then shows the list while the tab is on.
    void onChangeToggleValue();
    void OnPointerClick(eng::ui::PointerEventData& data) override;

    static void registerType();
};

}  // namespace zorvik
