#pragma once

#include "engine/core/Component.h"

namespace zorvik::NavigationDrawer::UI {

// Marks the about panel, so the panel controller's field can only be given that panel. It has no
// behaviour; the Popup on the same object shows and hides it.
class AboutPanel : public eng::Component {
  public:
    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::UI
