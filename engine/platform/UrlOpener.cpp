#include "engine/platform/UrlOpener.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "engine/core/Log.h"

namespace eng::platform {
namespace {

constexpr std::array<std::string_view, 3> kAllowedSchemes{"http", "https", "mailto"};

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// The scheme in lower case, or empty when the URL does not start with one.
std::string schemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        std::isalpha(static_cast<unsigned char>(url.front())) == 0 ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar)) {
        return {};
    }
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return scheme;
}

bool hasControlCharacter(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

}  // namespace

bool UrlOpener::isAllowed(std::string_view url) {
    const std::string scheme = schemeOf(url);
    return !hasControlCharacter(url) && std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(),
                                                  scheme) != kAllowedSchemes.end();
}

std::string UrlOpener::folderUrl(const std::filesystem::path& absoluteFolder) {
    std::string url = "file://";
    for (const char c : absoluteFolder.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            url += fmt::format("%{:02X}", byte);
        }
    }
    return url;
}

bool UrlOpener::open(const std::string& url) {
    if (!isAllowed(url)) {
        Log::error("refusing to open \"" + url +
                   "\": only http, https and mailto links are opened");
        return false;
    }
    return launch(url);
}

bool UrlOpener::openFolder(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, error);
    if (error || !std::filesystem::is_directory(absolute, error)) {
        Log::error("cannot show the folder " + folder.string() + ": " +
                   (error ? error.message() : "it is not a folder"));
        return false;
    }
    return launch(folderUrl(absolute));
}

}  // namespace eng::platform
