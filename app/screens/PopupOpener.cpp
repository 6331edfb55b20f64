/*
 * Shows one popup straight away, without the delay the drawer's panels have: full scale, then
 * active, then Open if it has a Popup component.
 */
#include "app/screens/PopupOpener.h"

#include "app/screens/Popup.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void PopupOpener::OpenWindow() {
    // An unset popup is only logged, with this object's path to find it by.
    if (!popup) {
        eng::Log::warning("popup opener " + gameObject().path() + " has no popup to open");
        return;
    }
    popup->rectTransform().setLocalScale(eng::Vector3::one());
    popup->setActive(true);
    if (auto* window = popup->getComponent<Popup>()) {
        window->Open();
    }
}

void PopupOpener::registerType() {
    eng::Registry::instance()
        .add<PopupOpener>("PopupOpener")
        .field("popup", &PopupOpener::popup)
        .method("OpenWindow", &PopupOpener::OpenWindow);
}

}  // namespace zorvik::NavigationDrawer::UI
