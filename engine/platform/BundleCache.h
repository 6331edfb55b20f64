#pragma once

#include <filesystem>
#include <optional>

namespace eng {

// The engine's store of downloaded bundle data. Bundles open straight from their files, so the
// cache holds only what opening leaves behind in its folder (none by default); callers ask
// whether it is ready before they fetch bundles and clear it at start-up or on request.
class BundleCache {
  public:
    // The folder the cache keeps its files in; unset: the cache holds nothing on disk.
    static void setFolder(std::optional<std::filesystem::path> folder);
    static const std::optional<std::filesystem::path>& folder();

    // Whether bundles may be fetched and opened: false when the cache folder cannot be made.
    static bool ready();
    // Empties the cache. Refused (false) while a bundle is open; true once empty.
    static bool ClearCache();

    // Whether cached data is kept compressed; callers switch it before clearing.
    static bool compressionEnabled();
    static void setCompressionEnabled(bool enabled);
};

}  // namespace eng
