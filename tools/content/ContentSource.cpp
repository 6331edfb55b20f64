#include "tools/content/ContentSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tools/content/ContentError.h"
#include "tools/content/ImageEncoder.h"
#include "tools/content/SafeName.h"
#include "tools/content/ThemeAnimationCheck.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kPrefabName = "prefab.json";
// Asset references inside a prefab are file names with one of these extensions.
constexpr std::array<std::string_view, 8> kAssetExtensions{".png", ".jpg",  ".jpeg", ".mp3",
                                                           ".wav", ".json", ".ogg",  ".mp4"};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ContentError(file, "cannot open the file");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Json readJson(const fs::path& file) {
    if (!fs::is_regular_file(file)) {
        throw ContentError(file, "the file is missing");
    }
    try {
        return Json::parse(readFile(file));
    } catch (const Json::parse_error& error) {
        throw ContentError(file, std::string("not valid JSON: ") + error.what());
    }
}

const Json& requireKey(const Json& object, const std::string& key, const fs::path& file,
                       const std::string& where) {
    if (!object.is_object() || !object.contains(key)) {
        throw ContentError(file, fmt::format("{}\"{}\" is missing", where, key));
    }
    return object.at(key);
}

std::string requireString(const Json& object, const std::string& key, const fs::path& file,
                          const std::string& where = {}) {
    const Json& value = requireKey(object, key, file, where);
    if (!value.is_string() || value.get<std::string>().empty()) {
        throw ContentError(file, fmt::format("{}\"{}\" must be a non-empty string", where, key));
    }
    return value.get<std::string>();
}

const Json& requireArray(const Json& object, const std::string& key, const fs::path& file) {
    const Json& value = requireKey(object, key, file, "");
    if (!value.is_array()) {
        throw ContentError(file, fmt::format("\"{}\" must be an array", key));
    }
    return value;
}

void requireSafeName(const std::string& name, const std::string& key, const fs::path& file,
                     const std::string& where = {}) {
    if (const auto problem = SafeName::problem(name)) {
        // Quoted as JSON so control characters show as escapes instead of cutting the message.
        throw ContentError(file, fmt::format("{}\"{}\" value {} is not a safe file name: {}", where,
                                             key, Json(name).dump(), *problem));
    }
}

// Values the app receives encrypted are decrypted as ASCII: anything else would arrive as "?".
void requireAscii(const std::string& value, const std::string& key, const fs::path& file,
                  const std::string& where = {}) {
    const bool ascii = std::all_of(value.begin(), value.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        throw ContentError(file, fmt::format("{}\"{}\" value \"{}\" must be ASCII: the app reads "
                                             "encrypted values as ASCII",
                                             where, key, value));
    }
}

std::string requireImageName(const Json& object, const std::string& key, const fs::path& file,
                             const std::string& where = {}) {
    const std::string name = requireString(object, key, file, where);
    requireSafeName(name, key, file, where);
    if (!ImageEncoder::isImageName(name)) {
        throw ContentError(file, fmt::format("{}\"{}\" value \"{}\" must end in .png, .jpg or "
                                             ".jpeg",
                                             where, key, name));
    }
    return name;
}

std::pair<RgbColor, RgbColor> requireColors(const Json& object, const fs::path& file,
                                            const std::string& where = {}) {
    const Json& colors = requireKey(object, "colors", file, where);
    if (!colors.is_array() || colors.size() != 2 || !colors[0].is_string() ||
        !colors[1].is_string()) {
        throw ContentError(file, where + "\"colors\" must be two \"#RRGGBB\" strings");
    }
    const auto from = RgbColor::parse(colors[0].get<std::string>());
    const auto to = RgbColor::parse(colors[1].get<std::string>());
    if (!from || !to) {
        throw ContentError(file, where + "\"colors\" must be two \"#RRGGBB\" strings");
    }
    return {*from, *to};
}

// A folder given in a source file: relative to the source root and inside it.
fs::path requireInnerFolder(const fs::path& root, const std::string& folder, const fs::path& file,
                            const std::string& where) {
    const fs::path relative(folder);
    const bool escapes =
        relative.is_absolute() || std::any_of(relative.begin(), relative.end(),
                                              [](const fs::path& part) { return part == ".."; });
    if (escapes) {
        throw ContentError(
            file, fmt::format("{}folder \"{}\" must stay inside the source tree", where, folder));
    }
    return root / relative;
}

std::vector<Json> categoryArray(const Json& json, const fs::path& file) {
    const Json& array = requireArray(json, "categories", file);
    return std::vector<Json>(array.begin(), array.end());
}

std::vector<ContentSource::Category> loadCategories(const Json& json, const fs::path& file) {
    std::vector<ContentSource::Category> categories;
    std::set<std::string> names;
    std::set<std::string> icons;
    std::size_t index = 0;
    for (const Json& entry : categoryArray(json, file)) {
        const std::string where = fmt::format("categories[{}]: ", index++);
        ContentSource::Category category;
        category.file = file;
        category.name = requireString(entry, "name", file, where);
        category.icon = requireImageName(entry, "icon", file, where);
        category.glyph = requireString(entry, "glyph", file, where);
        if (!TileRenderer::isKnownGlyph(category.glyph)) {
            throw ContentError(file, fmt::format("{}glyph \"{}\" is not one of {}", where,
                                                 category.glyph, TileRenderer::knownGlyphs()));
        }
        std::tie(category.from, category.to) = requireColors(entry, file, where);
        if (!names.insert(category.name).second) {
            throw ContentError(file,
                               where + "the category \"" + category.name + "\" is listed twice");
        }
        if (!icons.insert(category.icon).second) {
            throw ContentError(
                file, where + "the icon \"" + category.icon + "\" is used by two categories");
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

void requireCategory(const std::vector<ContentSource::Category>& categories,
                     const std::string& name, const fs::path& file, const std::string& where) {
    const bool found =
        std::any_of(categories.begin(), categories.end(),
                    [&](const ContentSource::Category& c) { return c.name == name; });
    if (!found) {
        throw ContentError(file, fmt::format("{}category \"{}\" is not in the category list "
                                             "(names are compared exactly)",
                                             where, name));
    }
}

void collectAssetReferences(const Json& json, std::set<std::string>& references) {
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        for (const std::string_view extension : kAssetExtensions) {
            if (text.size() > extension.size() && text.ends_with(extension) &&
                !text.starts_with("@")) {
                references.insert(text);
            }
        }
    } else if (json.is_structured()) {
        for (const Json& child : json) {
            collectAssetReferences(child, references);
        }
    }
}

// The pictures the build draws into a theme bundle; each name is new to the bundle.
void addThemeArt(const Json& list, const fs::path& file, ContentSource::Theme& theme,
                 std::set<std::string>& available) {
    if (!list.is_array()) {
        throw ContentError(file, "theme: \"art\" must be an array");
    }
    for (std::size_t index = 0; index < list.size(); ++index) {
        const std::string where = fmt::format("theme: art[{}]: ", index);
        ThemeArt art = ThemeArt::parse(list[index], file, where);
        if (!available.insert(art.file).second) {
            throw ContentError(file, where + "\"" + art.file +
                                         "\" is drawn by the build and must not be another asset "
                                         "of the theme too");
        }
        theme.art.push_back(std::move(art));
    }
}

ContentSource::Theme loadTheme(const fs::path& root, const Json& themeSource,
                               const std::string& bundle, const fs::path& file,
                               const fs::path& defaultFolder) {
    ContentSource::Theme theme;
    theme.bundle = bundle;
    if (themeSource.is_object() && themeSource.contains("folder")) {
        theme.folder = requireInnerFolder(
            root, requireString(themeSource, "folder", file, "theme: "), file, "theme: ");
    } else {
        theme.folder = defaultFolder;
    }
    if (themeSource.is_object() && themeSource.contains("backdrop")) {
        const std::string backdrop = requireImageName(themeSource, "backdrop", file, "theme: ");
        theme.backdrop = backdrop;
    }
    const fs::path prefabFile = theme.folder / kPrefabName;
    const Json prefab = readJson(prefabFile);
    if (!prefab.is_object() || !prefab.contains("name") || !prefab["name"].is_string()) {
        throw ContentError(prefabFile, "the root must be an object with a \"name\"");
    }
    if (prefab["name"].get<std::string>() != bundle) {
        throw ContentError(prefabFile,
                           fmt::format("the root object is named \"{}\", but the bundle is \"{}\": "
                                       "the app loads the object named like its bundle",
                                       prefab["name"].get<std::string>(), bundle));
    }
    std::set<std::string> available;
    for (const fs::directory_entry& entry : fs::directory_iterator(theme.folder)) {
        const std::string name = entry.path().filename().string();
        if (name == kPrefabName) {
            continue;
        }
        if (!entry.is_regular_file() || entry.is_symlink()) {
            throw ContentError(entry.path(), "a theme folder holds only plain files");
        }
        requireSafeName(name, "asset", entry.path());
        theme.assetFiles.push_back(entry.path());
        available.insert(name);
    }
    std::sort(theme.assetFiles.begin(), theme.assetFiles.end());
    if (theme.backdrop) {
        if (available.count(*theme.backdrop) != 0) {
            throw ContentError(file, "theme: the backdrop \"" + *theme.backdrop +
                                         "\" is drawn by the build and must not be a file of the "
                                         "folder too");
        }
        available.insert(*theme.backdrop);
    }
    if (themeSource.is_object() && themeSource.contains("art")) {
        addThemeArt(themeSource["art"], file, theme, available);
    }
    if (themeSource.is_object() && themeSource.contains("video")) {
        theme.video = StreakVideo::parse(themeSource["video"], file, "theme: video: ");
        if (!available.insert(theme.video->file).second) {
            throw ContentError(file, "theme: video: \"" + theme.video->file +
                                         "\" is made by the build and must not be another asset "
                                         "of the theme too");
        }
    }
    std::set<std::string> references;
    collectAssetReferences(prefab, references);
    for (const std::string& reference : references) {
        if (available.count(reference) == 0) {
            throw ContentError(prefabFile,
                               "the asset \"" + reference + "\" is not in the theme folder");
        }
    }
    ThemeAnimationCheck::check(prefab, prefabFile, theme.folder);
    return theme;
}

// Removes every ".zip", as the app does when it names the folder an archive extracts to.
std::string withoutZip(std::string name) {
    for (auto at = name.find(".zip"); at != std::string::npos; at = name.find(".zip")) {
        name.erase(at, 4);
    }
    return name;
}

ContentSource::Song loadSong(const Json& json, const fs::path& file, const fs::path& folder) {
    ContentSource::Song song;
    song.file = file;
    song.archive = requireString(json, "archive", file);
    requireSafeName(song.archive, "archive", file);
    requireAscii(song.archive, "archive", file);
    if (!song.archive.ends_with(".zip")) {
        throw ContentError(file, "\"archive\" must end in .zip");
    }
    const std::string stem = withoutZip(song.archive);
    if (stem.empty()) {
        throw ContentError(file, "\"archive\" needs a name before .zip");
    }
    song.songName = stem + ".mp3";
    song.lyricsName = stem + ".json";
    song.recipe = SongRecipe::fromJson(requireKey(json, "song", file, ""), file);
    const std::string lyricsName = requireString(json, "lyrics", file);
    requireSafeName(lyricsName, "lyrics", file);
    song.lyrics = LyricsFile::read(folder / lyricsName, song.recipe.durationSeconds());
    // Lyrics that run on after the song would never be shown.
    if (song.lyrics.lastTime() > song.recipe.durationSeconds() + 1e-6) {
        throw ContentError(folder / lyricsName,
                           fmt::format("the last line ends at {:.2f} s, after the song ({:.2f} s)",
                                       song.lyrics.lastTime(), song.recipe.durationSeconds()));
    }
    return song;
}

std::vector<std::string> folderList(const Json& json, const std::string& key,
                                    const fs::path& file) {
    std::vector<std::string> ids;
    std::size_t index = 0;
    for (const Json& id : requireArray(json, key, file)) {
        const std::string where = fmt::format("{}[{}]: ", key, index++);
        if (!id.is_string()) {
            throw ContentError(file, where + "must be a folder name");
        }
        requireSafeName(id.get<std::string>(), key, file, where);
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

ContentSource::Template loadTemplate(const fs::path& root, const fs::path& folder,
                                     const std::vector<ContentSource::Category>& categories) {
    const fs::path file = folder / "template.json";
    const Json json = readJson(file);
    ContentSource::Template item;
    item.file = file;
    item.name = requireString(json, "name", file);
    item.category = requireString(json, "category", file);
    requireCategory(categories, item.category, file, "");
    item.thumbnail = requireImageName(json, "thumbnail", file);
    if (json.contains("thumbnailImage")) {
        const std::string image = requireString(json, "thumbnailImage", file);
        requireSafeName(image, "thumbnailImage", file);
        item.thumbnailImage = folder / image;
        if (!fs::is_regular_file(*item.thumbnailImage)) {
            throw ContentError(file, "the thumbnail picture \"" + image + "\" is missing");
        }
    }
    std::tie(item.from, item.to) = requireColors(json, file);
    item.song = loadSong(json, file, folder);
    const std::string bundle = requireString(json, "bundle", file);
    requireSafeName(bundle, "bundle", file);
    const Json themeSpec = json.contains("theme") ? json["theme"] : Json::object();
    item.theme = loadTheme(root, themeSpec, bundle, file, folder / "theme");
    for (const std::string* value : std::initializer_list<const std::string*>{
             &item.name, &item.category, &item.thumbnail, &bundle}) {
        requireAscii(*value, "value", file);
    }
    return item;
}

ContentSource::MusicSong loadMusicSong(const fs::path& folder,
                                       const std::vector<ContentSource::Category>& categories) {
    const fs::path file = folder / "song.json";
    const Json json = readJson(file);
    ContentSource::MusicSong song;
    song.file = file;
    song.name = requireString(json, "name", file);
    requireAscii(song.name, "name", file);
    song.category = requireString(json, "category", file);
    requireAscii(song.category, "category", file);
    requireCategory(categories, song.category, file, "");
    song.song = loadSong(json, file, folder);
    return song;
}

void loadHome(ContentSource& source) {
    const fs::path file = source.root / "home.json";
    const Json json = readJson(file);
    source.homeCategories = loadCategories(json, file);
    for (std::size_t i = 1; i < source.homeCategories.size(); ++i) {
        if (source.homeCategories[i].name == "New") {
            source.warnings.push_back(file.string() +
                                      ": \"New\" is not the first category, so it will not "
                                      "receive the newest templates");
        }
    }
    for (const std::string& id : folderList(json, "templates", file)) {
        source.templates.push_back(
            loadTemplate(source.root, source.root / "templates" / id, source.homeCategories));
    }
}

void loadMusic(ContentSource& source) {
    const fs::path file = source.root / "music.json";
    const Json json = readJson(file);
    source.musicCategories = loadCategories(json, file);
    for (const std::string& id : folderList(json, "songs", file)) {
        source.songs.push_back(loadMusicSong(source.root / "music" / id, source.musicCategories));
    }
}

void loadMagic(ContentSource& source) {
    const fs::path file = source.root / "magic.json";
    const Json json = readJson(file);
    source.magicCategories = loadCategories(json, file);
    std::size_t index = 0;
    for (const Json& entry : requireArray(json, "effects", file)) {
        const std::string where = fmt::format("effects[{}]: ", index++);
        ContentSource::MagicEffect effect;
        effect.file = file;
        effect.name = requireString(entry, "name", file, where);
        effect.category = requireString(entry, "category", file, where);
        requireCategory(source.magicCategories, effect.category, file, where);
        effect.thumbnail = requireImageName(entry, "thumbnail", file, where);
        std::tie(effect.from, effect.to) = requireColors(entry, file, where);
        const std::string bundle = requireString(entry, "bundle", file, where);
        requireSafeName(bundle, "bundle", file, where);
        effect.theme =
            loadTheme(source.root, requireKey(entry, "theme", file, where), bundle, file, {});
        source.magicEffects.push_back(std::move(effect));
    }
}

void loadLyricsThemes(ContentSource& source) {
    const fs::path file = source.root / "lyrics_themes.json";
    const Json json = readJson(file);
    std::size_t index = 0;
    for (const Json& entry : requireArray(json, "themes", file)) {
        const std::string where = fmt::format("themes[{}]: ", index++);
        ContentSource::LyricsTheme theme;
        theme.file = file;
        theme.name = requireString(entry, "name", file, where);
        theme.thumbnail = requireImageName(entry, "thumbnail", file, where);
        std::tie(theme.from, theme.to) = requireColors(entry, file, where);
        const std::string bundle = requireString(entry, "bundle", file, where);
        requireSafeName(bundle, "bundle", file, where);
        theme.theme =
            loadTheme(source.root, requireKey(entry, "theme", file, where), bundle, file, {});
        source.lyricsThemes.push_back(std::move(theme));
    }
}

// Files that share a server folder must have different names, or one would overwrite another.
class UniqueNames {
  public:
    explicit UniqueNames(std::string what) : what_(std::move(what)) {}
    void add(const std::string& name, const fs::path& file) {
        const auto [it, inserted] = owners_.emplace(name, file);
        if (!inserted) {
            throw ContentError(file, fmt::format("the {} \"{}\" is also used by {}", what_, name,
                                                 it->second.string()));
        }
    }

  private:
    std::string what_;
    std::map<std::string, fs::path> owners_;
};

void checkSharedFolders(const ContentSource& source) {
    UniqueNames archives("archive name");
    UniqueNames bundles("bundle name");
    UniqueNames thumbnails("thumbnail name");
    UniqueNames magicThumbnails("thumbnail name");
    UniqueNames lyricsThumbnails("thumbnail name");
    UniqueNames lyricsBundles("bundle name");
    for (const auto& item : source.templates) {
        archives.add(item.song.archive, item.file);
        bundles.add(item.theme.bundle, item.file);
        thumbnails.add(item.thumbnail, item.file);
    }
    for (const auto& song : source.songs) {
        archives.add(song.song.archive, song.file);
    }
    for (const auto& effect : source.magicEffects) {
        bundles.add(effect.theme.bundle, effect.file);
        magicThumbnails.add(effect.thumbnail, effect.file);
    }
    for (const auto& theme : source.lyricsThemes) {
        lyricsBundles.add(theme.theme.bundle, theme.file);
        lyricsThumbnails.add(theme.thumbnail, theme.file);
    }
}

}  // namespace

ContentSource ContentSource::load(const fs::path& root) {
    if (!fs::is_directory(root)) {
        throw ContentError(root, "the content source folder does not exist");
    }
    ContentSource source;
    source.root = root;
    loadHome(source);
    loadMusic(source);
    loadMagic(source);
    loadLyricsThemes(source);
    checkSharedFolders(source);
    return source;
}

}  // namespace zorvik::content
