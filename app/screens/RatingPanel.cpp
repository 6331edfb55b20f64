/*
 * Registers RatingPanel by name alone, with no fields or methods to bind.
 */
#include "app/screens/RatingPanel.h"

#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::UI {

void RatingPanel::registerType() {
    eng::Registry::instance().add<RatingPanel>("RatingPanel");
}

}  // namespace zorvik::NavigationDrawer::UI
