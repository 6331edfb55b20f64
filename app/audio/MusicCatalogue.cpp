/*
 * Reads the cached category file as plain JSON and the contents file through CatalogueEnvelope,
 * and gathers both into one Result. Categories come first and decide whether there is a library at
 * all; songs are added only after that succeeds. Failures are logged and turned into missing
 * entries or a false flag. The two checking methods apply the same list tests without building a
 * Result.
 */
#include "app/audio/MusicCatalogue.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/catalogue/CatalogueEnvelope.h"
#include "app/foundation/Const.h"
#include "engine/core/Log.h"

namespace zorvik {
namespace {

using Json = nlohmann::json;

// The pointer refers into the json passed in, so that value must outlive its use. A failed parse
// yields a value that is not an object and so gives null here.
const Json* arrayAt(const Json& json, const char* key) {
    if (!json.is_object()) {
        return nullptr;
    }
    const auto it = json.find(key);
    return it != json.end() && it->is_array() ? &*it : nullptr;
}

// A file that cannot be opened gives "", which then fails to parse and is reported by
// readCategories as having no list.
std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string stringAt(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool readCategories(const std::string& path, MusicCatalogue::Result& result) {
    const Json json = Json::parse(textOf(path), nullptr, false);
    const Json* list = arrayAt(json, "MUSIC_CATEGORY");
    if (list == nullptr) {
        eng::Log::error("music category file " + path + " holds no \"MUSIC_CATEGORY\" list");
        return false;
    }
    for (const Json& entry : *list) {
        // A category needs a name; one without an image is kept with an empty image.
        if (!entry.is_object() || stringAt(entry, "name").empty()) {
            continue;
        }
        result.categories.push_back({stringAt(entry, "name"), stringAt(entry, "image")});
    }
    return true;
}

void readSongs(const std::string& path, MusicCatalogue::Result& result) {
    Json json;
    try {
        json = CatalogueEnvelope::open(path);
    } catch (const std::exception& e) {
        eng::Log::error("music contents file " + path + " cannot be opened: " + e.what());
        return;
    }
    const Json* list = arrayAt(json, "MUSIC_CONTENT");
    if (list == nullptr) {
        eng::Log::error("music contents file " + path + " holds no \"MUSIC_CONTENT\" list");
        return;
    }
    for (std::size_t j = 0; j < list->size(); ++j) {
        const Json& record = (*list)[j];
        try {
            // The song is built completely before it is added, so a value that throws leaves no
            // half-filled entry in the list.
            MusicCatalogue::Song song{CatalogueEnvelope::value(record, "name"),
                                      CatalogueEnvelope::value(record, "zip"),
                                      CatalogueEnvelope::value(record, "category")};
            result.songs.push_back(std::move(song));
        } catch (const std::exception& e) {
            eng::Log::warning("music contents file " + path + ": song " + std::to_string(j) +
                              " left out: " + e.what());
        }
    }
}

}  // namespace

std::string MusicCatalogue::categoryFilePath(const std::string& root) {
    return root + "/00TestData/" + "musiccategory.json";
}

std::string MusicCatalogue::contentsFilePath(const std::string& root) {
    return root + "/00TestData/" + "musiccontents.json";
}

MusicCatalogue::Result MusicCatalogue::read(const std::string& root) {
    Result result;
    const std::string categories = categoryFilePath(root);
    // Existence is tested first, so a cache that has not been filled yet returns quietly instead
    // of logging an error.
    if (!std::filesystem::exists(categories) || !readCategories(categories, result)) {
        return result;
    }
    result.hasCategories = true;
    const std::string contents = contentsFilePath(root);
    // A missing or unreadable contents file still leaves hasCategories true, with the categories
    // present and no songs.
    if (std::filesystem::exists(contents)) {
        readSongs(contents, result);
    }
    return result;
}

bool MusicCatalogue::isCategoryText(const std::string& text) {
    return arrayAt(Json::parse(text, nullptr, false), "MUSIC_CATEGORY") != nullptr;
}

bool MusicCatalogue::isContentsFile(const std::string& path) {
    try {
        // The opened document is a temporary that lives until the end of this statement, long
        // enough for the comparison with null.
        return arrayAt(CatalogueEnvelope::open(path), "MUSIC_CONTENT") != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zorvik
