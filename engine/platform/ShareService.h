#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace eng::platform {

// The system share sheet: hands a text, and optionally a file, to whatever app the user picks.
// The window host copies to the clipboard and shows the file's folder; the headless host records.
class ShareService {
  public:
    // Fields left out of a designated initializer stay empty.
    struct Request {
        std::string text;
        std::optional<std::filesystem::path> file = std::nullopt;
        // Used by targets that take one, such as mail.
        std::optional<std::string> subject = std::nullopt;
    };

    virtual ~ShareService() = default;
    virtual void share(Request request) = 0;
};

}  // namespace eng::platform
