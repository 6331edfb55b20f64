#include "app/audio/AudioManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/audio/Audio_cat_button.h"
#include "app/audio/MusicCatalogue.h"
#include "app/audio/MusicLibraryState.h"
#include "app/audio/SongStartStrip.h"
#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/MultipleCellTypesDemo.h"
#include "app/catalogue/SearchListBuilder.h"
#include "app/catalogue/TemplateDescription.h"
#include "app/catalogue/TitleSearch.h"
#include "app/catalogue/TransferWatch.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DownloadHandlerAudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Registry.h"
#include "engine/net/DownloadHandlerBuffer.h"
#include "engine/platform/GalleryPicker.h"
#include "engine/platform/Services.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace zorvik {
namespace {

bool writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

void AudioManager::Awake() {
    if (!_instance) {
        _instance = this;
    }
    if (searchExistingVideoNameInput) {
        searchToken_ = searchExistingVideoNameInput->onValueChanged.addListener(
            [this](const std::string&) { searchVideoSong(); });
    }
    eng::setActive(noSearchResult, false);
}

void AudioManager::Update() {
    // Closing the library by any way (its Back row, the Back key, leaving the editor) ends a
    // song preview with it.
    if (!previewArchive_.empty() && !(libraryPanel && libraryPanel->activeInHierarchy())) {
        stopPreview();
    }
}

void AudioManager::OnDestroy() {
    if (searchExistingVideoNameInput) {
        searchExistingVideoNameInput->onValueChanged.removeListener(searchToken_);
    }
}

void AudioManager::downLoadAudioJSON() {
    stopRoutine("refreshCatalogue");
    startRoutine("refreshCatalogue", refreshCatalogue());
}

eng::Routine AudioManager::refreshCatalogue() {
    bool reachable = false;
    co_await FetchServerData::probeConnection([&reachable](bool up) { reachable = up; });
    if (reachable) {
        bool ok = false;
        co_await fetchCatalogueFile(Const::audio_cat_icon_json, false, &ok);
        if (ok) {
            co_await fetchCatalogueFile(Const::audio_content_data_json, true, &ok);
        }
        // A failed refresh keeps the cached catalogue, and the library is built from it.
    }
    setData();
}

eng::Routine AudioManager::fetchCatalogueFile(std::string url, bool isContents, bool* ok) {
    *ok = false;
    const std::string name = CacheNaming::fileNameOf(url);
    if (name.empty()) {
        eng::Log::error("music catalogue address " + url + " names no file");
        co_return;
    }
    auto request = eng::net::WebRequest::Get(url);
    request->downloadHandler = std::make_unique<eng::net::DownloadHandlerBuffer>();
    request->SendWebRequest();
    co_await TransferWatch::await(request);
    if (request->result() != eng::net::WebRequest::Result::Success) {
        eng::Log::error("music catalogue " + url + " not refreshed: " + request->error());
        co_return;
    }
    const std::string body = request->text();
    if (!isContents && !MusicCatalogue::isCategoryText(body)) {
        eng::Log::error("music catalogue " + url + " not refreshed: not a category list");
        co_return;
    }
    const std::string cached = Const::appDataStorePath + "/00TestData/" + name;
    const std::string arriving = CacheNaming::downloadingPathOf(cached);
    if (!writeWhole(arriving, body)) {
        eng::Log::error("music catalogue " + url + " not refreshed: cannot write " + arriving);
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        co_return;
    }
    if (isContents && !MusicCatalogue::isContentsFile(arriving)) {
        eng::Log::error("music catalogue " + url + " not refreshed: its contents do not open");
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        co_return;
    }
    *ok = CacheNaming::moveIntoPlace(arriving, cached);
}

void AudioManager::setData() {
    if (built_) {
        return;  // a second build would add a second set of toggles and lists
    }
    const MusicCatalogue::Result catalogue = MusicCatalogue::read(Const::appDataStorePath);
    if (!catalogue.hasCategories) {
        eng::Log::warning("music library not built: no music catalogue on this device");
        showLibraryOrMessage();
        return;
    }
    built_ = true;
    createSearchList();
    for (const MusicCatalogue::Category& category : catalogue.categories) {
        createCategory(category.name, category.image);
    }
    for (const MusicCatalogue::Song& song : catalogue.songs) {
        homeContent_videoName.push_back(song.title);
        homeContent_videodataZip.push_back(song.archive);
        // The first category of that exact name takes it; a song of no category is found only
        // by search.
        for (std::size_t i = 0; i < homeContentScrollingObject.size(); ++i) {
            const auto& button = homeContentScrollingObject[i];
            if (button && button->gameObject().name() == song.category) {
                if (categoryLists_[i]) {
                    categoryLists_[i]->homeContent_videoName.push_back(song.title);
                    categoryLists_[i]->homeContent_videodataZip.push_back(song.archive);
                }
                break;
            }
        }
    }
    eng::Log::log("music library built: " + std::to_string(catalogue.categories.size()) +
                  " categories, " + std::to_string(catalogue.songs.size()) + " songs");
    showLibraryOrMessage();
}

void AudioManager::showLibraryOrMessage() {
    eng::setActive(noLibraryMessage, !built_);
}

void AudioManager::createSearchList() {
    if (!SearchListBuilder::build(searchCateHomeContent, searchCatScrollParent, kSearchListName,
                                  GridWithNameElements2, searchMulDemo,
                                  "music library on " + gameObject().path())) {
        return;
    }
    filter_ = searchMulDemo->scrollData();
    eng::setActive(GridWithNameElements2, false);
    eng::setActive(searchCatScrollParent, false);
}

void AudioManager::createCategory(const std::string& name, const std::string& image) {
    categoryLists_.push_back(nullptr);
    homeContentScrollingObject.emplace_back(nullptr);
    if (!catButton || !catScrollContent) {
        eng::Log::error("music library on " + gameObject().path() +
                        " has no category toggle or list template");
        return;
    }
    eng::Object& tab =
        eng::instantiate(*catButton, toggleGroup ? &toggleGroup->gameObject() : nullptr);
    tab.setName(name);
    if (eng::Object* label = tab.findDeep("Label")) {
        if (auto* text = label->getComponent<eng::ui::Text>()) {
            text->setText(name);
        }
    }
    eng::Object& list = eng::instantiate(*catScrollContent, catScrollParent.get());
    list.setName(name + kListNameSuffix);
    const bool selected = name == kFirstCategory;
    list.setActive(selected);
    tab.setActive(true);
    auto* demo = list.getComponentInChildren<MultipleCellTypesDemo>(true);
    categoryLists_.back() = demo != nullptr ? demo->scrollData() : nullptr;
    auto* button = tab.getComponent<Audio_cat_button>();
    if (button == nullptr) {
        eng::Log::error("music category toggle " + tab.path() + " has no Audio_cat_button");
        return;
    }
    button->catImg_path = Const::audio_cat_icon_path + image;
    button->cat_ScrollerObject = &list;
    if (button->theToggle) {
        button->theToggle->setIsOnWithoutNotify(selected);
        button->theToggle->setGroup(toggleGroup.get());
    }
    homeContentScrollingObject.back() = button;
}

void AudioManager::searchVideoSong() {
    const std::string text =
        searchExistingVideoNameInput ? searchExistingVideoNameInput->text() : std::string();
    filter_->clear();
    if (text.empty()) {
        eng::setActive(searchIcon, true);
        onInputFieldSelectForSearch(true);
        eng::setActive(GridWithNameElements2, false);
        eng::setActive(noSearchResult, false);
        return;
    }
    // The magnifier stays beside the text, as on the home screen: it marks the field as a search.
    eng::setActive(searchIcon, true);
    onInputFieldSelectForSearch(false);
    filterSongs(homeContent_videoName, homeContent_videodataZip, text, *filter_);
    if (searchMulDemo) {
        searchMulDemo->LoadData(static_cast<int>(filter_->size()));
    }
    eng::setActive(GridWithNameElements2, true);
    eng::setActive(noSearchResult, filter_->empty());
}

void AudioManager::filterSongs(const std::vector<std::string>& titles,
                               const std::vector<std::string>& archives, const std::string& text,
                               HomeContent_ScrollData& result) {
    const TitleSearch search(text);
    const std::size_t count = std::min(titles.size(), archives.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!search.matches(titles[i])) {
            continue;
        }
        std::string title = TitleSearch::withoutBrackets(titles[i]);
        const auto& names = result.homeContent_videoName;
        if (std::find(names.begin(), names.end(), title) != names.end()) {
            continue;
        }
        result.homeContent_videoName.push_back(std::move(title));
        result.homeContent_videodataZip.push_back(archives[i]);
    }
}

void AudioManager::onInputFieldSelectForSearch(bool isSelect) {
    eng::setActive(catScrollParent, isSelect);
    eng::setActive(searchCatScrollParent, !isSelect);
}

void AudioManager::resetInputSearch() {
    if (searchExistingVideoNameInput && !searchExistingVideoNameInput->text().empty()) {
        searchExistingVideoNameInput->setText("");
    }
}

void AudioManager::openLibrary() {
    FetchServerData* controller = FetchServerData::_instance.get();
    if (controller != nullptr && controller->isStartRecord) {
        return;  // the song cannot change while a recording runs
    }
    if (controller != nullptr) {
        controller->stopAllVideoActivity();
    }
    showLibraryOrMessage();
    eng::setActive(libraryPanel, true);
}

void AudioManager::closeLibrary() {
    stopPreview();
    eng::setActive(libraryPanel, false);
}

void AudioManager::setLocalSongChoice(double start, std::string lyrics) {
    localSongStart_ = start;
    localSongLyrics_ = std::move(lyrics);
    localSongStartChosen_ = true;
}

void AudioManager::pickLocalSong() {
    FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr || controller->isStartRecord) {
        return;
    }
    stopPreview();
    eng::platform::Services::galleryPicker().pickImage(
        {"Choose a song", "audio/*", -1}, [this](const std::string& path) {
            FetchServerData* editor = FetchServerData::_instance.get();
            if (path.empty() || editor == nullptr) {
                return;  // cancelled
            }
            editor->useLocalSong(path, localSongLyrics_, localSongStart_,
                                 localSongStartChosen_ ? nullptr : songStartStrip.get());
        });
}

void AudioManager::playPreview(const std::string& archive) {
    if (archive == previewArchive_ && _audSourceFromList && _audSourceFromList->isPaused()) {
        _audSourceFromList->UnPause();
        return;
    }
    const std::string folder = MusicLibraryState::songFolderOf(archive);
    if (folder.empty()) {
        return;
    }
    std::optional<TemplateDescription> description;
    try {
        description = TemplateDescription::read(folder);
    } catch (const std::exception& e) {
        eng::Log::error("song folder " + folder + " cannot be previewed: " + e.what());
        return;
    }
    if (!description) {
        return;  // a folder without its description: the row's actions do nothing
    }
    stopRoutine("loadPreview");
    startRoutine("loadPreview", loadPreview(archive, folder + description->songName));
}

eng::Routine AudioManager::loadPreview(std::string archive, std::string songPath) {
    auto request =
        eng::audio::DownloadHandlerAudioClip::GetAudioClip(CacheNaming::fileUrlOf(songPath));
    request->SendWebRequest();
    co_await request;
    std::shared_ptr<eng::audio::AudioClip> clip =
        request->result() == eng::net::WebRequest::Result::Success
            ? eng::audio::DownloadHandlerAudioClip::GetContent(*request)
            : nullptr;
    if (!clip) {
        // The previous preview (if any) keeps playing.
        eng::Log::warning("song preview " + songPath + " not loaded: " + request->error());
        co_return;
    }
    if (!_audSourceFromList) {
        co_return;
    }
    stopPreview();
    _audSourceFromList->setClip(std::move(clip));
    _audSourceFromList->Play();
    previewArchive_ = std::move(archive);
}

bool AudioManager::isPreviewPlaying() const {
    return !previewArchive_.empty() && _audSourceFromList && _audSourceFromList->isPlaying();
}

void AudioManager::pausePreview() {
    if (_audSourceFromList && _audSourceFromList->isPlaying()) {
        _audSourceFromList->Pause();
    }
}

void AudioManager::stopPreview() {
    stopRoutine("loadPreview");
    previewArchive_.clear();
    if (!_audSourceFromList) {
        return;
    }
    _audSourceFromList->Stop();
    if (const std::shared_ptr<eng::audio::AudioClip> clip = _audSourceFromList->clip()) {
        _audSourceFromList->setClip(nullptr);
        clip->destroy();
    }
}

void AudioManager::registerType() {
    eng::Registry::instance()
        .add<AudioManager>("AudioManager")
        .field("libraryPanel", &AudioManager::libraryPanel)
        .field("toggleGroup", &AudioManager::toggleGroup)
        .field("catButton", &AudioManager::catButton)
        .field("catScrollParent", &AudioManager::catScrollParent)
        .field("catScrollContent", &AudioManager::catScrollContent)
        .field("searchCatScrollParent", &AudioManager::searchCatScrollParent)
        .field("searchCateHomeContent", &AudioManager::searchCateHomeContent)
        .field("searchExistingVideoNameInput", &AudioManager::searchExistingVideoNameInput)
        .field("searchIcon", &AudioManager::searchIcon)
        .field("noSearchResult", &AudioManager::noSearchResult)
        .field("noLibraryMessage", &AudioManager::noLibraryMessage)
        .field("_audSourceFromList", &AudioManager::_audSourceFromList)
        .field("songStartStrip", &AudioManager::songStartStrip)
        .method("downLoadAudioJSON", &AudioManager::downLoadAudioJSON)
        .method("setData", &AudioManager::setData)
        .method("searchVideoSong", &AudioManager::searchVideoSong)
        .method("onInputFieldSelectForSearch", &AudioManager::onInputFieldSelectForSearch)
        .method("resetInputSearch", &AudioManager::resetInputSearch)
        .method("openLibrary", &AudioManager::openLibrary)
        .method("closeLibrary", &AudioManager::closeLibrary)
        .method("pausePreview", &AudioManager::pausePreview)
        .method("pickLocalSong", &AudioManager::pickLocalSong);
}

}  // namespace zorvik
