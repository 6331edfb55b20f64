#include "app/catalogue/CatalogueFileCheck.h"

#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/CatalogueEnvelope.h"
#include "app/catalogue/HomeContentsReader.h"
#include "app/foundation/Const.h"

namespace zorvik {

CatalogueFileCheck::Kind CatalogueFileCheck::kindOf(const std::string& fileName) {
    if (fileName == CacheNaming::fileNameOf(Const::home_content_data_json)) {
        return Kind::Enveloped;
    }
    if (fileName == CacheNaming::fileNameOf(Const::home_cat_icon_json)) {
        return Kind::Categories;
    }
    return Kind::PlainJson;
}

std::string CatalogueFileCheck::problem(const std::string& path, Kind kind) {
    try {
        if (kind == Kind::Enveloped) {
            HomeContentsReader::read(CatalogueEnvelope::decrypt(path));
            return {};
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return path + " cannot be read";
        }
        const nlohmann::json file = nlohmann::json::parse(in);
        if (kind == Kind::Categories && (!file.is_object() || !file.contains("HOME_CATEGORY") ||
                                         !file["HOME_CATEGORY"].is_array())) {
            return path + " holds no \"HOME_CATEGORY\" list";
        }
        return {};
    } catch (const std::exception& e) {
        return path + " is not a readable catalogue file: " + e.what();
    }
}

}  // namespace zorvik
