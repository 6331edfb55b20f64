#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik {

// The app's configuration table: server addresses, catalogue file names, cipher passes and the
// storage root. Every address is the base URL followed by a relative path, joined by plain
// concatenation; paths that begin with "/" therefore keep a double slash after the base, and
// addresses are used exactly as built.
//
// The values come from the build settings. The fields are filled during static initialisation of
// this library, so read them from functions, not from other static initialisers.
class Const {
  public:
    // Content server base URL, always ending in "/"; empty when no server is configured.
    static std::string serverUrl;

    static std::string apiLink;
    static std::string home_cat_icon_json;
    static std::string home_content_data_json;
    static std::string magic_effect_category_json;
    static std::string magic_effect_data_json;
    static std::string lyrics_content_data_json;
    static std::string audio_cat_icon_json;
    static std::string audio_content_data_json;
    static std::string audio_zip_path;
    static std::string video_data_allJson;  // a bare file name inside every archive, no base
    static std::string home_cat_icon_apiLink;
    static std::string home_video_thumbanail;
    static std::string home_video_previewPath;
    static std::string magic_bundle_path;
    static std::string magic_effect_category_icon_path;
    static std::string audio_cat_icon_path;
    static std::string lyrics_image_path;
    static std::string lyrics_bundle_path;
    static std::string magic_image_path;
    static std::string home_video_AllDataZip;

    static std::string test_pass;
    static std::string homeContent_json_DecriptPass;
    static std::string magiceEffect_json_DecriptPass;
    static std::string beatEffect_json_DecriptPass;
    static std::string HomeContent_ThemeBundle_CRC_EncrypterKey;
    static std::string video_Croma_Color_Code;

    // The storage root, an absolute path without a trailing "/"; empty until start-up sets it.
    static std::string appDataStorePath;

    // Reachability probe actually used: the configured probe, or the base URL when none is set.
    static std::string probeUrl;
    static std::string storeLink;
    static std::string privacyPolicyUrl;
    static std::string songRequestMailbox;
    static std::string pushAppId;
    // The colour keyed out of a theme's background video, "#RRGGBB".
    static std::string chromaKeyColor;
    static std::string appVersion;
    // Largest uncompressed total a downloaded archive may unpack to.
    static std::uint64_t maxArchiveBytes;
    // A transfer of the app's downloads that receives nothing for this long is abandoned, so a
    // server that accepts and never answers cannot hold a screen up.
    static double downloadStallSeconds;
    // The reachability probe gives up after this long: an offline start shows the cache soon.
    static double probeTimeoutSeconds;
    // What a home catalogue may hold; anything beyond is left out with a log line.
    static std::size_t maxCatalogueCategories;
    static std::size_t maxCatalogueRecords;
    static std::size_t maxCatalogueValueLength;

    // "Get free Zorvik App: " followed by the store link.
    static std::string shareText();

    // True when a content server base URL is set (at build time or through configure).
    static bool hasServer();

    // Replaces the base URL and the probe and rebuilds every address from the new base. A base
    // without a trailing "/" gets one; an empty probe means "probe the base URL". Both must be
    // http:// or https:// addresses; anything else throws std::invalid_argument naming the value
    // and leaves the table unchanged.
    static void configure(std::string_view newServerUrl, std::string_view newProbeUrl);

    // Replaces only the probe (same rules), keeping the base URL.
    static void configureProbe(std::string_view newProbeUrl);

    // Applies ZORVIK_SERVER_URL and ZORVIK_PROBE_URL when they are set and not empty; same rules
    // as configure. A probe given alone keeps the current base.
    static void configureFromEnvironment();

    // Puts the base URL, the probe, every address and the limits above back to the build
    // settings (appDataStorePath is left alone).
    static void restoreBuildSettings();
};

}  // namespace zorvik
