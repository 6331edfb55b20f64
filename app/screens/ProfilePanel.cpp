/*
 * Registers ProfilePanel by name alone, with no fields or methods to bind.
 */
#include "app/screens/ProfilePanel.h"

#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void ProfilePanel::registerType() {
    eng::Registry::instance().add<ProfilePanel>("ProfilePanel");
}

}  // namespace zorvik::NavigationDrawer::UI
