/*
 * Measures and deletes what template downloads leave in a fixed set of folders, and words byte
 * counts for display. Measuring and clearing both take their folders from the same list, so what
 * is counted is also what gets removed. Clearing measures before and after the removal and reports
 * the difference. File system errors are collected or counted as zero bytes where an error code is
 * passed.
 */
#include "app/screens/DownloadedThemes.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/platform/BundleCache.h"

namespace zorvik::NavigationDrawer::UI {
namespace {

namespace fs = std::filesystem;

// Bytes of the regular files at or under path; links count as nothing (they are not followed).
std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) {
        return 0;
    }
    if (fs::is_regular_file(status)) {
        // On failure file_size returns the largest possible value, so the error must be checked
        // before the size is used.
        const std::uintmax_t size = fs::file_size(path, error);
        return error ? 0 : size;
    }
    if (!fs::is_directory(status)) {
        return 0;
    }
    // Directories are walked with error codes: an unreadable subfolder is skipped, and an error in
    // the walk itself ends it with the total reached so far.
    std::uintmax_t total = 0;
    for (fs::recursive_directory_iterator
             it(path, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && !it->is_symlink(entryError)) {
            const std::uintmax_t size = it->file_size(entryError);
            total += entryError ? 0 : size;
        }
    }
    return total;
}

}  // namespace

std::vector<std::string> DownloadedThemes::folders(const std::string& root) {
    // Templates with their previews, template theme bundles, beat effect bundles, and what the
    // engine's bundle cache keeps.
    std::vector<std::string> result{root + "/00HomeData_Video", root + "/magic", root + "/beats"};
    // The cache folder is added only when the engine has one set.
    if (const auto& cache = eng::BundleCache::folder()) {
        result.push_back(cache->string());
    }
    return result;
}

DownloadedThemes::Usage DownloadedThemes::measure(const std::string& root) {
    Usage usage;
    const std::string templates = root + "/00HomeData_Video";
    for (const std::string& folder : folders(root)) {
        std::error_code error;
        // A folder that does not exist yet gives an empty loop and adds nothing.
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            usage.bytes += sizeOf(entry.path());
            std::error_code kindError;
            // Only real directories directly inside the template folder count as templates; loose
            // files and links there still go through sizeOf.
            if (folder == templates && entry.is_directory(kindError) &&
                !entry.is_symlink(kindError)) {
                ++usage.templates;
            }
        }
    }
    return usage;
}

DownloadedThemes::Cleared DownloadedThemes::clear(const std::string& root) {
    Cleared cleared;
    const std::uintmax_t before = measure(root).bytes;
    for (const std::string& folder : folders(root)) {
        std::error_code error;
        // The entries are listed first and removed afterwards, because deleting while a directory
        // is being iterated leaves it unspecified what the iterator still returns.
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            entries.push_back(entry.path());
        }
        // A missing folder only means nothing was downloaded there, so it is not reported as a
        // failure.
        if (error && error != std::errc::no_such_file_or_directory) {
            cleared.failures.push_back(folder + ": " + error.message());
        }
        for (const fs::path& entry : entries) {
            std::error_code removeError;
            fs::remove_all(entry, removeError);
            if (removeError) {
                cleared.failures.push_back(entry.string() + ": " + removeError.message());
            }
        }
    }
    // What a failed removal left is not counted as freed.
    const std::uintmax_t after = measure(root).bytes;
    // Capped so the unsigned subtraction cannot wrap: if the folders grew from 500 to 700 bytes
    // meanwhile, the result is 0.
    cleared.freedBytes = before - std::min(before, after);
    return cleared;
}

// Units are decimal: 840000 gives "840 KB" and 12345678 gives "12.3 MB".
std::string DownloadedThemes::sizeText(std::uintmax_t bytes) {
    const double value = static_cast<double>(bytes);
    if (bytes < 1000) {
        return fmt::format("{} bytes", bytes);
    }
    if (bytes < 1000 * 1000) {
        return fmt::format("{:.0f} KB", value / 1e3);
    }
    if (bytes < 1000ull * 1000 * 1000) {
        return fmt::format("{:.1f} MB", value / 1e6);
    }
    return fmt::format("{:.1f} GB", value / 1e9);
}

}  // namespace zorvik::NavigationDrawer::UI
