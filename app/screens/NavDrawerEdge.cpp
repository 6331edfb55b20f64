/*
 * Relays the start, movement and end of a drag unchanged to the drawer, which holds all position
 * and animation state itself; with no drawer assigned the gesture is simply dropped.
 */
#include "app/screens/NavDrawerEdge.h"

#include "app/screens/NavDrawerPanel.h"
#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void NavDrawerEdge::OnBeginDrag(eng::ui::PointerEventData& data) {
    if (drawer) {
        drawer->OnBeginDrag(data);
    }
}

void NavDrawerEdge::OnDrag(eng::ui::PointerEventData& data) {
    if (drawer) {
        drawer->OnDrag(data);
    }
}

void NavDrawerEdge::OnEndDrag(eng::ui::PointerEventData& data) {
    if (drawer) {
        drawer->OnEndDrag(data);
    }
}

void NavDrawerEdge::registerType() {
    eng::Registry::instance()
        .add<NavDrawerEdge>("NavDrawerEdge")
        .field("drawer", &NavDrawerEdge::drawer);
}

}  // namespace zorvik::NavigationDrawer::UI
