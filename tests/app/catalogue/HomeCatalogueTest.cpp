#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/HomeCatalogue.h"
#include "app/catalogue/TemplateDescription.h"
#include "engine/core/Log.h"
#include "tests/app/catalogue/CatalogueFixture.h"

namespace {

using zorvik::Const;
using zorvik::HomeCatalogue;
using zorvik::testing::CatalogueFixture;

std::vector<std::string> names(const zorvik::HomeContent_ScrollData& list) {
    return list.homeContent_videoName;
}

std::vector<std::string> numbered(int from, int downTo) {
    std::vector<std::string> out;
    for (int i = from; i >= downTo; --i) {
        out.push_back("t" + std::to_string(i));
    }
    return out;
}

nlohmann::json records(int n, const std::string& category) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        list.push_back(CatalogueFixture::record("t" + std::to_string(i), category));
    }
    return list;
}

struct NewestCase {
    int records;
    std::vector<std::string> expected;
};

void PrintTo(const NewestCase& c, std::ostream* os) {
    *os << c.records << "_records";
}

class NewestList : public ::testing::TestWithParam<NewestCase> {};

TEST_P(NewestList, FirstCategoryNewGetsTheSixteenNewestNewestFirst) {
    CatalogueFixture fx("newest" + std::to_string(GetParam().records));
    fx.writeCategories({"New", "Love"});
    fx.writeContents(records(GetParam().records, "Love"));
    const auto result = HomeCatalogue::read(fx.root());
    ASSERT_EQ(result.status, HomeCatalogue::Status::Filled);
    EXPECT_EQ(names(result.categories[0].templates), GetParam().expected);
    EXPECT_EQ(result.categories[1].templates.size(), static_cast<size_t>(GetParam().records));
    EXPECT_EQ(result.allTemplates.size(), static_cast<size_t>(GetParam().records));
}

INSTANTIATE_TEST_SUITE_P(Counts, NewestList,
                         ::testing::Values(NewestCase{20, numbered(19, 4)},
                                           NewestCase{5, numbered(4, 0)}));

TEST(HomeCatalogue, CategoriesMatchExactlyAndANewRecordAmongTheNewestIsListedOnceAtItsNewestPlace) {
    CatalogueFixture fx("match");
    fx.writeCategories({"New", "Love", "Sad"});
    nlohmann::json list = nlohmann::json::array();
    list.push_back(CatalogueFixture::record("lower", "new"));  // matches nothing
    list.push_back(CatalogueFixture::record("sad", "Sad"));
    list.push_back(CatalogueFixture::record("fresh", "New"));
    fx.writeContents(list);
    const auto result = HomeCatalogue::read(fx.root());
    ASSERT_EQ(result.status, HomeCatalogue::Status::Filled);
    EXPECT_EQ(names(result.categories[0].templates),
              (std::vector<std::string>{"fresh", "sad", "lower"}));
    EXPECT_TRUE(result.categories[1].templates.empty());
    EXPECT_EQ(names(result.categories[2].templates), std::vector<std::string>{"sad"});
    EXPECT_EQ(names(result.allTemplates), (std::vector<std::string>{"lower", "sad", "fresh"}));
    const auto first = result.allTemplates.at(0);
    EXPECT_EQ(first.image, "thumbs/lower.jpg");
    EXPECT_EQ(first.audio, "lower.zip");
    EXPECT_EQ(first.android_asset, "lower_theme");
    EXPECT_EQ(first.android_crc, "12345");
}

TEST(HomeCatalogue, NewRecordsOlderThanTheSixteenNewestKeepTheirOwnPlaceBeforeThem) {
    struct Case {
        const char* title;
        int records;
        std::vector<int> namingNew;
        std::vector<std::string> expected;
    };
    auto newestFrom = [](std::vector<std::string> head, int from, int downTo) {
        for (const std::string& name : numbered(from, downTo)) {
            head.push_back(name);
        }
        return head;
    };
    const Case cases[] = {
        {"old New record stays ahead of the newest", 18, {0}, newestFrom({"t0"}, 17, 2)},
        {"New records among the newest show once", 18, {0, 5, 17}, newestFrom({"t0"}, 17, 2)},
        {"every record names New", 3, {0, 1, 2}, numbered(2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CatalogueFixture fx("newonce");
        fx.writeCategories({"New", "Love"});
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < c.records; ++i) {
            const bool isNew =
                std::find(c.namingNew.begin(), c.namingNew.end(), i) != c.namingNew.end();
            list.push_back(
                CatalogueFixture::record("t" + std::to_string(i), isNew ? "New" : "Love"));
        }
        fx.writeContents(list);
        const auto result = HomeCatalogue::read(fx.root());
        ASSERT_EQ(result.status, HomeCatalogue::Status::Filled);
        EXPECT_EQ(names(result.categories[0].templates), c.expected);
        EXPECT_EQ(result.allTemplates.size(), static_cast<std::size_t>(c.records));
    }
}

TEST(HomeCatalogue, WithoutAFirstNewCategoryNothingIsAddedTwice) {
    CatalogueFixture fx("nonew");
    fx.writeCategories({"Love", "New"});
    fx.writeContents(records(3, "Love"));
    const auto result = HomeCatalogue::read(fx.root());
    EXPECT_EQ(result.categories[0].templates.size(), 3u);
    EXPECT_TRUE(result.categories[1].templates.empty());
}

struct BrokenValueCase {
    const char* key;
    std::vector<std::string> allTemplates;  // the search base after the filling stopped
};

class BrokenValue : public ::testing::TestWithParam<BrokenValueCase> {};

// Record 2 of four carries a value that does not decrypt. The five listed values are appended
// to the search base before the category is read, so a broken category still lists its record
// there (but in no category).
TEST_P(BrokenValue, EndsTheFillingAtThatRecord) {
    CatalogueFixture fx("broken");
    fx.writeCategories({"New", "Love"});
    auto list = records(4, "Love");
    list[2][GetParam().key] =
        CatalogueFixture::encryptValue("x").substr(0, 20) + "AAAA";  // not a whole block
    fx.writeContents(list);
    eng::Log::Capture log;
    const auto result = HomeCatalogue::read(fx.root());
    EXPECT_EQ(result.status, HomeCatalogue::Status::StoppedAtRecord);
    EXPECT_EQ(result.failedRecord, 2);
    EXPECT_EQ(names(result.allTemplates), GetParam().allTemplates);
    EXPECT_EQ(names(result.categories[1].templates), (std::vector<std::string>{"t0", "t1"}));
    EXPECT_TRUE(result.categories[0].templates.empty());  // the newest step never ran
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "record 2"));
}

INSTANTIATE_TEST_SUITE_P(Keys, BrokenValue,
                         ::testing::Values(BrokenValueCase{"name", {"t0", "t1"}},
                                           BrokenValueCase{"category", {"t0", "t1", "t2"}}),
                         [](const auto& info) { return std::string(info.param.key); });

// What a catalogue may hold is capped, with a log line naming the file and the cap.
TEST(HomeCatalogue, CategoriesRecordsAndValuesBeyondTheLimitsAreLeftOutAndLogged) {
    CatalogueFixture fx("limits");
    Const::maxCatalogueCategories = 3;
    Const::maxCatalogueRecords = 5;
    Const::maxCatalogueValueLength = 200;
    fx.writeCategories({"New", "Love", std::string(300, 'L'), "Sad", "Party"});
    auto list = records(7, "Love");
    list[3]["image"] = std::string(201, 'A');
    fx.writeContents(list);
    eng::Log::Capture log;
    const auto result = HomeCatalogue::read(fx.root());
    Const::restoreBuildSettings();
    std::vector<std::string> categories;
    for (const auto& category : result.categories) {
        categories.push_back(category.name);
    }
    // The over-long name is left out; the first three that remain are kept.
    EXPECT_EQ(categories, (std::vector<std::string>{"New", "Love", "Sad"}));
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "holds 5 categories; only the first 3"));
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "over 200 characters"));
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "holds 7 templates; only the first 5"));
    EXPECT_EQ(names(result.allTemplates), (std::vector<std::string>{"t0", "t1", "t2"}));
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "\"image\" value of 201 characters"));
}

TEST(HomeCatalogue, MissingFilesAndEmptyContents) {
    CatalogueFixture fx("missing");
    EXPECT_EQ(HomeCatalogue::read(fx.root()).status, HomeCatalogue::Status::MissingCategoryFile);
    fx.writeCategories({"New", "Love"});
    auto result = HomeCatalogue::read(fx.root());
    EXPECT_EQ(result.status, HomeCatalogue::Status::NoContents);
    EXPECT_EQ(result.categories.size(), 2u);
    fx.writeContents(nlohmann::json::array());
    EXPECT_EQ(HomeCatalogue::read(fx.root()).status, HomeCatalogue::Status::NoContents);
    std::ofstream(fx.root() + "/00TestData/homecategory.json") << "{not json";
    eng::Log::Capture log;
    EXPECT_EQ(HomeCatalogue::read(fx.root()).status, HomeCatalogue::Status::UnreadableCategoryFile);
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "homecategory.json"));
}

struct NameCase {
    const char* input;
    const char* fileName;
    const char* folderName;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.input;
}

class CacheNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CacheNames, ReduceCatalogueValuesToOneSafeName) {
    EXPECT_EQ(zorvik::CacheNaming::fileNameOf(GetParam().input), GetParam().fileName);
    EXPECT_EQ(zorvik::CacheNaming::templateFolderName(GetParam().input), GetParam().folderName);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CacheNames,
    ::testing::Values(NameCase{"summer.zip", "summer.zip", "summer"},
                      NameCase{"my.zip.zip", "my.zip.zip", "my"},
                      NameCase{"a.zipper.zip", "a.zipper.zip", "aper"},  // every ".zip", anywhere
                      NameCase{"a/b/c.jpg", "c.jpg", "c.jpg"},
                      NameCase{"http://host/images//x.png", "x.png", "x.png"},
                      NameCase{"..\\..\\evil.zip", "evil.zip", "evil"}, NameCase{"../..", "", ""},
                      NameCase{"uploads/", "", ""}, NameCase{"..zip", "..zip", ""}));

TEST(TemplateDescription, ReadsEncryptedNamesAndRefusesNamesOutsideTheFolder) {
    CatalogueFixture fx("description");
    const std::string folder = fx.root() + "/00HomeData_Video/summer/";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(zorvik::TemplateDescription::read(folder).has_value());

    auto write = [&](const std::string& lyrics, const std::string& song) {
        nlohmann::json d = {{"MUSIC_CONTENT",
                             {{{"music_json_file", CatalogueFixture::encryptValue(lyrics)},
                               {"music_mp3_file", CatalogueFixture::encryptValue(song)}}}}};
        std::ofstream(folder + "system_log.json") << d.dump();
    };
    write("lyrics.json", "song.mp3");
    const auto d = zorvik::TemplateDescription::read(folder);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->lyricsPath, folder + "lyrics.json");
    EXPECT_EQ(d->songName, "song.mp3");

    write("../../../escape.json", "song.mp3");
    EXPECT_THROW(zorvik::TemplateDescription::read(folder), std::runtime_error);
}

}  // namespace
