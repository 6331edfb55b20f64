#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/content/LyricsFile.h"
#include "tools/content/RgbColor.h"
#include "tools/content/SongRecipe.h"
#include "tools/content/StreakVideo.h"
#include "tools/content/ThemeArt.h"

namespace zorvik::content {

// The readable sample sources, loaded and checked as a whole before anything is written.
//
// Layout of a source tree (all JSON; see content/README.md):
//   home.json            {"categories": [category], "templates": [folder name, oldest first]}
//   templates/<id>/template.json, its lyrics file and its theme folder
//   music.json           {"categories": [category], "songs": [folder name]}
//   music/<id>/song.json and its lyrics file
//   magic.json           {"categories": [category], "effects": [effect]}
//   lyrics_themes.json   {"themes": [lyrics theme]}
// A category is {"name", "icon" (file name), "glyph", "colors": ["#RRGGBB", "#RRGGBB"]}.
// load() throws ContentError naming the source file and the reason for the first problem found:
// malformed JSON, a missing key, a reference that does not resolve, an unsafe file name,
// decreasing lyrics times.
class ContentSource {
  public:
    struct Category {
        std::filesystem::path file;
        std::string name;
        std::string icon;
        std::string glyph;
        RgbColor from;
        RgbColor to;
    };

    // A theme bundle's source: a flat folder holding prefab.json and its assets, plus an
    // optional backdrop picture the build draws in the item's colours.
    struct Theme {
        std::filesystem::path folder;
        std::string bundle;  // bundle file name = name of the prefab's root object
        std::optional<std::string> backdrop;
        std::vector<std::filesystem::path> assetFiles;  // every file of the folder but prefab.json
        std::vector<ThemeArt> art;                      // pictures the build draws (theme "art")
        std::optional<StreakVideo> video;  // a background video the build makes (theme "video")
    };

    // A song with its lyrics, packed as one archive with a description file.
    struct Song {
        std::filesystem::path file;  // the source file that declares it
        SongRecipe recipe;
        LyricsFile lyrics;
        std::string archive;     // "<stem>.zip"
        std::string songName;    // "<stem>.mp3" inside the archive
        std::string lyricsName;  // "<stem>.json" inside the archive
    };

    struct Template {
        std::filesystem::path file;
        std::string name;
        std::string category;
        std::string thumbnail;
        std::optional<std::filesystem::path> thumbnailImage;  // a picture given instead of a tile
        RgbColor from;
        RgbColor to;
        Song song;
        Theme theme;
    };

    struct MusicSong {
        std::filesystem::path file;
        std::string name;
        std::string category;
        Song song;
    };

    struct MagicEffect {
        std::filesystem::path file;
        std::string name;
        std::string category;
        std::string thumbnail;
        RgbColor from;
        RgbColor to;
        Theme theme;
    };

    struct LyricsTheme {
        std::filesystem::path file;
        std::string name;
        std::string thumbnail;
        RgbColor from;
        RgbColor to;
        Theme theme;
    };

    static ContentSource load(const std::filesystem::path& root);

    std::filesystem::path root;
    std::vector<Category> homeCategories;
    std::vector<Template> templates;  // file order: the last are the newest
    std::vector<Category> musicCategories;
    std::vector<MusicSong> songs;
    std::vector<Category> magicCategories;
    std::vector<MagicEffect> magicEffects;
    std::vector<LyricsTheme> lyricsThemes;
    std::vector<std::string> warnings;  // things the app accepts but that look unintended
};

}  // namespace zorvik::content
