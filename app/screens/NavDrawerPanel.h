#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace zorvik::NavigationDrawer::UI {

// The side drawer's panel. For now it carries the drawer's mail item: a prepared song-request
// mail opened in the user's mail app.
class NavDrawerPanel : public eng::Component {
  public:
    static constexpr const char* kSongRequestSubject = "Zorvik - Quenlo Video: Song Request";
    // Real line breaks, so the mail app shows one prompt per line.
    static constexpr const char* kSongRequestBody =
        "Song Name: \r\n Movie Name: \r\n Song Link(if you have): ";

    // Opens "mailto:" + the song-request mailbox with the subject and body above.
    void requestForSong();
    // The mailto: URL that requestForSong opens.
    static std::string songRequestMailUrl();
    // Percent-encodes a text for a mailto: header; spaces come out as "%20", which mail apps
    // show as spaces (a "+" would stay a plus sign).
    static std::string MyEscapeURL(std::string_view url);

    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::UI
