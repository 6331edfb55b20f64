/*
 * Adds the about panel's type to the engine registry under its name.
 */
#include "app/screens/AboutPanel.h"

#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void AboutPanel::registerType() {
    eng::Registry::instance().add<AboutPanel>("AboutPanel");
}

}  // namespace zorvik::NavigationDrawer::UI
