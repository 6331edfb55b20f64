#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/HomeContent_ScrollData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UIEvent.h"

namespace eng::audio {
class AudioClip;
class AudioSource;
}  // namespace eng::audio
namespace eng::ui {
class InputField;
class ToggleGroup;
}  // namespace eng::ui

namespace zorvik {

class Audio_cat_button;
class Audio_Data;
class MultipleCellTypesDemo;
class SongStartStrip;

// The editor's music library: a toggle per category of the server's music catalogue ("Love" on
// at first), one song list per category, and a search field whose text replaces the lists by the
// songs whose titles match it. It also plays the short previews of downloaded songs, one at a
// time, through its own audio source.
class AudioManager : public eng::Component {
  public:
    static inline eng::Ref<AudioManager> _instance;

    static constexpr const char* kSearchListName = "AudioSearchCategory_ContentScroll";
    static constexpr const char* kListNameSuffix = "_ContentScroll";
    static constexpr const char* kFirstCategory = "Love";

    // ---- set by the scene ---------------------------------------------------------------------
    eng::Ref<eng::Object> libraryPanel;  // the panel that shows the library (changeAudioObject)
    eng::Ref<eng::ui::ToggleGroup> toggleGroup;
    eng::Ref<eng::Object> catButton;
    eng::Ref<eng::Object> catScrollParent;
    eng::Ref<eng::Object> catScrollContent;  // template of a category's song list
    eng::Ref<eng::Object> searchCatScrollParent;
    eng::Ref<eng::Object> searchCateHomeContent;  // the template, then the created search list
    eng::Ref<eng::ui::InputField> searchExistingVideoNameInput;
    eng::Ref<eng::Object> searchIcon;
    // Optional: shown in the search list's place when nothing matches.
    eng::Ref<eng::Object> noSearchResult;
    // Optional: shown while there is no library (no catalogue on the device yet).
    eng::Ref<eng::Object> noLibraryMessage;
    eng::Ref<eng::audio::AudioSource> _audSourceFromList;
    // Optional: where the start of a long song from this computer is chosen.
    eng::Ref<SongStartStrip> songStartStrip;

    // ---- made by the build --------------------------------------------------------------------
    std::vector<eng::Ref<Audio_cat_button>> homeContentScrollingObject;
    // Every song in catalogue order: the search base.
    std::vector<std::string> homeContent_videoName;
    std::vector<std::string> homeContent_videodataZip;
    eng::Ref<eng::Object> GridWithNameElements2;
    eng::Ref<MultipleCellTypesDemo> searchMulDemo;

    // The search result: after the build, the search list's own lists.
    std::vector<std::string>& filter_audio_Name() { return filter_->homeContent_videoName; }
    std::vector<std::string>& filter_audio_dataZip() { return filter_->homeContent_videodataZip; }
    bool isBuilt() const { return built_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Refreshes the cached catalogue when the server is reachable, then builds the library.
    void downLoadAudioJSON();
    // Builds toggles, lists and search base from the cached files (once).
    void setData();
    void searchVideoSong();
    // true: the category lists are shown and the search list hidden; false the reverse.
    void onInputFieldSelectForSearch(bool isSelect);
    void resetInputSearch();

    // The editor's music button: the preview stops and the library opens.
    void openLibrary();
    // The library's Back row: it closes, and a song preview stops with it.
    void closeLibrary();

    // "Use a song from this computer": the gallery picker for a song file, then the song is
    // used in the editor with the lyrics and start set by setLocalSongChoice (if any).
    void pickLocalSong();
    // What the start strip and a lyrics choice set for the next song from this computer
    // (start < 0: the loudest stretch; lyrics "": the LRC file beside the song).
    // A choice set this way is final: the start strip is not shown.
    void setLocalSongChoice(double start, std::string lyrics);

    // Song previews (one at a time): the row's song, from its folder.
    void playPreview(const std::string& archive);
    void pausePreview();
    void stopPreview();
    // The archive whose preview plays now ("" when none plays).
    const std::string& playingArchive() const { return previewArchive_; }
    // A preview plays now (not paused).
    bool isPreviewPlaying() const;

    // Search on its own: the songs whose titles match text, each title once with its square
    // brackets removed, in catalogue order.
    static void filterSongs(const std::vector<std::string>& titles,
                            const std::vector<std::string>& archives, const std::string& text,
                            HomeContent_ScrollData& result);

    static void registerType();

  private:
    eng::Routine refreshCatalogue();
    // One catalogue file from the server into the cache, checked before it replaces the old.
    eng::Routine fetchCatalogueFile(std::string url, bool isContents, bool* ok);
    eng::Routine loadPreview(std::string archive, std::string songPath);
    void createSearchList();
    void createCategory(const std::string& name, const std::string& image);
    void showLibraryOrMessage();

    std::shared_ptr<HomeContent_ScrollData> filter_ = std::make_shared<HomeContent_ScrollData>();
    std::vector<std::shared_ptr<HomeContent_ScrollData>> categoryLists_;
    eng::ui::UIEvent<std::string>::Token searchToken_ = 0;
    std::string previewArchive_;
    double localSongStart_ = -1.0;
    bool localSongStartChosen_ = false;
    std::string localSongLyrics_;
    bool built_ = false;
};

}  // namespace zorvik
