// The home screen against a small scene of its own: tabs and lists built from a cached
// catalogue, rows two templates wide, the search and its way back to the chosen list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/catalogue/CellViewRow.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/catalogue/MultipleCellTypesDemo.h"
#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/platform/RecordingDialogService.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingStoreReviewService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RecycledListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorvik::HomeContent_Cat_Button_Handler;
using zorvik::MultipleCellTypesDemo;
using zorvik::testing::CatalogueFixture;

// The home screen's parts as the main scene wires them, with fixed sizes so a list shows
// five rows without a canvas.
constexpr const char* kScene = R"({"objects": [
 {"name": "Home", "components": [{"type": "HomeContent_Cat_Button_Handler", "fields": {
    "loadingScreen": "@/loadingScreen", "toggleGroup": "@/Screen/toggleGroup#ToggleGroup",
    "catButton": "@/Templates/catButton", "catScrollParent": "@/Screen/catScrollParent",
    "catScrollContent": "@/Templates/catScrollContent",
    "searchCatScrollParent": "@/Screen/searchCatScrollParent",
    "searchCateHomeContent": "@/Templates/searchCateHomeContent",
    "searchExistingVideoNameInput": "@/Screen/search#InputField",
    "searchIcon": "@/Screen/searchIcon", "noSearchResult": "@/Screen/noResult"}}]},
 {"name": "loadingScreen", "active": false},
 {"name": "Screen", "children": [
   {"name": "search", "components": [{"type": "InputField", "fields": {}}]},
   {"name": "searchIcon"},
   {"name": "noResult", "active": false},
   {"name": "toggleGroup", "components": [{"type": "ToggleGroup", "fields": {}}]},
   {"name": "catScrollParent"},
   {"name": "searchCatScrollParent", "active": false}]},
 {"name": "Templates", "active": false, "children": [
   {"name": "catButton", "children": [{"name": "Label", "components": [{"type": "Text"}]}],
    "components": [
     {"type": "Toggle", "fields": {"onValueChanged": [
        {"target": "@/Templates/catButton#Home_cat_button", "method": "onChangeToggleValue"}]}},
     {"type": "Home_cat_button", "fields": {"theToggle": "@/Templates/catButton#Toggle"}}]},
   {"name": "catScrollContent", "rect": {"sizeDelta": [720, 2000]},
    "components": [
     {"type": "ScrollRect", "fields": {"content": "@/Templates/catScrollContent/Content",
                                       "horizontal": false}},
     {"type": "RecycledListView"},
     {"type": "MultipleCellTypesDemo", "fields": {"rowCellViewPrefab": "@/Templates/Row",
                                                  "isDirectLoading": true}}],
    "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                              "pivot": [0.5, 1]}}]},
   {"name": "searchCateHomeContent",
    "components": [{"type": "SeachContentElemetn", "fields": {
        "GridWithNameElements2": "@/Templates/searchCateHomeContent/Grid"}}],
    "children": [{"name": "Grid", "rect": {"sizeDelta": [720, 2000]},
      "components": [
       {"type": "ScrollRect", "fields": {
          "content": "@/Templates/searchCateHomeContent/Grid/Content", "horizontal": false}},
       {"type": "RecycledListView"},
       {"type": "MultipleCellTypesDemo", "fields": {"rowCellViewPrefab": "@/Templates/Row"}}],
      "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                "pivot": [0.5, 1]}}]}]},
   {"name": "Row", "components": [{"type": "CellViewRow", "fields": {
       "_videoData": "@/Templates/Row/Item0#HomeVideo_Data",
       "_videoData_1": "@/Templates/Row/Item1#HomeVideo_Data",
       "paddingObject": "@/Templates/Row/Padding"}}],
    "children": [
     {"name": "Item0", "children": [{"name": "Name", "components": [{"type": "Text"}]}],
      "components": [{"type": "HomeVideo_Data", "fields": {
        "video_name_txt": "@/Templates/Row/Item0/Name#Text"}}]},
     {"name": "Item1", "children": [{"name": "Name", "components": [{"type": "Text"}]}],
      "components": [{"type": "HomeVideo_Data", "fields": {
        "video_name_txt": "@/Templates/Row/Item1/Name#Text"}}]},
     {"name": "Padding", "active": false}]}]}
]})";

// A test calls cache() first and build() after it, because build() makes the home screen at once
// from the files it finds. One test leaves cache() out on purpose. References taken from a built
// scene end with driver_, so a second build() or TearDown invalidates them.
class HomeScreen : public ::testing::Test {
  protected:
    // Service records, the data path and the type registry are shared by the whole process, so
    // they are set up before a scene exists. The share test compares whole histories, which must
    // not hold entries from an earlier test.
    void SetUp() override {
        zorvik::registerAppTypes();
        eng::platform::Services::reset();
        zorvik::Const::appDataStorePath = fx_.root();
        prefab_ = std::make_shared<eng::Prefab>(eng::Prefab::fromString(kScene, "home test"));
    }
    // The scene goes first, while the data path is still set, so nothing in it is torn down
    // against an empty path.
    void TearDown() override {
        driver_.reset();
        zorvik::Const::appDataStorePath.clear();
    }

    // Starts the scene and builds the home screen from what the test cached.
    HomeContent_Cat_Button_Handler& build() {
        // The lambda below captures this local copy, so the scene builder shares ownership of the
        // prefab and does not depend on the fixture's pointer.
        auto prefab = prefab_;
        // Without this reset, make_unique would construct the new driver before the assignment
        // destroyed the old one, and two scenes with their static _instance pointers would
        // overlap.
        driver_.reset();  // one scene at a time
        driver_ = std::make_unique<eng::testing::FrameDriver>(
            1.0 / 30.0, "home",
            [prefab](eng::Scene& scene) { prefab->instantiateAll(&scene.root()); });
        driver_->frame();
        // _instance is dereferenced unchecked, which relies on the scene text holding a handler.
        // setButtons() is called here by hand, after the cache files are in place.
        HomeContent_Cat_Button_Handler& home = *HomeContent_Cat_Button_Handler::_instance;
        home.setButtons();
        driver_->frames(2);  // the lists start on the next frame and lay out their rows
        return home;
    }
    // The pairs are template name and category. Their order is the cached order, which matters: a
    // category's list keeps it, while the "New" list turns it round.
    void cache(const std::vector<std::string>& categories,
               const std::vector<std::pair<std::string, std::string>>& templates) const {
        fx_.writeCategories(categories);
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [name, category] : templates) {
            list.push_back(CatalogueFixture::record(name, category));
        }
        fx_.writeContents(list);
    }
    // The lookup also reaches inactive objects, which lets tests check that something is hidden. A
    // name that should exist is reported here; line-by-line checks for possible absence call
    // findDeep directly.
    eng::Object& find(const std::string& name) const {
        eng::Object* o = driver_->scene().root().findDeep(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // A built list is named after its category plus a suffix, so "Love" is looked up as
    // "Love_ContentScroll".
    MultipleCellTypesDemo& listOf(const std::string& category) const {
        return *find(category + "_ContentScroll").getComponent<MultipleCellTypesDemo>();
    }
    // A tab bears the bare category name. Row tiles take their template's name, so a template
    // named exactly like a category would make this lookup ambiguous.
    eng::ui::Toggle& tab(const std::string& category) const {
        return *find(category).getComponent<eng::ui::Toggle>();
    }
    // An empty text ends a search instead of starting one. The two frames let the result list
    // start and lay out its rows before a test looks at it.
    void search(HomeContent_Cat_Button_Handler& home, const std::string& text) {
        home.searchExistingVideoNameInput->setText(text);
        driver_->frames(2);
    }

    // The running test's name goes to the fixture. Declared before driver_, it is also destroyed
    // after it, so the cache outlives the scene.
    CatalogueFixture fx_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::shared_ptr<eng::Prefab> prefab_;
    std::unique_ptr<eng::testing::FrameDriver> driver_;
};

// No template here names "New" as its category, so the test shows that this tab is filled from the
// others: a, b, c in the cache become c, b, a, while "Love" keeps a, c.
TEST_F(HomeScreen, BuildsOneTabAndOneListPerCategoryWithNewSelected) {
    cache({"New", "Love", "Party"}, {{"a", "Love"}, {"b", "Party"}, {"c", "Love"}});
    HomeContent_Cat_Button_Handler& home = build();

    EXPECT_FALSE(find("loadingScreen").activeSelf());
    // This must be an ASSERT, since the loop indexes the first three entries.
    ASSERT_EQ(home.homeContentScrollingObject.size(), 3u);
    const char* names[] = {"New", "Love", "Party"};
    eng::Object& group = find("toggleGroup");
    // The tabs follow the order of the category file, and index 0 is both switched on and the one
    // whose list is active.
    for (int i = 0; i < 3; ++i) {
        zorvik::Home_cat_button& button = *home.homeContentScrollingObject[i];
        EXPECT_EQ(button.gameObject().name(), names[i]);
        EXPECT_EQ(button.gameObject().parent(), &group);
        EXPECT_EQ(button.catImg_path, zorvik::Const::home_cat_icon_apiLink + names[i] + ".png");
        EXPECT_EQ(button.cat_ScrollerObject->name(), std::string(names[i]) + "_ContentScroll");
        EXPECT_EQ(button.theToggle->isOn(), i == 0) << names[i];
        EXPECT_EQ(button.cat_ScrollerObject->activeSelf(), i == 0) << names[i];
        EXPECT_EQ(button.gameObject().find("Label")->getComponent<eng::ui::Text>()->text, names[i]);
    }
    EXPECT_EQ(listOf("Love").scrollData()->homeContent_videoName,
              (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(listOf("New").scrollData()->homeContent_videoName,
              (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(home.homeContent.size(), 3u);
    EXPECT_NE(driver_->scene().root().findDeep("SearchCategory_ContentScroll"), nullptr);
    // The field starts out pointing at the template called searchCateHomeContent; after the build
    // the object it holds carries the name of the search list.
    EXPECT_EQ(home.searchCateHomeContent->name(), "SearchCategory_ContentScroll");
}

// The row count is half the template count, rounded up: 5 templates give 3 rows, 4 give 2, 1 gives
// 1 and 0 gives none. An odd count leaves the right half of the last row to the filler.
TEST_F(HomeScreen, ListsShowTwoTemplatesPerRowAndAFillerAfterAnOddOne) {
    struct Case {
        int templates;
        int rows;
        bool lastRowHasFiller;
    };
    // Each round overwrites the cache and builds a new scene from the same prefab, so no rows
    // carry over from the larger case before it.
    for (const Case c :
         {Case{5, 3, true}, Case{4, 2, false}, Case{1, 1, true}, Case{0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.templates) + " templates");
        std::vector<std::pair<std::string, std::string>> templates;
        for (int i = 0; i < c.templates; ++i) {
            templates.emplace_back("t" + std::to_string(i), "Love");
        }
        cache({"Love"}, templates);
        build();
        MultipleCellTypesDemo& list = listOf("Love");
        EXPECT_TRUE(list.gameObject().activeSelf()) << "the only tab starts selected";
        EXPECT_EQ(list._data.size(), static_cast<std::size_t>(c.rows));
        // The total counts rows, not templates, and is held as a float, hence the cast.
        EXPECT_EQ(list.totalDataNo, static_cast<float>(c.rows));
        eng::ui::RecycledListView& view = *list.scroller;
        // At most three rows occur here, which fit in the view together, so the active cells equal
        // the rows. The ASSERT protects the index used below.
        ASSERT_EQ(view.activeCellCount(), c.rows);
        // With no rows there is no last cell, and the index below would be -1.
        if (c.rows == 0) {
            continue;
        }
        auto* last = dynamic_cast<zorvik::CellViewRow*>(view.activeCell(c.rows - 1));
        ASSERT_NE(last, nullptr);
        // This is the index of the last row's left template: 3 rows give 2 * 2 = 4, so "t4"; 2
        // rows give 2, so "t2" on the left and "t3" on the right.
        const int first = 2 * (c.rows - 1);
        EXPECT_EQ(last->_videoData->gameObject().name(), "t" + std::to_string(first));
        EXPECT_EQ(last->_videoData->gameObject().find("Name")->getComponent<eng::ui::Text>()->text,
                  "t" + std::to_string(first));
        // The filler and the right-hand tile exclude each other: exactly one of them is active in
        // the last row.
        EXPECT_EQ(last->paddingObject->activeSelf(), c.lastRowHasFiller);
        EXPECT_EQ(last->_videoData_1->gameObject().activeSelf(), !c.lastRowHasFiller);
        if (!c.lastRowHasFiller) {
            EXPECT_EQ(last->_videoData_1->gameObject().name(), "t" + std::to_string(first + 1));
        }
    }
}

// A name matches if it contains the query as written, or if its lower-case or upper-case form
// does. "ab" is found in the lower-case form of "ABBA", but "Ab" is in none of its three forms, so
// it finds just "Abba".
TEST_F(HomeScreen, SearchMatchesNamesAsWrittenInLowerOrInUpperCaseAndMergesBracketedTwins) {
    // The bracketed twin is cached ahead of the plain one, so the checks at the end can tell whose
    // values the merged entry keeps.
    cache({"New", "Love"}, {{"Abba", "Love"},
                            {"ABBA", "Love"},
                            {"abba", "Love"},
                            {"Love [Remix]", "Love"},
                            {"Love Remix", "Love"}});
    HomeContent_Cat_Button_Handler& home = build();
    struct Case {
        const char* query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"ab", {"Abba", "ABBA", "abba"}}, {"Ab", {"Abba"}}, {"BB", {"Abba", "ABBA", "abba"}},
        {"Love", {"Love Remix"}},         {"zz", {}},
    };
    // The searches follow one another without clearing the text, so a result must replace the
    // previous one rather than add to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        search(home, c.query);
        EXPECT_EQ(home.filter_homeContent_videoName(), c.names);
        // The filtered values sit in parallel lists, so the thumbnails must stay as long as the
        // names, also after twins are merged.
        EXPECT_EQ(home.filter_homeContent_imgThumbnaiPath().size(), c.names.size());
        EXPECT_TRUE(find("searchIcon").activeSelf()) << "the magnifier stays beside the text";
        EXPECT_FALSE(find("catScrollParent").activeSelf());
        EXPECT_TRUE(find("searchCatScrollParent").activeSelf());
        // The result grid stays active even when nothing matches; "noResult" is then shown as
        // well.
        EXPECT_TRUE(home.GridWithNameElements2->activeSelf());
        EXPECT_EQ(find("noResult").activeSelf(), c.names.empty());
        // The search list shows the very lists the search filled, two per row.
        EXPECT_EQ(home.searchMulDemo->scrollData()->homeContent_videoName, c.names);
        // Rounded up as in the category lists: 3 matches take 2 rows, 1 takes 1 and 0 takes none.
        EXPECT_EQ(home.searchMulDemo->_data.size(), (c.names.size() + 1) / 2);
    }
    // The loop ended on "zz", which left the results empty, so the merged entry has to be searched
    // for again.
    search(home, "Love");
    // The merged entry keeps the values of the first of the twins, brackets and all.
    EXPECT_EQ(home.filter_homeContent_imgThumbnaiPath(),
              std::vector<std::string>{"thumbs/Love [Remix].jpg"});
    EXPECT_EQ(home.filter_homeContent_videodataZip(), std::vector<std::string>{"Love [Remix].zip"});
}

TEST_F(HomeScreen, ClearingOrChangingTabEndsTheSearchOnTheChosenList) {
    cache({"New", "Love"}, {{"Abba", "Love"}, {"Sunny", "Love"}});
    HomeContent_Cat_Button_Handler& home = build();
    // "Love" is not the default tab, so coming back to it later proves that the choice was
    // remembered and not reset to the first tab.
    tab("Love").setIsOn(true);
    EXPECT_TRUE(find("Love_ContentScroll").activeSelf());
    EXPECT_FALSE(find("New_ContentScroll").activeSelf());

    search(home, "ab");
    EXPECT_FALSE(find("catScrollParent").activeSelf());
    search(home, "");
    EXPECT_TRUE(home.filter_homeContent_videoName().empty());
    EXPECT_TRUE(find("searchIcon").activeSelf());
    EXPECT_TRUE(find("catScrollParent").activeSelf());
    EXPECT_FALSE(find("searchCatScrollParent").activeSelf());
    EXPECT_FALSE(home.GridWithNameElements2->activeSelf());
    EXPECT_FALSE(find("noResult").activeSelf());
    // The search hides the parent of the lists, and afterwards the chosen list is still the active
    // one beneath it.
    EXPECT_TRUE(find("Love_ContentScroll").activeSelf());
    EXPECT_FALSE(find("New_ContentScroll").activeSelf());

    search(home, "ab");
    // No frame runs between this switch and the checks, so clearing the text, ending the search
    // and swapping the lists must all happen inside the toggle's change callback.
    tab("New").setIsOn(true);
    EXPECT_EQ(home.searchExistingVideoNameInput->text(), "");
    EXPECT_TRUE(find("catScrollParent").activeSelf());
    EXPECT_TRUE(find("New_ContentScroll").activeSelf());
    EXPECT_FALSE(find("Love_ContentScroll").activeSelf());
}

// cache() is not called, so there is no category file. build() still returns a usable handler,
// with no tabs and one message to the user.
TEST_F(HomeScreen, WithoutACachedCategoryFileNothingIsBuiltAndTheUserIsTold) {
    HomeContent_Cat_Button_Handler& home = build();
    EXPECT_TRUE(home.homeContentScrollingObject.empty());
    EXPECT_EQ(find("toggleGroup").childCount(), 0);
    EXPECT_FALSE(find("loadingScreen").activeSelf());
    // Casting to a reference throws std::bad_cast if another kind of service is installed, so the
    // test cannot pass on the wrong one.
    auto& toasts =
        dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast());
    EXPECT_EQ(toasts.history(),
              std::vector<std::string>{"Something Went Wrong. Please Try Again..."});
}

TEST_F(HomeScreen, ShareOpensTheShareSheetAndRateAsksTheStoreForAReview) {
    cache({"New"}, {{"Alpha", "New"}});
    HomeContent_Cat_Button_Handler& home = build();
    home.shareApp();
    home.rateUs();

    const auto& shares =
        dynamic_cast<eng::platform::RecordingShareService&>(eng::platform::Services::shareSheet())
            .history();
    // An ASSERT, because shares[0] is read next.
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].text, "Get free Zorvik App: " + zorvik::Const::storeLink);
    EXPECT_EQ(shares[0].subject, "Share");
    EXPECT_FALSE(shares[0].file);
    EXPECT_EQ(dynamic_cast<eng::platform::RecordingStoreReviewService&>(
                  eng::platform::Services::storeReview())
                  .history(),
              std::vector<std::string>{zorvik::Const::storeLink});
    EXPECT_TRUE(
        dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history()
            .empty());
}

// filterTemplates is static and works on plain lists, so this test needs neither scene nor cache.
// "été" matches through the lower-case form of the name and "ÉTÉ D'AMOUR" through the upper-case
// one.
TEST(HomeSearch, NamesInAnyScriptMatchThroughTheirUnicodeLowerAndUpperCase) {
    // Catalogue values are ASCII after the cipher today; names from elsewhere need not be.
    zorvik::HomeContent_ScrollData all;
    // The names are what the filter is tested on; the other values just fill the entry.
    for (const char* name : {"Été d'amour", "ДРУГ", "Straße", "Abba"}) {
        all.append({std::string("thumbs/") + name, name, "a.zip", "theme", "1"});
    }
    struct Case {
        const char* query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"été", {"Été d'amour"}},
        {"ÉTÉ D'AMOUR", {"Été d'amour"}},
        {"e\u0301te\u0301", {"Été d'amour"}},  // typed with combining accents
        {"друг", {"ДРУГ"}},
        {"Друг", {}},  // a mixed-case query matches only as written, in any script
        {"straße", {"Straße"}},
        {"Ab", {"Abba"}},
        {"\xff\xfe", {}},  // not UTF-8: compared as it stands, matching nothing here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // A new result for each query keeps matches of the previous one out of the comparison.
        zorvik::HomeContent_ScrollData result;
        HomeContent_Cat_Button_Handler::filterTemplates(all, c.query, result);
        EXPECT_EQ(result.homeContent_videoName, c.names);
    }
}

}  // namespace
