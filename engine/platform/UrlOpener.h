#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng::platform {

// Hands a web page or a mail draft to the system's default app. Only http, https and mailto URLs
// are opened: anything else (file:, javascript:, a bare word that a launcher would read as an
// option) is refused with a logged error, so a link from outside cannot run or reveal local
// things. Every implementation goes through this check; they only supply launch().
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;

    // True when the URL was handed over; false (and an error in the log) when it was refused or
    // could not be launched.
    bool open(const std::string& url);
    // Shows a local folder in the file manager, for pointing the user at a file the app wrote.
    // The folder must exist.
    bool openFolder(const std::filesystem::path& folder);

    // http:, https: or mailto: (any case), and no control characters.
    static bool isAllowed(std::string_view url);
    // The file: URL of an absolute path, every byte but unreserved ones and "/" percent-encoded.
    static std::string folderUrl(const std::filesystem::path& absoluteFolder);

  protected:
    // Starts the system's opener for an already checked URL; false (after logging why) on failure.
    virtual bool launch(const std::string& url) = 0;
};

}  // namespace eng::platform
