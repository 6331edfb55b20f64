#pragma once

#include <string>
#include <string_view>

namespace eng {

// Stored key-value settings (strings and integers) in one JSON file in the data folder. Every set
// rewrites the file atomically (temporary file, flush, rename), so a crash never leaves half a
// file. A corrupt file (unreadable, not a JSON object, or nested deeper than settings ever are)
// is reported in the log, kept aside as "<file>.corrupt" and replaced.
class PlayerPrefs {
  public:
    // Reads the file (missing: empty settings). Until opened, settings live in memory only.
    static void open(const std::string& filePath);
    static void close();
    static const std::string& filePath();

    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

}  // namespace eng
