#include "app/screens/NavDrawerPanel.h"

#include "app/foundation/Const.h"
#include "engine/core/Registry.h"
#include "engine/net/UrlEscape.h"
#include "engine/platform/Services.h"

namespace zorvik::NavigationDrawer::UI {

std::string NavDrawerPanel::MyEscapeURL(std::string_view url) {
    // The engine's escaping already writes a space as "%20" (never "+", which a mail app would
    // show as a plus sign) and a typed "+" as "%2B", so no second pass is needed.
    return eng::net::UrlEscape(url);
}

std::string NavDrawerPanel::songRequestMailUrl() {
    return "mailto:" + Const::songRequestMailbox + "?subject=" + MyEscapeURL(kSongRequestSubject) +
           "&body=" + MyEscapeURL(kSongRequestBody);
}

void NavDrawerPanel::requestForSong() {
    eng::platform::Services::urlOpener().open(songRequestMailUrl());
}

void NavDrawerPanel::registerType() {
    eng::Registry::instance()
        .add<NavDrawerPanel>("NavDrawerPanel")
        .method("requestForSong", &NavDrawerPanel::requestForSong);
}

}  // namespace zorvik::NavigationDrawer::UI
