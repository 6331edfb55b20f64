#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace zorvik::NavigationDrawer::UI {

// A control's way to show one popup: at its full size, over its frosted backdrop.
class PopupOpener : public eng::Component {
  public:
    eng::Ref<eng::Object> popup;

    void OpenWindow();

    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::UI
