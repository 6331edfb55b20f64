/*
 * Registers TermsPanel by name alone, with no fields or methods to bind.
 */
#include "app/screens/TermsPanel.h"

#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void TermsPanel::registerType() {
    eng::Registry::instance().add<TermsPanel>("TermsPanel");
}

}  // namespace zorvik::NavigationDrawer::UI
