#pragma once

#include <string>
#include <vector>

#include "app/catalogue/HomeContent_ScrollData.h"
#include "app/catalogue/HomeContentsReader.h"

namespace zorvik {

// One home category: its tab name, icon file name and its template list.
struct HomeCategory {
    std::string name;
    std::string image;
    HomeContent_ScrollData templates;
};

// Reads the cached home catalogue (category file and enveloped contents file) and sorts the
// templates into their categories, with the 16 newest also listed under a first category "New"
// (a template there once: one that names "New" and is among the newest keeps its newest place).
// These are the data steps of the home screen build; the screen makes tabs and lists from them.
class HomeCatalogue {
  public:
    static constexpr int kNewestCount = 16;
    static constexpr const char* kNewCategory = "New";

    enum class Status {
        MissingCategoryFile,  // nothing built; the screen tells the user
        UnreadableCategoryFile,
        NoContents,  // categories without templates
        Filled,
        StoppedAtRecord,  // a record did not decrypt or lacked a key: lists end before it
    };

    struct Result {
        Status status = Status::MissingCategoryFile;
        std::vector<HomeCategory> categories;
        HomeContent_ScrollData allTemplates;
        int failedRecord = -1;
        std::string error;
    };

    static std::string categoryFilePath(const std::string& root);
    static std::string contentsFilePath(const std::string& root);

    static Result read(const std::string& root);

  private:
    static bool readCategories(const std::string& path, Result& result);
    static void fillRecords(const std::vector<HomeContentsReader::Record>& records, Result& result);
    static void fillNewest(std::size_t recordCount, Result& result);
};

}  // namespace zorvik
