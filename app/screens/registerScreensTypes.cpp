#include "app/screens/registerScreensTypes.h"

#include "app/screens/NavDrawerEdge.h"
#include "app/screens/NavDrawerPanel.h"
#include "app/screens/SongRequest.h"

namespace zorvik {

void registerScreensTypes() {
    SongRequest::registerType();
    NavigationDrawer::UI::NavDrawerPanel::registerType();
    NavigationDrawer::UI::NavDrawerEdge::registerType();
}

}  // namespace zorvik
