#include "app/screens/registerScreensTypes.h"

#include "app/screens/NavDrawerPanel.h"
#include "app/screens/SongRequest.h"

namespace zorvik {

void registerScreensTypes() {
    SongRequest::registerType();
    NavigationDrawer::UI::NavDrawerPanel::registerType();
}

}  // namespace zorvik
