/*
 * Turns the bytes of an mp4 bundle entry into a file that can be opened by path. The registered
 * loader passes the bytes to store(), which derives a file name from them and either reuses a
 * matching file or writes a new one and renames it into place. Calls are linked only through that
 * name on disk.
 */
#include "app/recording/BundleVideo.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/foundation/Const.h"
#include "engine/core/PrefabAssets.h"

namespace zorvik {

namespace fs = std::filesystem;

namespace {

std::string contentName(std::span<const std::uint8_t> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // An entry of 5000 bytes is named by its hash, a dash and 5000.mp4. Another standard library
    // may hash differently; the entry is then simply stored again under the new name.
    return std::to_string(std::hash<std::string_view>{}(view)) + "-" +
           std::to_string(bytes.size()) + ".mp4";
}

}  // namespace

std::shared_ptr<BundleVideo> BundleVideo::store(std::span<const std::uint8_t> bytes,
                                                const fs::path& folder) {
    const fs::path file = folder / contentName(bytes);
    std::error_code error;
    // Only the length is compared, so a file of another size under this name is replaced.
    if (fs::is_regular_file(file, error) && fs::file_size(file, error) == bytes.size()) {
        return std::make_shared<BundleVideo>(file.string());
    }
    // The process id separates processes and the counter separates calls within one, so two
    // writers never share a temporary file.
    static std::atomic<int> counter{0};
    const fs::path part = folder / ("." + file.filename().string() + ".part-" +
                                    std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(folder, error);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk shows in the stream state tested
        // next.
        out.close();
        if (!out) {
            fs::remove(part, error);
            throw std::runtime_error(part.string() + ": the theme's video cannot be written");
        }
    }
    fs::rename(part, file, error);
    if (error) {
        fs::remove(part, error);
        throw std::runtime_error(file.string() +
                                 ": the theme's video cannot be stored: " + error.message());
    }
    return std::make_shared<BundleVideo>(file.string());
}

void BundleVideo::registerLoader() {
    eng::PrefabAssets::registerLoader<BundleVideo>(
        "mp4", [](std::span<const std::uint8_t> bytes, const std::string&) {
            return store(bytes, fs::path(Const::appDataStorePath) / "ThemeVideo");
        });
}

}  // namespace zorvik
