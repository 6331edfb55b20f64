#include "app/catalogue/CacheNaming.h"

#include "engine/net/DownloadHandlerFile.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace zorvik {

bool CacheNaming::isSafeFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string CacheNaming::fileNameOf(std::string_view address) {
    const std::size_t slash = address.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? address : address.substr(slash + 1));
    std::erase(name, '\0');
    return isSafeFileName(name) ? name : std::string();
}

std::string CacheNaming::templateFolderName(std::string_view archiveName) {
    std::string name = fileNameOf(archiveName);
    static constexpr std::string_view kZip = ".zip";
    for (std::size_t at = name.find(kZip); at != std::string::npos; at = name.find(kZip, at)) {
        name.erase(at, kZip.size());
    }
    return isSafeFileName(name) ? name : std::string();
}

std::string CacheNaming::downloadingPathOf(const std::string& path) {
    return path + std::string(kArrivingSuffix);
}

bool CacheNaming::moveIntoPlace(const std::string& arriving, const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(arriving, path, ec);
    if (!ec) {
        return true;
    }
    eng::Log::error("downloaded " + path + " not kept: cannot rename " + arriving + ": " +
                    ec.message());
    std::filesystem::remove(arriving, ec);
    return false;
}

bool CacheNaming::isWorkInProgress(std::string_view name, bool isFolder) {
    if (isFolder) {
        return name.starts_with(kUnpackingPrefix);
    }
    const auto endsWith = [name](std::string_view tail) {
        return name.size() > tail.size() && name.ends_with(tail);
    };
    return endsWith(kArrivingSuffix) || endsWith(eng::net::DownloadHandlerFile::kPartSuffix);
}

std::string CacheNaming::fileUrlOf(const std::string& path) {
    std::string url = "file://";
    for (const char c : path) {
        url += c == '%' ? std::string("%25") : std::string(1, c);
    }
    return url;
}

}  // namespace zorvik
