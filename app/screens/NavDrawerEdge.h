#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace zorvik::NavigationDrawer::UI {

class NavDrawerPanel;

// A thin strip along the screen's edge that hands its drags to a shut drawer, so a swipe in from
// the edge pulls the drawer out and follows the finger as a drag on the drawer itself does.
class NavDrawerEdge : public eng::Component,
                      public eng::ui::IBeginDragHandler,
                      public eng::ui::IDragHandler,
                      public eng::ui::IEndDragHandler {
  public:
    eng::Ref<NavDrawerPanel> drawer;

    void OnBeginDrag(eng::ui::PointerEventData& data) override;
    void OnDrag(eng::ui::PointerEventData& data) override;
    void OnEndDrag(eng::ui::PointerEventData& data) override;

    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::UI
