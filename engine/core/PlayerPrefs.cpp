#include "engine/core/PlayerPrefs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

struct PrefsState {
    std::string path;
    nlohmann::json values = nlohmann::json::object();
};

PrefsState& state() {
    static PrefsState s;
    return s;
}

void setAsideCorrupt(const std::string& path, const std::string& reason) {
    const std::string aside = path + ".corrupt";
    std::error_code ec;
    fs::rename(path, aside, ec);
    Log::error("settings file " + path + " is unreadable (" + reason + "); kept it as " + aside +
               " and started with empty settings");
}

// Settings are flat (strings and integers under their keys); anything nested deeper than this is
// not a settings file, and writing it back would recurse once per level.
constexpr int kMaxDepth = 32;

struct TooDeep : std::runtime_error {
    TooDeep() : std::runtime_error("nested deeper than " + std::to_string(kMaxDepth) + " levels") {}
};

nlohmann::json readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nlohmann::json::object();
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        const nlohmann::json::parser_callback_t bounded =
            [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                if (depth > kMaxDepth) {
                    throw TooDeep();
                }
                return true;
            };
        nlohmann::json parsed = nlohmann::json::parse(buffer.str(), bounded);
        if (!parsed.is_object()) {
            setAsideCorrupt(path, "not a JSON object");
            return nlohmann::json::object();
        }
        return parsed;
    } catch (const nlohmann::json::parse_error& e) {
        setAsideCorrupt(path, e.what());
        return nlohmann::json::object();
    } catch (const TooDeep& e) {
        setAsideCorrupt(path, e.what());
        return nlohmann::json::object();
    }
}

void save() {
    const PrefsState& s = state();
    if (s.path.empty()) {
        return;
    }
    const std::string temp = s.path + ".tmp";
    {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (f == nullptr) {
            Log::error("cannot write settings file " + temp);
            return;
        }
        const std::string text = s.values.dump(2);
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        const bool flushed = std::fflush(f) == 0;
        std::fclose(f);
        if (!written || !flushed) {
            Log::error("cannot write settings file " + temp + " (disk full?)");
            std::remove(temp.c_str());
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, s.path, ec);
    if (ec) {
        Log::error("cannot replace settings file " + s.path + ": " + ec.message());
        std::remove(temp.c_str());
    }
}

}  // namespace

void PlayerPrefs::open(const std::string& filePath) {
    PrefsState& s = state();
    s.path = filePath;
    std::error_code ec;
    fs::create_directories(fs::path(filePath).parent_path(), ec);
    s.values = readFile(filePath);
}

void PlayerPrefs::close() {
    state() = PrefsState{};
}

const std::string& PlayerPrefs::filePath() {
    return state().path;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    state().values[std::string(key)] = std::string(value);
    save();
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const auto& values = state().values;
    auto it = values.find(std::string(key));
    return it != values.end() && it->is_string() ? it->get<std::string>()
                                                 : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    state().values[std::string(key)] = value;
    save();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const auto& values = state().values;
    auto it = values.find(std::string(key));
    return it != values.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return state().values.contains(std::string(key));
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    state().values.erase(std::string(key));
    save();
}

void PlayerPrefs::DeleteAll() {
    state().values = nlohmann::json::object();
    save();
}

}  // namespace eng
