#include "app/catalogue/HomeContent_Cat_Button_Handler.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/catalogue/FeaturedTemplates.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/catalogue/MultipleCellTypesDemo.h"
#include "app/catalogue/SearchListBuilder.h"
#include "app/catalogue/TitleSearch.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace zorvik {
namespace {

constexpr const char* kSomethingWentWrong = "Something Went Wrong. Please Try Again...";
constexpr const char* kCatalogueUnreadable =
    "The catalogue from the server could not be read. Please try again later.";
constexpr const char* kStorageNotWritable =
    "Storage is not writable, so the catalogue cannot be saved.";

}  // namespace

void HomeContent_Cat_Button_Handler::Awake() {
    if (!_instance) {
        _instance = this;
    }
    eng::setActive(loadingScreen, true);
    eng::setActive(clearSearchButton, false);
    eng::setActive(searchLimitHint, false);
    if (searchExistingVideoNameInput) {
        searchToken_ = searchExistingVideoNameInput->onValueChanged.addListener(
            [this](const std::string&) { searchVideoSong(); });
        limitToken_ = searchExistingVideoNameInput->onCharacterLimitReached.addListener(
            [this](int limit) { showLimitHint(limit); });
    }
}

void HomeContent_Cat_Button_Handler::Update() {
    if (limitHintLeft_ <= 0.0f) {
        return;
    }
    limitHintLeft_ -= eng::Time::unscaledDeltaTime();
    if (limitHintLeft_ <= 0.0f) {
        eng::setActive(searchLimitHint, false);
    }
}

void HomeContent_Cat_Button_Handler::OnDestroy() {
    if (searchExistingVideoNameInput) {
        searchExistingVideoNameInput->onValueChanged.removeListener(searchToken_);
        searchExistingVideoNameInput->onCharacterLimitReached.removeListener(limitToken_);
    }
}

void HomeContent_Cat_Button_Handler::keepSelectedTabAcrossReload() {
    const HomeContent_Cat_Button_Handler* home = _instance.get();
    // During a search no tab is marked: the one the user was on is the one that comes back.
    const Home_cat_button* tab = home == nullptr          ? nullptr
                                 : home->tabBeforeSearch_ ? home->tabBeforeSearch_.get()
                                                          : home->selectedTab();
    tabAfterReload_ = tab != nullptr ? tab->gameObject().name() : std::string();
}

void HomeContent_Cat_Button_Handler::showLimitHint(int limit) {
    if (!searchLimitHint) {
        return;
    }
    if (auto* label = searchLimitHint->getComponentInChildren<eng::ui::Text>(true)) {
        label->setText("Up to " + std::to_string(limit) + " characters");
    }
    eng::setActive(searchLimitHint, true);
    limitHintLeft_ = kLimitHintSeconds;
}

void HomeContent_Cat_Button_Handler::setButtons() {
    eng::setActive(loadingScreen, false);
    eng::setActive(catalogueProblem, false);
    eng::setActive(offlineNotice, false);
    const HomeCatalogue::Result catalogue = HomeCatalogue::read(Const::appDataStorePath);
    if (catalogue.status == HomeCatalogue::Status::MissingCategoryFile ||
        catalogue.status == HomeCatalogue::Status::UnreadableCategoryFile) {
        tellCatalogueMissing(catalogue.status);
        return;
    }
    if (catalogue.status == HomeCatalogue::Status::NoContents) {
        // Tabs without a single template: say why rather than show empty lists.
        const std::string failure = refreshFailure();
        eng::Log::error("home screen without templates: the cached template list is " +
                        std::string(catalogue.error.empty() ? "empty" : catalogue.error));
        showCatalogueProblem(failure.empty() ? kCatalogueUnreadable : failure);
    } else if (serverNotReached()) {
        eng::setActive(offlineNotice, true);
    }
    createSearchList();
    for (const HomeCategory& category : catalogue.categories) {
        createCategory(category);
    }
    selectInitialTab();
    // A record that did not decrypt ends the lists there (the reader logged it).
    fillLists(catalogue);
    if (featured && !catalogue.categories.empty()) {
        featured->show(catalogue.categories.front().templates);
    }
}

void HomeContent_Cat_Button_Handler::tellCatalogueMissing(HomeCatalogue::Status status) {
    // Only a catalogue that never arrived is a matter of the connection; a file that is there but
    // cannot be read, or storage that cannot keep it, is said as such (the log has the details).
    // Each is said once, in the lists' place, with a way to try again.
    if (status == HomeCatalogue::Status::UnreadableCategoryFile) {
        eng::Log::error("home screen not built: the cached category file cannot be read");
        showCatalogueProblem(kCatalogueUnreadable);
        return;
    }
    const std::string failure = refreshFailure();
    eng::Log::error("home screen not built: no category file (" +
                    (failure.empty() ? std::string("none arrived") : failure) + ")");
    showCatalogueProblem(failure.empty() ? kSomethingWentWrong : failure);
    if (serverNotReached()) {
        FetchServerData::_instance->openConnectionPopup(FetchServerData::isInternetAvailable);
    }
}

std::string HomeContent_Cat_Button_Handler::refreshFailure() {
    const FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr) {
        return {};
    }
    using Problem = FetchServerData::RefreshProblem;
    switch (controller->refreshProblem()) {
        case Problem::StorageNotWritable:
            return kStorageNotWritable;
        case Problem::UnreadableServerFile:
            return kCatalogueUnreadable;
        case Problem::ServerUnreachable:
            return FetchServerData::kServerUnreachableText;
        case Problem::None:
            break;
    }
    if (FetchServerData::isInternetAvailable) {
        return {};
    }
    return FetchServerData::connectionProblem(false) ==
                   FetchServerData::ConnectionProblem::NoNetwork
               ? FetchServerData::kNoInternetMessage
               : FetchServerData::kServerUnreachableText;
}

bool HomeContent_Cat_Button_Handler::serverNotReached() {
    const FetchServerData* controller = FetchServerData::_instance.get();
    return controller != nullptr &&
           (!FetchServerData::isInternetAvailable ||
            controller->refreshProblem() == FetchServerData::RefreshProblem::ServerUnreachable);
}

void HomeContent_Cat_Button_Handler::showCatalogueProblem(const std::string& message) {
    if (!catalogueProblem) {
        // A scene without the notice still tells the user.
        eng::platform::Services::toast().show(message);
        return;
    }
    if (eng::Object* label = catalogueProblem->findDeep("Message")) {
        if (auto* text = label->getComponent<eng::ui::Text>()) {
            text->setText(message);
        }
    }
    eng::setActive(catalogueProblem, true);
}

void HomeContent_Cat_Button_Handler::retryCatalogue() {
    keepSelectedTabAcrossReload();
    eng::SceneManager::reloadActiveScene();
}

void HomeContent_Cat_Button_Handler::createSearchList() {
    if (!SearchListBuilder::build(searchCateHomeContent, searchCatScrollParent, kSearchListName,
                                  GridWithNameElements2, searchMulDemo,
                                  "home screen on " + gameObject().path())) {
        return;
    }
    // From here on the search result is the search list's own data: filling one fills the other.
    filter_ = searchMulDemo->scrollData();
    eng::setActive(GridWithNameElements2, false);
}

void HomeContent_Cat_Button_Handler::createCategory(const HomeCategory& category) {
    if (!catButton || !catScrollContent) {
        eng::Log::error("home screen on " + gameObject().path() +
                        " has no category tab or list template");
        return;
    }
    eng::Object* tabParent = toggleGroup ? &toggleGroup->gameObject() : nullptr;
    eng::Object& tab = eng::instantiate(*catButton, tabParent);
    tab.setName(category.name);
    if (eng::Object* label = tab.findDeep("Label")) {
        if (auto* text = label->getComponent<eng::ui::Text>()) {
            text->setText(category.name);
        }
    }
    eng::Object& list = eng::instantiate(*catScrollContent, catScrollParent.get());
    list.setName(category.name + kListNameSuffix);
    const bool selected = category.name == HomeCatalogue::kNewCategory;
    list.setActive(selected);
    tab.setActive(true);

    auto* button = tab.getComponent<Home_cat_button>();
    auto* demo = list.getComponentInChildren<MultipleCellTypesDemo>(true);
    categoryLists_.push_back(demo != nullptr ? demo->scrollData() : nullptr);
    if (button == nullptr) {
        eng::Log::error("category tab " + tab.path() + " has no Home_cat_button");
        return;
    }
    button->catImg_path = Const::home_cat_icon_apiLink + category.image;
    button->cat_ScrollerObject = &list;
    if (button->theToggle) {
        button->theToggle->setIsOnWithoutNotify(selected);
        button->theToggle->setGroup(toggleGroup.get());
    }
    homeContentScrollingObject.emplace_back(button);
}

Home_cat_button* HomeContent_Cat_Button_Handler::selectedTab() const {
    for (const auto& tab : homeContentScrollingObject) {
        if (tab && tab->theToggle && tab->theToggle->isOn()) {
            return tab.get();
        }
    }
    return nullptr;
}

bool HomeContent_Cat_Button_Handler::selectTabNamed(const std::string& name) {
    Home_cat_button* wanted = nullptr;
    for (const auto& tab : homeContentScrollingObject) {
        if (tab && tab->theToggle && tab->gameObject().name() == name) {
            wanted = tab.get();
        }
    }
    if (wanted == nullptr) {
        return false;
    }
    wanted->theToggle->setIsOnWithoutNotify(true);  // the group turns the others off
    for (const auto& tab : homeContentScrollingObject) {
        if (tab && tab->theToggle) {
            eng::setActive(tab->cat_ScrollerObject, tab->theToggle->isOn());
        }
    }
    return true;
}

void HomeContent_Cat_Button_Handler::selectInitialTab() {
    // Back from the no-internet dialog's Retry, the user's tab comes back.
    const std::string afterReload = std::exchange(tabAfterReload_, std::string());
    if (!afterReload.empty() && selectTabNamed(afterReload)) {
        return;
    }
    // Without a "New" category the first tab starts selected, so a list is always shown.
    for (const auto& tab : homeContentScrollingObject) {
        if (tab && tab->theToggle && tab->theToggle->isOn()) {
            return;
        }
    }
    for (const auto& tab : homeContentScrollingObject) {
        if (tab && tab->theToggle) {
            tab->theToggle->setIsOn(true);
            tab->onChangeToggleValue();
            return;
        }
    }
}

void HomeContent_Cat_Button_Handler::fillLists(const HomeCatalogue::Result& catalogue) {
    homeContent = catalogue.allTemplates;
    const std::size_t count = std::min(categoryLists_.size(), catalogue.categories.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (categoryLists_[i]) {
            *categoryLists_[i] = catalogue.categories[i].templates;
        }
    }
}

void HomeContent_Cat_Button_Handler::searchVideoSong() {
    const std::string text =
        searchExistingVideoNameInput ? searchExistingVideoNameInput->text() : std::string();
    filter_->clear();
    eng::setActive(clearSearchButton, !text.empty());
    if (text.empty()) {
        eng::setActive(searchIcon, true);
        onInputFieldSelectForSearch(true);
        eng::setActive(GridWithNameElements2, false);
        eng::setActive(noSearchResult, false);
        remarkTabAfterSearch();
        return;
    }
    // The magnifier stays beside the text: it marks the field as a search while one runs too.
    eng::setActive(searchIcon, true);
    onInputFieldSelectForSearch(false);
    unmarkTabsForSearch();
    filterTemplates(homeContent, text, *filter_);
    if (searchMulDemo) {
        // Two results per row, rounded up.
        searchMulDemo->LoadData(static_cast<int>((filter_->size() + 1) / 2));
    }
    eng::setActive(GridWithNameElements2, true);
    eng::setActive(noSearchResult, filter_->empty());
}

void HomeContent_Cat_Button_Handler::filterTemplates(const HomeContent_ScrollData& all,
                                                     const std::string& text,
                                                     HomeContent_ScrollData& result) {
    const TitleSearch search(text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!search.matches(all.homeContent_videoName[i])) {
            continue;
        }
        HomeContentRecord record = all.at(i);
        record.name = TitleSearch::withoutBrackets(record.name);
        const auto& names = result.homeContent_videoName;
        if (std::find(names.begin(), names.end(), record.name) != names.end()) {
            continue;
        }
        result.append(record);
    }
}

void HomeContent_Cat_Button_Handler::unmarkTabsForSearch() {
    Home_cat_button* selected = selectedTab();
    if (selected == nullptr || !toggleGroup) {
        return;  // none marked, or marked off already for this search
    }
    tabBeforeSearch_ = selected;
    // Without callbacks: the tab's list stays as it is under the hidden category lists.
    toggleGroup->setAllTogglesOff(false);
}

void HomeContent_Cat_Button_Handler::remarkTabAfterSearch() {
    Home_cat_button* before = std::exchange(tabBeforeSearch_, nullptr).get();
    if (before == nullptr || !before->theToggle) {
        return;
    }
    if (selectedTab() == nullptr) {
        before->theToggle->setIsOnWithoutNotify(true);
    } else if (!before->theToggle->isOn()) {
        // A tap on another tab ended the search: that tab shows its list, this one hides its.
        eng::setActive(before->cat_ScrollerObject, false);
    }
}

void HomeContent_Cat_Button_Handler::onInputFieldSelectForSearch(bool isSelect) {
    eng::setActive(catScrollParent, isSelect);
    eng::setActive(searchCatScrollParent, !isSelect);
}

void HomeContent_Cat_Button_Handler::resetInputSearch() {
    if (searchExistingVideoNameInput && !searchExistingVideoNameInput->text().empty()) {
        searchExistingVideoNameInput->setText("");
    }
}

void HomeContent_Cat_Button_Handler::shareApp() {
    eng::platform::Services::shareSheet().share({.text = Const::shareText(), .subject = "Share"});
}

void HomeContent_Cat_Button_Handler::rateUs() {
    eng::platform::Services::storeReview().requestReview(Const::storeLink);
}

void HomeContent_Cat_Button_Handler::registerType() {
    eng::Registry::instance()
        .add<HomeContent_Cat_Button_Handler>("HomeContent_Cat_Button_Handler")
        .field("loadingScreen", &HomeContent_Cat_Button_Handler::loadingScreen)
        .field("toggleGroup", &HomeContent_Cat_Button_Handler::toggleGroup)
        .field("catButton", &HomeContent_Cat_Button_Handler::catButton)
        .field("catScrollParent", &HomeContent_Cat_Button_Handler::catScrollParent)
        .field("catScrollContent", &HomeContent_Cat_Button_Handler::catScrollContent)
        .field("searchCatScrollParent", &HomeContent_Cat_Button_Handler::searchCatScrollParent)
        .field("searchCateHomeContent", &HomeContent_Cat_Button_Handler::searchCateHomeContent)
        .field("searchExistingVideoNameInput",
               &HomeContent_Cat_Button_Handler::searchExistingVideoNameInput)
        .field("searchIcon", &HomeContent_Cat_Button_Handler::searchIcon)
        .field("noSearchResult", &HomeContent_Cat_Button_Handler::noSearchResult)
        .field("featured", &HomeContent_Cat_Button_Handler::featured)
        .field("clearSearchButton", &HomeContent_Cat_Button_Handler::clearSearchButton)
        .field("searchLimitHint", &HomeContent_Cat_Button_Handler::searchLimitHint)
        .field("offlineNotice", &HomeContent_Cat_Button_Handler::offlineNotice)
        .field("catalogueProblem", &HomeContent_Cat_Button_Handler::catalogueProblem)
        .method("setButtons", &HomeContent_Cat_Button_Handler::setButtons)
        .method("searchVideoSong", &HomeContent_Cat_Button_Handler::searchVideoSong)
        .method("onInputFieldSelectForSearch",
                &HomeContent_Cat_Button_Handler::onInputFieldSelectForSearch)
        .method("resetInputSearch", &HomeContent_Cat_Button_Handler::resetInputSearch)
        .method("shareApp", &HomeContent_Cat_Button_Handler::shareApp)
        .method("rateUs", &HomeContent_Cat_Button_Handler::rateUs)
        .method("retryCatalogue", &HomeContent_Cat_Button_Handler::retryCatalogue);
}

}  // namespace zorvik
