#include "app/foundation/Const.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "ZorvikBuildSettings.h"

namespace zorvik {

namespace {

// An address of the table: the field and the path appended to the base URL.
struct ServerAddress {
    std::string* field;
    const char* relativePath;
};

// clang-format off
const std::array<ServerAddress, 19> kServerAddresses{{
    {&Const::apiLink,                         "api.php"},
    {&Const::home_cat_icon_json,              "uploads/json/homecategory.json"},
    {&Const::home_content_data_json,          "uploads/json/homecontents.json"},
    {&Const::magic_effect_category_json,      "uploads/json/magiccategory.json"},
    {&Const::magic_effect_data_json,          "uploads/json/magiccontents.json"},
    {&Const::lyrics_content_data_json,        "uploads/json/lyricscontents.json"},
    {&Const::audio_cat_icon_json,             "uploads/json/musiccategory.json"},
    {&Const::audio_content_data_json,         "uploads/json/musiccontents.json"},
    {&Const::audio_zip_path,                  "uploads/music/music_contents/"},
    {&Const::home_cat_icon_apiLink,           "/images/thumbs/home_category_thumb/"},
    {&Const::home_video_thumbanail,           "images/home_contents/"},
    {&Const::home_video_previewPath,          "uploads/previewvideo/home_contents/"},
    {&Const::magic_bundle_path,               "uploads/android/magic_contents/"},
    {&Const::magic_effect_category_icon_path, "/images/magic_category/"},
    {&Const::audio_cat_icon_path,             "images/music_category/"},
    {&Const::lyrics_image_path,               "/images/lyrics_contents/"},
    {&Const::lyrics_bundle_path,              "uploads/android/lyrics_contents/"},
    {&Const::magic_image_path,                "images/magic_contents/"},
    {&Const::home_video_AllDataZip,           "uploads/android/home_contents/"},
}};
// clang-format on

// The probe as configured (empty: probe the base URL); Const::probeUrl is the address in use.
std::string configuredProbe;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

// Accepts only http:// and https:// addresses with a host and no white space or control
// characters, so a mistyped setting fails at start-up instead of on the first download.
void requireHttpUrl(std::string_view url, std::string_view what) {
    std::string_view rest;
    if (startsWithIgnoringCase(url, "http://")) {
        rest = url.substr(7);
    } else if (startsWithIgnoringCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        throw std::invalid_argument(std::string(what) + " '" + std::string(url) +
                                    "' is not an http:// or https:// address");
    }
    if (rest.empty() || rest.front() == '/') {
        throw std::invalid_argument(std::string(what) + " '" + std::string(url) + "' has no host");
    }
    const bool hasBadCharacter = std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (hasBadCharacter) {
        throw std::invalid_argument(std::string(what) + " '" + std::string(url) +
                                    "' contains white space or control characters");
    }
}

std::string withTrailingSlash(std::string_view base) {
    std::string result(base);
    if (!result.empty() && result.back() != '/') {
        result += '/';
    }
    return result;
}

void applyServer(std::string_view base) {
    Const::serverUrl = withTrailingSlash(base);
    for (const ServerAddress& address : kServerAddresses) {
        *address.field = Const::serverUrl + address.relativePath;
    }
}

void applyProbe(std::string_view probe) {
    configuredProbe = std::string(probe);
    Const::probeUrl = configuredProbe.empty() ? Const::serverUrl : configuredProbe;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Fills the table from the build settings during static initialisation; it runs after the
// definitions below because it is defined after them in this file.
struct BuildSettingsLoader {
    BuildSettingsLoader() { Const::restoreBuildSettings(); }
};

}  // namespace

std::string Const::serverUrl;
std::string Const::apiLink;
std::string Const::home_cat_icon_json;
std::string Const::home_content_data_json;
std::string Const::magic_effect_category_json;
std::string Const::magic_effect_data_json;
std::string Const::lyrics_content_data_json;
std::string Const::audio_cat_icon_json;
std::string Const::audio_content_data_json;
std::string Const::audio_zip_path;
std::string Const::video_data_allJson = "system_log.json";
std::string Const::home_cat_icon_apiLink;
std::string Const::home_video_thumbanail;
std::string Const::home_video_previewPath;
std::string Const::magic_bundle_path;
std::string Const::magic_effect_category_icon_path;
std::string Const::audio_cat_icon_path;
std::string Const::lyrics_image_path;
std::string Const::lyrics_bundle_path;
std::string Const::magic_image_path;
std::string Const::home_video_AllDataZip;

std::string Const::test_pass = ZORVIK_SETTING_TEST_PASS;
std::string Const::homeContent_json_DecriptPass = ZORVIK_SETTING_HOMECONTENT_JSON_PASS;
std::string Const::magiceEffect_json_DecriptPass = ZORVIK_SETTING_HOMECONTENT_JSON_PASS;
std::string Const::beatEffect_json_DecriptPass = ZORVIK_SETTING_HOMECONTENT_JSON_PASS;
std::string Const::HomeContent_ThemeBundle_CRC_EncrypterKey = ZORVIK_SETTING_THEME_BUNDLE_CRC_KEY;
std::string Const::video_Croma_Color_Code = ZORVIK_SETTING_VIDEO_CROMA_COLOR_CODE;

std::string Const::appDataStorePath;

std::string Const::probeUrl;
std::string Const::storeLink = ZORVIK_SETTING_STORE_LINK;
std::string Const::chromaKeyColor = ZORVIK_SETTING_CHROMA_KEY_COLOR;
std::string Const::privacyPolicyUrl = ZORVIK_SETTING_PRIVACY_URL;
std::string Const::songRequestMailbox = ZORVIK_SETTING_SONG_REQUEST_MAILBOX;
std::string Const::pushAppId = ZORVIK_SETTING_PUSH_APP_ID;
std::uint64_t Const::maxArchiveBytes = ZORVIK_SETTING_MAX_ARCHIVE_BYTES;
std::string Const::appVersion = ZORVIK_SETTING_APP_VERSION;

namespace {
constexpr double kDownloadStallSeconds = 20.0;
constexpr double kProbeTimeoutSeconds = 10.0;
// Far above any real catalogue (the sample has a dozen categories, benchmarks use 10,000
// records), far below what makes the home screen build take seconds or gigabytes.
constexpr std::size_t kMaxCatalogueCategories = 200;
constexpr std::size_t kMaxCatalogueRecords = 50000;
constexpr std::size_t kMaxCatalogueValueLength = 4096;
}  // namespace

double Const::downloadStallSeconds = kDownloadStallSeconds;
double Const::probeTimeoutSeconds = kProbeTimeoutSeconds;
std::size_t Const::maxCatalogueCategories = kMaxCatalogueCategories;
std::size_t Const::maxCatalogueRecords = kMaxCatalogueRecords;
std::size_t Const::maxCatalogueValueLength = kMaxCatalogueValueLength;

namespace {
const BuildSettingsLoader buildSettingsLoader;
}  // namespace

std::string Const::shareText() {
    return "Get free Zorvik App: " + storeLink;
}

bool Const::hasServer() {
    return !serverUrl.empty();
}

void Const::configure(std::string_view newServerUrl, std::string_view newProbeUrl) {
    requireHttpUrl(newServerUrl, "Server URL");
    if (!newProbeUrl.empty()) {
        requireHttpUrl(newProbeUrl, "Probe URL");
    }
    applyServer(newServerUrl);
    applyProbe(newProbeUrl);
}

void Const::configureProbe(std::string_view newProbeUrl) {
    if (!newProbeUrl.empty()) {
        requireHttpUrl(newProbeUrl, "Probe URL");
    }
    applyProbe(newProbeUrl);
}

void Const::configureFromEnvironment() {
    const std::string server = environmentValue("ZORVIK_SERVER_URL");
    const std::string probe = environmentValue("ZORVIK_PROBE_URL");
    if (!server.empty()) {
        requireHttpUrl(server, "ZORVIK_SERVER_URL");
    }
    if (!probe.empty()) {
        requireHttpUrl(probe, "ZORVIK_PROBE_URL");
    }
    if (!server.empty()) {
        applyServer(server);
    }
    applyProbe(probe.empty() ? configuredProbe : probe);
}

void Const::restoreBuildSettings() {
    applyServer(ZORVIK_SETTING_SERVER_URL);
    applyProbe(ZORVIK_SETTING_PROBE_URL);
    downloadStallSeconds = kDownloadStallSeconds;
    probeTimeoutSeconds = kProbeTimeoutSeconds;
    maxCatalogueCategories = kMaxCatalogueCategories;
    maxCatalogueRecords = kMaxCatalogueRecords;
    maxCatalogueValueLength = kMaxCatalogueValueLength;
}

}  // namespace zorvik
