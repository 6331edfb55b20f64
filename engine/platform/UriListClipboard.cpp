#include "engine/platform/UriListClipboard.h"

#include <cstdlib>

#include "engine/platform/ProgramRun.h"
#include "engine/platform/UrlOpener.h"

namespace eng::platform {
namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::string UriListClipboard::uriList(const std::vector<std::filesystem::path>& files) {
    std::string list;
    for (const std::filesystem::path& file : files) {
        list += UrlOpener::folderUrl(file) + "\r\n";
    }
    return list;
}

std::optional<std::string> UriListClipboard::copy(
    const std::vector<std::filesystem::path>& files) const {
    std::vector<std::string> argv;
    if (isSet("WAYLAND_DISPLAY")) {
        argv = {tools_.wlCopy, "--type", "text/uri-list"};
    } else if (isSet("DISPLAY")) {
        argv = {tools_.xclip, "-selection", "clipboard", "-target", "text/uri-list", "-in"};
    } else {
        return "there is no display to own a clipboard";
    }
    const ProgramRun::Outcome outcome = ProgramRun::run(argv, uriList(files), kTimeout);
    if (outcome.succeeded()) {
        return std::nullopt;
    }
    return outcome.describe(argv.front());
}

}  // namespace eng::platform
