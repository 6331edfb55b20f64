#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/HomeCatalogue.h"
#include "app/catalogue/HomeContent_ScrollData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEvent.h"

namespace eng::ui {
class InputField;
class ToggleGroup;
}  // namespace eng::ui

namespace zorvik {

class FeaturedTemplates;
class Home_cat_button;
class MultipleCellTypesDemo;

// The home screen: a tab per catalogue category, the template list of the chosen tab, and a
// search field whose text replaces the lists by the templates whose names match it.
class HomeContent_Cat_Button_Handler : public eng::Component {
  public:
    static inline eng::Ref<HomeContent_Cat_Button_Handler> _instance;

    static constexpr const char* kSearchListName = "SearchCategory_ContentScroll";
    static constexpr const char* kListNameSuffix = "_ContentScroll";

    // ---- set by the scene ---------------------------------------------------------------------
    eng::Ref<eng::Object> loadingScreen;
    eng::Ref<eng::ui::ToggleGroup> toggleGroup;
    eng::Ref<eng::Object> catButton;
    eng::Ref<eng::Object> catScrollParent;
    eng::Ref<eng::Object> catScrollContent;  // template of a category list
    eng::Ref<eng::Object> searchCatScrollParent;
    eng::Ref<eng::Object> searchCateHomeContent;  // the template, then the created search list
    eng::Ref<eng::ui::InputField> searchExistingVideoNameInput;
    eng::Ref<eng::Object> searchIcon;
    // Optional: the line shown in the search list's place when nothing matches.
    eng::Ref<eng::Object> noSearchResult;
    // Optional: the banner row of the first tab's newest templates.
    eng::Ref<FeaturedTemplates> featured;
    // Optional: the control that empties the search field, shown while it holds text.
    eng::Ref<eng::Object> clearSearchButton;
    // Optional: shown for a moment when the field's length limit stops typing.
    eng::Ref<eng::Object> searchLimitHint;
    // Optional: a small notice that the lists come from the cache because the server could not
    // be reached; a tap on it retries.
    eng::Ref<eng::Object> offlineNotice;
    // Optional: shown in the lists' place when there are no templates to list; its "Message"
    // child says why, and a retry control starts again.
    eng::Ref<eng::Object> catalogueProblem;

    // ---- made by the build --------------------------------------------------------------------
    std::vector<eng::Ref<Home_cat_button>> homeContentScrollingObject;
    // Every template in catalogue order: the search base.
    HomeContent_ScrollData homeContent;
    eng::Ref<eng::Object> GridWithNameElements2;
    eng::Ref<MultipleCellTypesDemo> searchMulDemo;

    // The search result. After the build these are the search list's own lists.
    std::vector<std::string>& filter_homeContent_imgThumbnaiPath() {
        return filter_->homeContent_imgThumbnaiPath;
    }
    std::vector<std::string>& filter_homeContent_videoName() {
        return filter_->homeContent_videoName;
    }
    std::vector<std::string>& filter_homeContent_ThemeBundle() {
        return filter_->homeContent_ThemeBundle;
    }
    std::vector<std::string>& filter_homeContent_ThemeBundle_CRC() {
        return filter_->homeContent_ThemeBundle_CRC;
    }
    std::vector<std::string>& filter_homeContent_videodataZip() {
        return filter_->homeContent_videodataZip;
    }
    const HomeContent_ScrollData& searchResult() const { return *filter_; }

    static constexpr float kLimitHintSeconds = 2.5f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Builds the tabs and lists from the cached catalogue and fills them.
    void setButtons();
    // Runs the search on the field's current text.
    void searchVideoSong();
    // true: the category lists are shown and the search list hidden; false the reverse.
    void onInputFieldSelectForSearch(bool isSelect);
    void resetInputSearch();
    void shareApp();
    void rateUs();

    // The search on its own: templates of all whose names contain text (as written, in lower
    // case or in upper case), one per name once square brackets are removed.
    static void filterTemplates(const HomeContent_ScrollData& all, const std::string& text,
                                HomeContent_ScrollData& result);

    // The no-internet dialog's Retry reloads the scene; the home screen built then opens on the
    // tab chosen now instead of "New".
    static void keepSelectedTabAcrossReload();
    // Starts the app again from its start-up, on the tab the user is on: the catalogue is
    // fetched anew.
    void retryCatalogue();

    static void registerType();

  private:
    // No category file to build from: the reason, as far as it is known, for the user.
    void tellCatalogueMissing(HomeCatalogue::Status status);
    // Why the server gave no (readable) catalogue, for the user; empty when it did.
    static std::string refreshFailure();
    void showCatalogueProblem(const std::string& message);
    // The server could not be asked for the catalogue: what is shown comes from the cache.
    static bool serverNotReached();
    void createSearchList();
    void createCategory(const HomeCategory& category);
    void selectInitialTab();
    void fillLists(const HomeCatalogue::Result& catalogue);
    Home_cat_button* selectedTab() const;
    bool selectTabNamed(const std::string& name);
    // While results of every category show, no tab is marked; the one that was comes back when
    // the search ends, unless a tap chose another.
    void unmarkTabsForSearch();
    void remarkTabAfterSearch();
    void showLimitHint(int limit);

    std::shared_ptr<HomeContent_ScrollData> filter_ = std::make_shared<HomeContent_ScrollData>();
    eng::ui::UIEvent<std::string>::Token searchToken_ = 0;
    eng::ui::UIEvent<int>::Token limitToken_ = 0;
    eng::Ref<Home_cat_button> tabBeforeSearch_;
    float limitHintLeft_ = 0.0f;
    static inline std::string tabAfterReload_;
    std::vector<std::shared_ptr<HomeContent_ScrollData>> categoryLists_;
};

}  // namespace zorvik
