#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace eng::platform {

// Shows a file in the desktop's file manager with the file selected, through the freedesktop
// FileManager1 interface on the session bus (Files, Dolphin, Nemo, Caja, Thunar and others
// answer it), the way "Show in folder" works in a desktop app.
class FileManagerReveal {
  public:
    // Empty when the file manager took the request; otherwise the reason (no session bus, no
    // file manager that answers the interface, or its error).
    static std::optional<std::string> showItem(const std::filesystem::path& absoluteFile,
                                               std::chrono::milliseconds timeout = kTimeout);

    // Long enough for a file manager that is started for the call.
    static constexpr std::chrono::milliseconds kTimeout{4000};
};

}  // namespace eng::platform
