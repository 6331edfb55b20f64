/*
 * Builds the home screen's catalogue from two files below a root folder: a plain JSON list of
 * categories and an encrypted list of template records. The categories are read first, because the
 * records are then sorted into them by decrypted category name while also going into one list of
 * all templates. The first tab may finally be topped up with the last records of the file.
 * Everything gathers in a single Result, whose status tells how far the reading got, so a failure
 * part way still leaves the caller what was filled before it.
 */
#include "app/catalogue/HomeCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/catalogue/CatalogueEnvelope.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "engine/core/Log.h"

namespace zorvik {
namespace {

using Reader = HomeContentsReader;

// Throws for a missing or oversized value instead of returning an empty string; fillRecords
// catches this and stops at that record.
std::string decryptField(const Reader::Record& record, Reader::Field field) {
    const auto& value = record[field];
    if (!value) {
        throw std::runtime_error(std::string("no \"") + Reader::kKeys[field] + "\" value");
    }
    // The cipher text of a value the app can use is short; a huge one is refused before the
    // cipher spends time and memory on it.
    if (value->size() > Const::maxCatalogueValueLength) {
        throw std::runtime_error(std::string("\"") + Reader::kKeys[field] + "\" value of " +
                                 std::to_string(value->size()) + " characters (at most " +
                                 std::to_string(Const::maxCatalogueValueLength) + ")");
    }
    return CryptoHelper::encryptName(*value, Const::test_pass);
}

HomeContentRecord decryptRecord(const Reader::Record& record) {
    // Braced values are evaluated left to right, so when several fields are bad the error names
    // the first: a record lacking both image and audio reports the image.
    return {decryptField(record, Reader::Image), decryptField(record, Reader::Name),
            decryptField(record, Reader::Audio), decryptField(record, Reader::AndroidAsset),
            decryptField(record, Reader::AndroidCrc)};
}

// Templates carry no id here, so two records count as the same only when all five decrypted values
// match; a different checksum alone makes them different.
bool sameTemplate(const HomeContentRecord& a, const HomeContentRecord& b) {
    return a.image == b.image && a.name == b.name && a.audio == b.audio &&
           a.android_asset == b.android_asset && a.android_crc == b.android_crc;
}

bool contains(const HomeContent_ScrollData& list, const HomeContentRecord& record) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (sameTemplate(list.at(i), record)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string HomeCatalogue::categoryFilePath(const std::string& root) {
    return root + "/00TestData/" + "homecategory.json";
}

std::string HomeCatalogue::contentsFilePath(const std::string& root) {
    return root + "/00HomeData/" + "homecontents.json";
}

// A missing or unreadable category file ends the reading before the contents file is looked at.
HomeCatalogue::Result HomeCatalogue::read(const std::string& root) {
    Result result;
    const std::string categoryFile = categoryFilePath(root);
    if (!std::filesystem::exists(categoryFile)) {
        result.status = Status::MissingCategoryFile;
        return result;
    }
    if (!readCategories(categoryFile, result)) {
        result.status = Status::UnreadableCategoryFile;
        return result;
    }
    const std::string contentsFile = contentsFilePath(root);
    // Set ahead of the checks below, so a missing, undecryptable or empty contents file returns
    // this status with the categories still usable. Only the undecryptable case also fills in the
    // error text.
    result.status = Status::NoContents;
    if (!std::filesystem::exists(contentsFile)) {
        return result;
    }
    std::vector<Reader::Record> records;
    try {
        records = Reader::read(CatalogueEnvelope::decrypt(contentsFile));
    } catch (const std::exception& e) {
        eng::Log::error("home contents " + contentsFile + " cannot be opened: " + e.what());
        result.error = e.what();
        return result;
    }
    if (records.empty()) {
        return result;
    }
    if (records.size() > Const::maxCatalogueRecords) {
        eng::Log::error("home contents " + contentsFile + " holds " +
                        std::to_string(records.size()) + " templates; only the first " +
                        std::to_string(Const::maxCatalogueRecords) + " are listed");
        // Cutting here also decides what counts as newest later: records beyond the limit are
        // never considered for that tab.
        records.resize(Const::maxCatalogueRecords);
    }
    // Set before filling because fillRecords changes the status only when it fails.
    result.status = Status::Filled;
    fillRecords(records, result);
    if (result.status == Status::Filled) {
        // Runs only after a complete fill, since it indexes the all-templates list by record
        // number and a stopped fill would leave that list too short.
        fillNewest(records.size(), result);
    }
    return result;
}

// An unopened file, bad JSON or an entry without a name throws and gives false; categories added
// before the bad entry remain in the result.
bool HomeCatalogue::readCategories(const std::string& path, Result& result) {
    try {
        std::ifstream in(path, std::ios::binary);
        const nlohmann::json file = nlohmann::json::parse(in);
        const auto& categories = file.at("HOME_CATEGORY");
        if (categories.size() > Const::maxCatalogueCategories) {
            eng::Log::error("home categories " + path + " holds " +
                            std::to_string(categories.size()) + " categories; only the first " +
                            std::to_string(Const::maxCatalogueCategories) + " are shown");
        }
        for (const auto& category : categories) {
            // Compares the number kept, not the number visited, so entries skipped for length do
            // not use up a place.
            if (result.categories.size() == Const::maxCatalogueCategories) {
                break;
            }
            const std::string name = category.at("name").get<std::string>();
            std::string image = category.value("image", std::string());
            if (name.size() > Const::maxCatalogueValueLength ||
                image.size() > Const::maxCatalogueValueLength) {
                eng::Log::error("home categories " + path + ": a category name or icon of over " +
                                std::to_string(Const::maxCatalogueValueLength) +
                                " characters is left out");
                continue;
            }
            result.categories.push_back({name, std::move(image), {}});
        }
        return true;
    } catch (const std::exception& e) {
        eng::Log::error("home categories " + path + " cannot be read: " + e.what());
        result.error = e.what();
        return false;
    }
}

void HomeCatalogue::fillRecords(const std::vector<Reader::Record>& records, Result& result) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        try {
            // Each value is decrypted once and reused: decryption is deterministic, so this is
            // the same as decrypting again for every list, at a fraction of the cost.
            const HomeContentRecord values = decryptRecord(records[i]);
            // Listed for the search before its category is read: a category that does not
            // decrypt ends the filling, but this record is already among all templates.
            result.allTemplates.append(values);
            const std::string category = decryptField(records[i], Reader::Category);
            // The first category with the name takes the template. A name that matches none leaves
            // it in the all-templates list alone.
            for (HomeCategory& candidate : result.categories) {
                if (category == candidate.name) {
                    candidate.templates.append(values);
                    break;
                }
            }
        } catch (const std::exception& e) {
            // What was filled before this record stays; the rest of the file is not read.
            eng::Log::error("home contents record " + std::to_string(i) + ": " + e.what());
            result.status = Status::StoppedAtRecord;
            // Zero-based. If record 4 fails on its category, five templates are already listed; if
            // it fails on its name, four are.
            result.failedRecord = static_cast<int>(i);
            result.error = e.what();
            return;
        }
    }
}

void HomeCatalogue::fillNewest(std::size_t recordCount, Result& result) {
    // The tab is filled only when it comes first in the category file; the same name further down
    // gets no newest templates.
    if (result.categories.empty() || result.categories.front().name != kNewCategory) {
        return;
    }
    // Every record was decrypted into the all-templates list, in file order.
    const int n = static_cast<int>(recordCount);
    HomeContent_ScrollData newest;
    // Walks back from the last record. With 10 records and a count of 3 it takes 9, 8, 7; with 2
    // records the lower bound is clamped to 0 and it takes 1, 0. The index is signed so that it
    // can drop below 0 and end the loop.
    for (int i = n - 1; i >= std::max(0, n - kNewestCount); --i) {
        newest.append(result.allTemplates.at(static_cast<std::size_t>(i)));
    }
    // A template that names "New" itself and is also among the newest would show twice in the
    // tab; it keeps only its place among the newest.
    HomeContent_ScrollData& own = result.categories.front().templates;
    HomeContent_ScrollData kept;
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (!contains(newest, own.at(i))) {
            kept.append(own.at(i));
        }
    }
    // The newest go after the tab's own templates, still with the last record of the file first
    // among them.
    for (std::size_t i = 0; i < newest.size(); ++i) {
        kept.append(newest.at(i));
    }
    own = std::move(kept);
}

}  // namespace zorvik
