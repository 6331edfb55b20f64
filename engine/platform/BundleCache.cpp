#include "engine/platform/BundleCache.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/AssetBundle.h"

namespace eng {

namespace {

struct CacheState {
    std::optional<std::filesystem::path> folder;
    bool compression = false;
};

CacheState& state() {
    static CacheState s;
    return s;
}

}  // namespace

void BundleCache::setFolder(std::optional<std::filesystem::path> folder) {
    state().folder = std::move(folder);
}

const std::optional<std::filesystem::path>& BundleCache::folder() {
    return state().folder;
}

bool BundleCache::ready() {
    const auto& folder = state().folder;
    if (!folder) {
        return true;
    }
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) {
        Log::warning("bundle cache " + folder->string() + " cannot be made: " + error.message());
        return false;
    }
    return true;
}

bool BundleCache::ClearCache() {
    if (AssetBundle::loadedCount() > 0) {
        return false;  // data of an open bundle is in use
    }
    const auto& folder = state().folder;
    if (!folder) {
        return true;
    }
    std::error_code error;
    if (!std::filesystem::exists(*folder, error)) {
        return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
        if (removeError) {
            Log::warning("bundle cache: cannot remove " + entry.path().string() + ": " +
                         removeError.message());
            return false;
        }
    }
    if (error) {
        Log::warning("bundle cache " + folder->string() + " cannot be read: " + error.message());
        return false;
    }
    return true;
}

bool BundleCache::compressionEnabled() {
    return state().compression;
}

void BundleCache::setCompressionEnabled(bool enabled) {
    state().compression = enabled;
}

}  // namespace eng
