/*
 * Adds the help panel's type to the engine registry under its name.
 */
#include "app/screens/HelpPanel.h"

#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void HelpPanel::registerType() {
    eng::Registry::instance().add<HelpPanel>("HelpPanel");
}

}  // namespace zorvik::NavigationDrawer::UI
