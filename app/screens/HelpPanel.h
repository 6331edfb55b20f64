#pragma once

#include "engine/core/Component.h"

namespace zorvik::NavigationDrawer::UI {

// Marks the help panel (how a video is made), so the panel controller's field can only be given
// that panel. It has no behaviour; the Popup on the same object shows and hides it.
class HelpPanel : public eng::Component {
  public:
    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::UI
