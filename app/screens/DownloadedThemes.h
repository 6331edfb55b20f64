#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::NavigationDrawer::UI {

// What downloading templates leaves on the device: the extracted templates and their preview
// videos, and the theme bundles. The catalogue, its thumbnails and the user's own videos are not
// part of it, so the home screen still lists every template afterwards, to download again.
class DownloadedThemes {
  public:
    struct Usage {
        int templates = 0;  // extracted template folders
        std::uintmax_t bytes = 0;
    };
    struct Cleared {
        std::uintmax_t freedBytes = 0;
        // One line per entry that could not be removed: its path and the reason.
        std::vector<std::string> failures;
    };

    // The folders under the storage root that hold them.
    static std::vector<std::string> folders(const std::string& root);
    static Usage measure(const std::string& root);
    // Removes everything in those folders (links are removed, never followed).
    static Cleared clear(const std::string& root);
    // A size as a phone shows it: "840 KB", "12.3 MB", "1.2 GB" (1 KB = 1000 bytes).
    static std::string sizeText(std::uintmax_t bytes);
};

}  // namespace zorvik::NavigationDrawer::UI
