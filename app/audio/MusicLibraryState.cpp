/*
 * Tracks song archives by name in two maps: running downloads with their progress, and remembered
 * answers about which folders exist. endDownload moves an archive from the first to the second.
 */
#include "app/audio/MusicLibraryState.h"

#include <filesystem>

#include "app/catalogue/CacheNaming.h"
#include "app/foundation/Const.h"

namespace zorvik {

std::string MusicLibraryState::songFolderOf(std::string_view archive) {
    // The name comes from the catalogue: reduced to one file name before it becomes a path.
    const std::string folder =
        CacheNaming::templateFolderName(CacheNaming::fileNameOf(std::string(archive)));
    // An empty result tells isDownloaded that there is no folder to look for, so it answers false
    // without asking the disk.
    if (folder.empty() || !CacheNaming::isSafeFileName(folder)) {
        return {};
    }
    return Const::appDataStorePath + kSongsFolder + folder + "/";
}

bool MusicLibraryState::isDownloaded(std::string_view archive) {
    if (const auto known = downloaded_.find(archive); known != downloaded_.end()) {
        return known->second;
    }
    const std::string folder = songFolderOf(archive);
    std::error_code ec;
    // With the error code a failed lookup counts as not there instead of throwing.
    const bool there = !folder.empty() && std::filesystem::is_directory(folder, ec);
    downloaded_.emplace(std::string(archive), there);
    return there;
}

bool MusicLibraryState::isDownloading(std::string_view archive) const {
    return downloads_.find(archive) != downloads_.end();
}

float MusicLibraryState::progress(std::string_view archive) const {
    const auto it = downloads_.find(archive);
    return it != downloads_.end() ? it->second : 0.0f;
}

void MusicLibraryState::beginDownload(const std::string& archive) {
    downloads_[archive] = 0.0f;
}

void MusicLibraryState::setProgress(std::string_view archive, float ratio) {
    // Progress for an archive that was not begun, or has already ended, is ignored and does not
    // bring the download back.
    if (const auto it = downloads_.find(archive); it != downloads_.end()) {
        it->second = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
    }
}

void MusicLibraryState::endDownload(std::string_view archive, bool ok) {
    if (const auto it = downloads_.find(archive); it != downloads_.end()) {
        downloads_.erase(it);
    }
    // This must overwrite: a false remembered before the download would otherwise survive it.
    downloaded_.insert_or_assign(std::string(archive), ok);
}

void MusicLibraryState::forgetFolders() {
    downloaded_.clear();
}

}  // namespace zorvik
