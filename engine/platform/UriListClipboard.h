#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng::platform {

// Puts files themselves on the desktop's clipboard, as a "text/uri-list" that chat apps, mail
// and file managers paste as the files. SDL's clipboard holds text only, so the owner of the
// selection is the desktop's own tool for it: wl-copy in a Wayland session, xclip on X11, run
// with an argument vector and the list on its standard input. Each stays in the background
// serving the list until something else is copied.
class UriListClipboard {
  public:
    struct Tools {
        std::string wlCopy = "wl-copy";
        std::string xclip = "xclip";
    };

    UriListClipboard() = default;
    explicit UriListClipboard(Tools tools) : tools_(std::move(tools)) {}

    // Empty when the files are on the clipboard; otherwise the reason.
    std::optional<std::string> copy(const std::vector<std::filesystem::path>& files) const;

    // The list for absolute paths: one percent-encoded file: URL a line, each ending in CR LF.
    static std::string uriList(const std::vector<std::filesystem::path>& files);

    static constexpr std::chrono::milliseconds kTimeout{3000};

  private:
    Tools tools_;
};

}  // namespace eng::platform
