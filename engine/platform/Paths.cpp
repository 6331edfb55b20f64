#include "engine/platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"

namespace eng::platform {
namespace {

struct PathState {
    std::string data;
    std::string videos;
};

PathState& state() {
    static PathState s;
    return s;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environment("HOME");
    return home.empty() ? std::filesystem::temp_directory_path().string() : home;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string text = (ec ? std::filesystem::path(path) : full).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The value of `KEY="..."` in the user's ~/.config/user-dirs.dirs (where the desktop keeps the
// folders it shows as Pictures, Videos...), with $HOME expanded; empty when absent. Only the
// $HOME form is expanded, as that file's own rules say; anything else stays as written.
std::string userDirsEntry(const std::string& key) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty()) {
        config = homeFolder() + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = key + "=\"";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME", 0) == 0) {
            value = homeFolder() + value.substr(5);
        }
        return value.empty() || value.front() != '/' ? std::string() : value;
    }
    return {};
}

}  // namespace

std::string Paths::resolveDataPath(const std::string& override) {
    if (!override.empty()) {
        return absolute(override);
    }
    const std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty()) {
        return absolute(xdg + "/zorvik");
    }
    return absolute(homeFolder() + "/.local/share/zorvik");
}

std::string Paths::resolveVideosPath(const std::string& override) {
    if (!override.empty()) {
        return absolute(override);
    }
    const std::string xdg = environment("XDG_VIDEOS_DIR");
    if (!xdg.empty()) {
        return absolute(xdg);
    }
    return absolute(homeFolder() + "/Videos");
}

void Paths::configure(const Overrides& overrides) {
    PathState& s = state();
    s.data = resolveDataPath(overrides.dataDir);
    s.videos = resolveVideosPath(overrides.videosDir);
    Application::setPersistentDataPath(s.data);
}

const std::string& Paths::persistentDataPath() {
    if (state().data.empty()) {
        configure({});
    }
    return state().data;
}

const std::string& Paths::videosPath() {
    if (state().videos.empty()) {
        configure({});
    }
    return state().videos;
}

std::string Paths::picturesPath() {
    if (const std::string xdg = environment("XDG_PICTURES_DIR"); !xdg.empty()) {
        return absolute(xdg);
    }
    if (const std::string configured = userDirsEntry("XDG_PICTURES_DIR"); !configured.empty()) {
        return absolute(configured);
    }
    return absolute(homeFolder() + "/Pictures");
}

}  // namespace eng::platform
