#include "tools/content/SiteValidator.h"

#include <fmt/format.h>

#include <unistd.h>
#include <nlohmann/json.hpp>
#include <set>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "tools/content/Checksum.h"
#include "tools/content/OutputTree.h"
#include "tools/content/SafeName.h"
#include "tools/content/SiteLayout.h"
#include "tools/content/VideoProbe.h"
#include "tools/content/ZipReader.h"

namespace zorvik::content {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class Check {
  public:
    Check(fs::path root, SiteValidator::Options options)
        : root_(std::move(root)), options_(options) {}

    std::vector<std::string> run() {
        homeCatalogue();
        musicCatalogue();
        magicCatalogue();
        lyricsCatalogue();
        return problems_;
    }

  private:
    void problem(const fs::path& relative, const std::string& reason) {
        problems_.push_back(relative.generic_string() + ": " + reason);
    }

    std::optional<Json> plainJson(const fs::path& relative) {
        const fs::path file = root_ / relative;
        if (!fs::is_regular_file(file)) {
            problem(relative, "missing");
            return std::nullopt;
        }
        try {
            return Json::parse(OutputTree::readFile(file));
        } catch (const std::exception& error) {
            problem(relative, std::string("not valid JSON: ") + error.what());
            return std::nullopt;
        }
    }

    std::optional<Json> envelopeJson(const fs::path& relative) {
        const fs::path file = root_ / relative;
        if (!fs::is_regular_file(file)) {
            problem(relative, "missing");
            return std::nullopt;
        }
        try {
            return Json::parse(CryptoHelper::encryptName(OutputTree::readFile(file),
                                                         Const::homeContent_json_DecriptPass));
        } catch (const std::exception& error) {
            problem(relative, std::string("the envelope does not open: ") + error.what());
            return std::nullopt;
        }
    }

    const Json* array(const std::optional<Json>& json, const char* key, const fs::path& relative) {
        if (!json) {
            return nullptr;
        }
        if (!json->is_object() || !json->contains(key) || !(*json)[key].is_array()) {
            problem(relative, fmt::format("no array \"{}\"", key));
            return nullptr;
        }
        return &(*json)[key];
    }

    std::optional<std::string> plainValue(const Json& record, const char* key,
                                          const fs::path& relative, std::size_t index) {
        if (!record.is_object() || !record.contains(key) || !record[key].is_string()) {
            problem(relative, fmt::format("record {}: no string \"{}\"", index, key));
            return std::nullopt;
        }
        return record[key].get<std::string>();
    }

    std::optional<std::string> secretValue(const Json& record, const char* key,
                                           const fs::path& relative, std::size_t index) {
        const auto cipher = plainValue(record, key, relative, index);
        if (!cipher) {
            return std::nullopt;
        }
        try {
            return CryptoHelper::encryptName(*cipher, Const::test_pass);
        } catch (const std::exception& error) {
            problem(relative, fmt::format("record {}: \"{}\" does not decrypt: {}", index, key,
                                          error.what()));
            return std::nullopt;
        }
    }

    // A catalogue value used as a file name in `folder`: safe and present.
    bool requireFile(const fs::path& folder, const std::optional<std::string>& name,
                     const fs::path& catalogue, std::size_t index) {
        if (!name) {
            return false;
        }
        if (const auto unsafe = SafeName::problem(*name)) {
            problem(catalogue, fmt::format("record {}: \"{}\" is not a safe file name: {}", index,
                                           *name, *unsafe));
            return false;
        }
        if (!fs::is_regular_file(root_ / folder / *name)) {
            problem(catalogue, fmt::format("record {}: {} is missing", index,
                                           (folder / *name).generic_string()));
            return false;
        }
        return true;
    }

    std::set<std::string> categories(const fs::path& relative, const char* key,
                                     const fs::path& iconFolder) {
        std::set<std::string> names;
        const auto json = plainJson(relative);
        const Json* list = array(json, key, relative);
        if (list == nullptr) {
            return names;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto name = plainValue((*list)[i], "name", relative, i);
            requireFile(iconFolder, plainValue((*list)[i], "image", relative, i), relative, i);
            if (name) {
                names.insert(*name);
            }
        }
        return names;
    }

    void archive(const fs::path& relative) {
        try {
            const ZipReader zip(root_ / relative);
            const auto description = zip.read(SiteLayout::descriptionFileName());
            if (!description) {
                problem(relative, "no " + SiteLayout::descriptionFileName());
                return;
            }
            const Json json = Json::parse(*description);
            const Json& entry = json.at("MUSIC_CONTENT").at(0);
            for (const char* key : {"music_json_file", "music_mp3_file"}) {
                const std::string name =
                    CryptoHelper::encryptName(entry.at(key).get<std::string>(), Const::test_pass);
                if (!SafeName::isSafe(name) || !zip.contains(name)) {
                    problem(relative,
                            fmt::format("{} names \"{}\", which is not in the archive", key, name));
                }
            }
        } catch (const std::exception& error) {
            problem(relative, error.what());
        }
    }

    void bundle(const fs::path& relative, const std::string& name,
                const std::optional<std::string>& crc) {
        try {
            const ZipReader zip(root_ / relative);
            const auto prefab = zip.read("prefab.json");
            if (!prefab) {
                problem(relative, "no prefab.json");
                return;
            }
            const Json json = Json::parse(*prefab);
            if (!json.is_object() || json.value("name", std::string()) != name) {
                problem(relative, "the prefab's root object is not named \"" + name + "\"");
            }
            bundleVideos(relative, zip);
            const std::string actual =
                std::to_string(Checksum::crc32(OutputTree::readFile(root_ / relative)));
            if (crc && *crc != actual) {
                problem(relative, fmt::format("the catalogue's checksum {} is not the bundle's {}",
                                              *crc, actual));
            }
        } catch (const std::exception& error) {
            problem(relative, error.what());
        }
    }

    // A template's preview video, streamed by the home screen's preview player.
    void preview(const fs::path& video, const fs::path& catalogue, std::size_t record) {
        std::error_code error;
        if (!fs::is_regular_file(root_ / video, error)) {
            if (options_.requirePreviews) {
                problem(catalogue, fmt::format("record {}: the preview video {} is missing", record,
                                               video.generic_string()));
            }
            return;
        }
        if (const std::string why = VideoProbe::problem(root_ / video); !why.empty()) {
            problem(video, "preview video: " + why);
        }
    }

    // Videos a theme carries play from the bundle (a background video).
    void bundleVideos(const fs::path& relative, const ZipReader& zip) {
        for (const std::string& name : zip.names()) {
            if (fs::path(name).extension() != ".mp4") {
                continue;
            }
            const auto bytes = zip.read(name);
            const fs::path copy = fs::temp_directory_path() /
                                  ("zorvik-validate-" + std::to_string(::getpid()) + ".mp4");
            OutputTree::writeFileAtomically(copy, *bytes);
            const std::string why = VideoProbe::problem(copy);
            fs::remove(copy);
            if (!why.empty()) {
                problem(relative, name + ": " + why);
            }
        }
    }

    void homeCatalogue() {
        const std::set<std::string> names = categories(
            SiteLayout::homeCategoryFile(), "HOME_CATEGORY", SiteLayout::homeCategoryIconFolder());
        const fs::path relative = SiteLayout::homeContentsFile();
        const auto json = envelopeJson(relative);
        const Json* records = array(json, "HOME_CONTENT", relative);
        for (std::size_t i = 0; records != nullptr && i < records->size(); ++i) {
            const Json& record = (*records)[i];
            requireFile(SiteLayout::templateThumbnailFolder(),
                        secretValue(record, "image", relative, i), relative, i);
            secretValue(record, "name", relative, i);
            const auto audio = secretValue(record, "audio", relative, i);
            if (requireFile(SiteLayout::archiveFolder(), audio, relative, i)) {
                archive(SiteLayout::archiveFolder() / *audio);
            }
            const auto asset = secretValue(record, "android_asset", relative, i);
            const auto crc = secretValue(record, "android_crc", relative, i);
            if (requireFile(SiteLayout::themeBundleFolder(), asset, relative, i)) {
                bundle(SiteLayout::themeBundleFolder() / *asset, *asset, crc);
            }
            if (asset && SafeName::isSafe(*asset)) {
                preview(SiteLayout::previewVideoFolder() / *asset, relative, i);
            }
            const auto category = secretValue(record, "category", relative, i);
            if (category && names.count(*category) == 0) {
                problem(relative,
                        fmt::format("record {}: category \"{}\" is not in {}", i, *category,
                                    SiteLayout::homeCategoryFile().generic_string()));
            }
        }
    }

    void musicCatalogue() {
        const std::set<std::string> names =
            categories(SiteLayout::musicCategoryFile(), "MUSIC_CATEGORY",
                       SiteLayout::musicCategoryIconFolder());
        const fs::path relative = SiteLayout::musicContentsFile();
        const auto json = envelopeJson(relative);
        const Json* records = array(json, "MUSIC_CONTENT", relative);
        for (std::size_t i = 0; records != nullptr && i < records->size(); ++i) {
            const Json& record = (*records)[i];
            secretValue(record, "name", relative, i);
            const auto zip = secretValue(record, "zip", relative, i);
            if (requireFile(SiteLayout::archiveFolder(), zip, relative, i)) {
                archive(SiteLayout::archiveFolder() / *zip);
            }
            const auto category = secretValue(record, "category", relative, i);
            if (category && names.count(*category) == 0) {
                problem(relative,
                        fmt::format("record {}: category \"{}\" is not in {}", i, *category,
                                    SiteLayout::musicCategoryFile().generic_string()));
            }
        }
    }

    void themeRecords(const fs::path& relative, const char* key, const char* thumbnailKey,
                      const fs::path& thumbnailFolder, const fs::path& bundleFolder,
                      const std::set<std::string>* categoryNames) {
        const auto json = plainJson(relative);
        const Json* records = array(json, key, relative);
        for (std::size_t i = 0; records != nullptr && i < records->size(); ++i) {
            const Json& record = (*records)[i];
            requireFile(thumbnailFolder, plainValue(record, thumbnailKey, relative, i), relative,
                        i);
            const auto asset = plainValue(record, "android_unity_asset", relative, i);
            const auto crc = plainValue(record, "android_unity_crc", relative, i);
            if (requireFile(bundleFolder, asset, relative, i)) {
                bundle(bundleFolder / *asset, *asset, crc);
            }
            if (categoryNames != nullptr) {
                const auto category = plainValue(record, "magic_cat_name", relative, i);
                if (category && categoryNames->count(*category) == 0) {
                    problem(relative,
                            fmt::format("record {}: category \"{}\" does not exist", i, *category));
                }
            }
        }
    }

    void magicCatalogue() {
        const std::set<std::string> names =
            categories(SiteLayout::magicCategoryFile(), "MAGIC_CATEGORY",
                       SiteLayout::magicCategoryIconFolder());
        themeRecords(SiteLayout::magicContentsFile(), "MAGIC_CONTENT", "magic_thumbnail",
                     SiteLayout::magicThumbnailFolder(), SiteLayout::themeBundleFolder(), &names);
    }

    void lyricsCatalogue() {
        themeRecords(SiteLayout::lyricsContentsFile(), "LYRICS_CONTENT", "lyrics_thumbnail",
                     SiteLayout::lyricsThumbnailFolder(), SiteLayout::lyricsBundleFolder(),
                     nullptr);
    }

    fs::path root_;
    SiteValidator::Options options_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> SiteValidator::validate(const fs::path& root, Options options) {
    return Check(root, options).run();
}

}  // namespace zorvik::content
