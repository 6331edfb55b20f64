// The home screen of the real main scene, started offline from a cached catalogue: what a user
// sees of tile names, the search field and its results, the tabs, the banner row, the header
// buttons, and the way back from the no-internet dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/catalogue/FeaturedTemplates.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/catalogue/MultipleCellTypesDemo.h"
#include "app/catalogue/ScrollContent.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "engine/host/ObjectPath.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RecycledListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::FetchServerData;
using zorvik::HomeContent_Cat_Button_Handler;
using zorvik::testing::CatalogueFixture;

constexpr const char* kLongName = "A Remarkably Long Template Name For One Tile";

class HomeInMainScene : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::ui::Input::reset();
        seed({{"Abba", "Love"},
              {"ABBA", "Party"},
              {"Golden Hour", "Love"},
              {"Disco Nights", "Party"},
              {kLongName, "Love"},
              {"Sunny", "Chill"}});
    }
    void TearDown() override { eng::ui::Input::reset(); }

    std::string root() const { return env_.dataDir() + "/app_cacheFile"; }

    void seed(const std::vector<std::pair<std::string, std::string>>& templates) const {
        const nlohmann::json categories = {{"HOME_CATEGORY",
                                            {{{"name", "New"}, {"image", "new.png"}},
                                             {{"name", "Love"}, {"image", "love.png"}},
                                             {{"name", "Party"}, {"image", "party.png"}},
                                             {{"name", "Chill"}, {"image", "chill.png"}}}}};
        write(root() + "/00TestData/homecategory.json", categories.dump());
        nlohmann::json records = nlohmann::json::array();
        for (const auto& [name, category] : templates) {
            records.push_back(CatalogueFixture::record(name, category));
        }
        const nlohmann::json contents = {{"HOME_CONTENT", records}};
        write(root() + "/00HomeData/homecontents.json",
              zorvik::CryptoHelper::EncryptString(
                  contents.dump(),
                  zorvik::CryptoHelper::deriveKey(zorvik::Const::homeContent_json_DecriptPass),
                  zorvik::CryptoHelper::zeroVector()));
    }
    static void write(const std::string& file, const std::string& bytes) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    static std::string closedUrl() {
        return "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) +
               "/";
    }
    // Offline: the home screen comes from the cache and nothing is fetched.
    void start() {
        driver_ = &env_.start(closedUrl(), closedUrl());
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(3);
    }

    eng::Object& object(const std::string& path) const {
        eng::Object* o = eng::host::ObjectPath::parse(path).resolve(driver_->scene());
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Every row of a list is called "CellViewRow": look through all of them.
    eng::Object& tileNamed(const std::string& category, const std::string& name) const {
        eng::Object& rows = object("//" + category + "_ContentScroll/Content");
        for (int i = 0; i < rows.childCount(); ++i) {
            if (eng::Object* tile = rows.child(i).find(name)) {
                return *tile;
            }
        }
        ADD_FAILURE() << "no tile " << name << " in " << category;
        return rows;
    }
    static HomeContent_Cat_Button_Handler& home() {
        return *HomeContent_Cat_Button_Handler::_instance;
    }
    eng::ui::Toggle& tab(const std::string& name) const {
        return *object("//toggleGroup/" + name).getComponent<eng::ui::Toggle>();
    }
    std::vector<std::string> tabsOn() const {
        std::vector<std::string> on;
        for (const auto& button : home().homeContentScrollingObject) {
            if (button->theToggle->isOn()) {
                on.push_back(button->gameObject().name());
            }
        }
        return on;
    }
    eng::Object& listOf(const std::string& category) const {
        for (const auto& button : home().homeContentScrollingObject) {
            if (button->gameObject().name() == category) {
                return *button->cat_ScrollerObject;
            }
        }
        ADD_FAILURE() << "no tab " << category;
        return driver_->scene().root();
    }
    bool listShown(const std::string& category) const {
        return listOf(category).activeInHierarchy();
    }
    eng::ui::InputField& searchField() const { return *home().searchExistingVideoNameInput; }
    // Types as the keyboard does: into the focused field, one frame.
    void type(const std::string& text) {
        searchField().activateInputField();
        eng::ui::Input::beginFrame();
        eng::ui::Input::text(text);
        driver_->frame();
        eng::ui::Input::beginFrame();
        driver_->frame();
    }
    void search(const std::string& text) {
        searchField().setText(text);
        driver_->frames(2);
    }

    zorvik::testing::AppTestEnvironment env_{"home-main-scene"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(HomeInMainScene, TileNamesKeepToOneLineEndingInAnEllipsisClearOfTheActionButton) {
    start();
    tab("Love").setIsOn(true);
    driver_->frames(2);
    auto& list = *object("//Love_ContentScroll").getComponent<zorvik::MultipleCellTypesDemo>();
    EXPECT_FLOAT_EQ(list.cellSize(*list.scroller, 0), 373.0f) << "rows keep their height";

    struct Case {
        std::string name;
        bool cut;
    };
    for (const Case& c : {Case{kLongName, true}, Case{"Abba", false}}) {
        SCOPED_TRACE(c.name);
        eng::Object& tile = tileNamed("Love", c.name);
        auto& name = *tile.find("Name")->getComponent<eng::ui::Text>();
        EXPECT_EQ(name.text, c.name);
        const eng::render::TextLayout& layout = name.layout();
        EXPECT_EQ(pango_layout_get_line_count(layout.pangoLayout()), 1);
        EXPECT_EQ(layout.isEllipsized(), c.cut);
        EXPECT_LE(layout.size().x, name.rectTransform().rect().width() + 0.5f);
        // The name's box ends left of the action button, with room between them.
        const auto nameCorners = name.rectTransform().worldCorners();
        const auto buttonCorners = tile.find("ActionButton")->rectTransform().worldCorners();
        const auto rightOf = [](const auto& corners) {
            return std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        };
        const auto leftOf = [](const auto& corners) {
            return std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        };
        EXPECT_LT(rightOf(nameCorners), leftOf(buttonCorners));
    }
}

TEST_F(HomeInMainScene, TheSearchFieldScrollsOneLineSidewaysAndSaysWhenItIsFull) {
    start();
    eng::Object& clear = object("//SearchBar/clearSearchButton");
    eng::Object& hint = object("//SearchBar/searchLimitHint");
    EXPECT_FALSE(clear.activeSelf());
    EXPECT_FALSE(hint.activeSelf());

    const int limit = searchField().characterLimit();
    ASSERT_GT(limit, 0);
    type("sunny days by the sea with all my friends and more");
    EXPECT_EQ(eng::ui::InputField::characterCount(searchField().text()), limit);
    EXPECT_TRUE(hint.activeSelf()) << "typing was stopped: the field says why";
    EXPECT_EQ(hint.getComponentInChildren<eng::ui::Text>()->text,
              "Up to " + std::to_string(limit) + " characters");
    EXPECT_TRUE(object("//searchIcon").activeSelf()) << "the magnifier stays";
    EXPECT_TRUE(clear.activeSelf());

    eng::ui::Text& text = *searchField().textComponent;
    EXPECT_EQ(pango_layout_get_line_count(text.layout().pangoLayout()), 1) << "one line";
    EXPECT_GT(text.horizontalScroll, 0.0f) << "the start has scrolled out on the left";
    const eng::Rect visible = text.rectTransform().rect();
    const eng::Rect caret = text.caretRect(searchField().caretPosition());
    EXPECT_GE(caret.min.x, visible.min.x);
    EXPECT_LE(caret.max.x, visible.max.x) << "the caret stays in view";

    driver_->frames(static_cast<int>(HomeContent_Cat_Button_Handler::kLimitHintSeconds * 30) + 2);
    EXPECT_FALSE(hint.activeSelf()) << "the hint goes away by itself";

    clear.getComponent<eng::ui::Button>()->onClick.invoke();
    driver_->frames(1);
    EXPECT_EQ(searchField().text(), "");
    EXPECT_FALSE(clear.activeSelf());
    EXPECT_FLOAT_EQ(text.horizontalScroll, 0.0f);
    EXPECT_TRUE(listShown("New"));
}

TEST_F(HomeInMainScene, NoTabIsMarkedWhileResultsOfAllCategoriesShow) {
    start();
    tab("Love").setIsOn(true);
    driver_->frames(1);
    ASSERT_EQ(tabsOn(), std::vector<std::string>{"Love"});

    search("a");
    EXPECT_TRUE(tabsOn().empty());
    EXPECT_FALSE(object("//mainScreen/catScrollParent").activeSelf());
    search("");
    EXPECT_EQ(tabsOn(), std::vector<std::string>{"Love"}) << "clearing brings the tab back";
    EXPECT_TRUE(listShown("Love"));
    EXPECT_FALSE(listShown("New"));

    // A tap on another tab ends the search on that tab's list.
    search("a");
    tab("Party").setIsOn(true);
    driver_->frames(1);
    EXPECT_EQ(searchField().text(), "");
    EXPECT_EQ(tabsOn(), std::vector<std::string>{"Party"});
    EXPECT_TRUE(listShown("Party"));
    EXPECT_FALSE(listOf("Love").activeSelf());

    // And a tap on the tab that was marked before does the same.
    search("a");
    tab("Party").setIsOn(true);
    driver_->frames(1);
    EXPECT_EQ(searchField().text(), "");
    EXPECT_EQ(tabsOn(), std::vector<std::string>{"Party"});
    EXPECT_TRUE(listShown("Party"));
}

TEST_F(HomeInMainScene, RetryOnTheNoInternetDialogReturnsToTheTabTheUserWasOn) {
    struct Case {
        const char* title;
        const char* searchText;
    };
    start();
    for (const Case c : {Case{"on the tab", ""}, Case{"during a search", "ab"}}) {
        SCOPED_TRACE(c.title);
        tab("Chill").setIsOn(true);
        driver_->frames(1);
        search(c.searchText);
        FetchServerData::_instance->openPopup();
        const auto* dialog = eng::platform::Services::dialog().current();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title, "No Internet Connection");
        EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Close", "Retry"}));

        ASSERT_TRUE(eng::platform::Services::dialog().press("Retry"));
        driver_->frame();  // the scene reloads
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(3);
        EXPECT_EQ(tabsOn(), std::vector<std::string>{"Chill"});
        EXPECT_TRUE(listShown("Chill"));
        EXPECT_FALSE(listShown("New"));
        EXPECT_EQ(searchField().text(), "");

        // A start that is not a Retry opens on "New" as always.
        tab("Love").setIsOn(true);
        driver_->frames(1);
        env_.start(closedUrl(), closedUrl());
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(3);
        EXPECT_EQ(tabsOn(), std::vector<std::string>{"New"});
    }
}

// The server does not answer, but the cache has a catalogue: it shows at once, with a small
// notice instead of a dialog, and a tap on the notice tries the server again.
TEST_F(HomeInMainScene, ACachedCatalogueShowsAtOnceWithAnOfflineNoticeThatRetries) {
    start();
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr);
    EXPECT_TRUE(listShown("New"));
    eng::Object& notice = object("//offlineNotice");
    EXPECT_TRUE(notice.activeInHierarchy());
    EXPECT_NE(notice.findDeep("Label")->getComponent<eng::ui::Text>()->text.find("Offline"),
              std::string::npos);
    const eng::Object* problem = object("//mainScreen").findDeep("catalogueProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->activeInHierarchy());

    eng::Ref<FetchServerData> first = FetchServerData::_instance;
    notice.getComponent<eng::ui::Button>()->onClick.invoke();
    driver_->frame();
    EXPECT_FALSE(first) << "the tap starts the app again";
    ASSERT_TRUE(env_.runStartup());
    driver_->frames(3);
    EXPECT_TRUE(object("//offlineNotice").activeInHierarchy()) << "still offline";
}

TEST_F(HomeInMainScene, TheBannerRowComesToRestOnABannerAndItsDotMarksIt) {
    start();
    eng::Object& row = object("//featuredTemplates");
    auto& featured = *row.getComponent<zorvik::FeaturedTemplates>();
    auto& scroll = *row.getComponent<eng::ui::ScrollRect>();
    eng::Object& content = *scroll.content;
    auto& layout = *content.getComponent<zorvik::ScrollContent>();
    const float pitch = layout.ChildWidth() + layout.ItemSpacing();
    eng::Object& dots = object("//featuredPageDots");
    ASSERT_TRUE(dots.activeInHierarchy());
    ASSERT_EQ(featured.currentPage(), 0);

    // Where banner k rests: its left edge on the row's margin, as the first one starts.
    const auto restsOn = [&](int page) {
        const eng::Object& banner = featured.items[static_cast<std::size_t>(page)]->gameObject();
        const float restingX = -layout.Width() * 0.5f + layout.ChildWidth() * 0.5f;
        return std::abs(content.rectTransform().localPosition().x +
                        banner.rectTransform().localPosition().x - restingX) < 0.51f;
    };
    struct Case {
        const char* title;
        float releasedAt;  // content moved by this much when the finger lets go
        int page;
    };
    const Case cases[] = {
        {"less than half a banner springs back", -0.4f, 0},
        {"more than half a banner goes on to the next", -0.6f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        eng::Vector3 p = content.rectTransform().localPosition();
        p.x = c.releasedAt * pitch;
        content.rectTransform().setLocalPosition(p);
        scroll.stopMovement();
        driver_->frame();
        EXPECT_TRUE(featured.isSnapping());
        driver_->frames(60);
        EXPECT_FALSE(featured.isSnapping());
        EXPECT_TRUE(restsOn(c.page));
        EXPECT_EQ(featured.currentPage(), c.page);
        for (int i = 0; i < dots.childCount(); ++i) {
            const eng::Object& dot = dots.child(i);
            EXPECT_EQ(dot.rectTransform().sizeDelta().x > featured.dotSize, i == c.page) << i;
        }
        content.rectTransform().setLocalPosition({0.0f, p.y, p.z});
        driver_->frames(2);
    }
}

TEST_F(HomeInMainScene, TheHeaderButtonsShowWhenTheyArePressed) {
    start();
    for (const char* name : {"MenuButton", "shareButton", "rateButton"}) {
        SCOPED_TRACE(name);
        eng::Object& button = object(std::string("//Header/") + name);
        auto& selectable = *button.getComponent<eng::ui::Button>();
        const eng::Color normal = selectable.targetGraphic->drawColor();
        eng::ui::PointerEventData finger;
        selectable.OnPointerEnter(finger);
        selectable.OnPointerDown(finger);
        driver_->frames(10);  // past the fade
        const eng::Color pressed = selectable.targetGraphic->drawColor();
        // The round backdrop goes from a faint veil to a clearly lighter disc.
        EXPECT_GE(pressed.a - normal.a, 0.2f);
        selectable.OnPointerUp(finger);
        selectable.OnPointerExit(finger);
        driver_->frames(10);
        EXPECT_NEAR(selectable.targetGraphic->drawColor().a, normal.a, 0.01f);
    }
}

}  // namespace
