#pragma once

#include <string>
#include <vector>

namespace zorvik {

// The cached music catalogue: the plain category file and the enveloped contents file, read into
// the categories in display order and every song in file order with its values decrypted.
class MusicCatalogue {
  public:
    struct Category {
        std::string name;
        std::string image;
    };
    struct Song {
        std::string title;
        std::string archive;
        std::string category;
    };
    struct Result {
        // False without a readable category file: there is no library to build.
        bool hasCategories = false;
        std::vector<Category> categories;
        std::vector<Song> songs;
    };

    static std::string categoryFilePath(const std::string& root);
    static std::string contentsFilePath(const std::string& root);

    // Reads both files under the storage root. A song record that lacks a value or does not
    // decrypt is left out (and logged); the others stay.
    static Result read(const std::string& root);
    // The category file's text holds a category list; the contents file's text opens.
    static bool isCategoryText(const std::string& text);
    static bool isContentsFile(const std::string& path);
};

}  // namespace zorvik
