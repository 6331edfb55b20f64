/*
 * Builds a storage folder on disk and fills it with catalogue files in the form the app caches
 * them, then deletes it with the object. The constructor creates the folders that the write
 * methods need, and root() gives tests the path to hand to the app. Category files are plain JSON.
 * Content files are encrypted twice over: record() encrypts each value with one key, and
 * writeContents() encrypts the whole document with another.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"

namespace zorvik::testing {

// A storage root in a temporary folder with cached catalogue files written by the test.
class CatalogueFixture {
  public:
    // The process id keeps cases that run side by side (ctest -j, one process each) apart.
    explicit CatalogueFixture(const std::string& name)
        : root_((std::filesystem::temp_directory_path() /
                 ("zorvik-catalogue-" + name + "-" + std::to_string(::getpid())))
                    .string()) {
        // Clears what an earlier run with the same name and process id may have left, so a test
        // starts with empty folders.
        std::filesystem::remove_all(root_);
        for (const char* folder : {"/00TestData/", "/00HomeData/", "/00HomeData_Video/"}) {
            std::filesystem::create_directories(root_ + folder);
        }
    }
    ~CatalogueFixture() { std::filesystem::remove_all(root_); }

    const std::string& root() const { return root_; }

    static std::string encryptValue(const std::string& plain) {
        return CryptoHelper::EncryptString(plain, CryptoHelper::deriveKey(Const::test_pass),
                                           CryptoHelper::zeroVector());
    }
    // For example, "rose" in "Love" gives thumbs/rose.jpg, rose.zip and rose_theme, each encrypted
    // on its own; the field names stay readable.
    static nlohmann::json record(const std::string& name, const std::string& category) {
        return {{"image", encryptValue("thumbs/" + name + ".jpg")},
                {"name", encryptValue(name)},
                {"audio", encryptValue(name + ".zip")},
                {"android_asset", encryptValue(name + "_theme")},
                {"android_crc", encryptValue("12345")},
                {"category", encryptValue(category)}};
    }

    void writeCategories(const std::vector<std::string>& names) const {
        nlohmann::json file = {{"HOME_CATEGORY", nlohmann::json::array()}};
        for (const auto& n : names) {
            file["HOME_CATEGORY"].push_back({{"name", n}, {"image", n + ".png"}});
        }
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the method returns. A second call replaces it.
        std::ofstream(root_ + "/00TestData/homecategory.json") << file.dump();
    }
    void writeContents(const nlohmann::json& records) const {
        const nlohmann::json file = {{"HOME_CONTENT", records}};
        std::ofstream(root_ + "/00HomeData/homecontents.json")
            << CryptoHelper::EncryptString(
                   file.dump(), CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass),
                   CryptoHelper::zeroVector())
            << "\n";
    }

  private:
    std::string root_;
};

}  // namespace zorvik::testing
