#include "app/catalogue/StagedArchive.h"

#include <filesystem>

#include "app/catalogue/CacheNaming.h"
#include "app/foundation/Const.h"
#include "engine/net/ZipExtractor.h"

namespace zorvik {

std::string StagedArchive::stagingFolderOf(const std::string& folder, const std::string& name) {
    return folder + std::string(CacheNaming::kUnpackingPrefix) + name;
}

StagedArchive::Result StagedArchive::install(const std::string& zip, const std::string& folder,
                                             const std::string& name, const Check& check) {
    const std::string target = folder + name;
    const std::string staging = stagingFolderOf(folder, name);
    std::error_code ec;
    std::filesystem::remove_all(staging, ec);
    const eng::net::ZipExtractor::Result extracted =
        eng::net::ZipExtractor(Const::maxArchiveBytes).extract(zip, staging);
    Result result;
    if (!extracted.ok) {
        result.error = extracted.error;
        result.unreadable = true;
    } else if (std::string refused = check(staging + "/"); !refused.empty()) {
        result.error = "archive " + zip + " " + refused;
    } else {
        std::filesystem::remove_all(target, ec);
        std::filesystem::rename(staging, target, ec);
        if (ec) {
            result.error = "cannot move " + staging + " to " + target + ": " + ec.message();
        } else {
            result.ok = true;
        }
    }
    if (!result.ok) {
        std::filesystem::remove_all(staging, ec);
    }
    return result;
}

}  // namespace zorvik
