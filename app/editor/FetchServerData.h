#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/audio/MusicLibraryState.h"
#include "app/editor/ThemeLayers.h"
#include "app/editor/selectedImages.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/media/GrowingFile.h"
#include "engine/net/WebRequest.h"

namespace eng::ui {
class Image;
class InputField;
class Text;
}  // namespace eng::ui
namespace eng::render {
struct Sprite;
class Texture;
}  // namespace eng::render
namespace eng::audio {
class AudioClip;
class AudioSource;
}  // namespace eng::audio
namespace eng {
class Animation;
class BundleAsset;
class AnimationClip;
class Animator;
}  // namespace eng

namespace zorvik {

class AudioSyncColor;
class HomeVideo_Data;
class MediaPlayerControler;
class LyricalSync;
class SongStartStrip;

// The one controller of the main scene. It starts the app (storage root, cache folders,
// connectivity), owns the download routines, holds the state of the video being edited and moves
// between the screens. Its member functions are defined by the subsystem that owns them:
//   app/foundation/FetchServerData_startup.cpp    start-up, storage layout, connectivity, quit
//   app/catalogue/FetchServerData_downloads.cpp   catalogue refresh and downloads
//   app/editor/FetchServerData.cpp                registration
//   app/editor/FetchServerData_editor.cpp         the editor's screens, Back key, stop, teardown
//   app/editor/FetchServerData_photos.cpp         photo slots, picking, the crop view, groups
//   app/audio/FetchServerData_audio.cpp           song loading, the preview start, song downloads
//                                                 and song replacement
//   app/catalogue/FetchServerData_bundles.cpp     the theme bundle placed in the preview
// Fields that the scene sets are registered with the engine's registry under these names.
class FetchServerData : public eng::Component {
  public:
    // ---- shared by the whole class ----------------------------------------------------------
    static inline eng::Ref<FetchServerData> _instance;
    // Raised with true when the preview stops and false when it starts.
    static inline eng::Event<bool> SongPaused;
    static inline bool isInternetAvailable = false;

    // ---- the template being edited -----------------------------------------------------------
    std::string fetchDataStringPath;
    std::string lyrics_path;
    std::string audio_path;
    std::string bundle_asset_path;
    std::uint32_t bundle_asset_crc = 0;
    std::string total_no_photos = "6";
    // The template's name as its tile shows it; the created video's library title starts with it.
    std::string templateTitle;

    // ---- the live preview --------------------------------------------------------------------
    eng::Ref<eng::audio::AudioSource> video_audioSource;
    std::shared_ptr<eng::audio::AudioClip> videoAudioClip;
    eng::Ref<eng::Object> themeBundleParent;
    eng::Ref<eng::Object> currentThemeBundleObject;
    eng::Ref<eng::Animator> videoAnimator;
    std::string m_ClipName;
    eng::Ref<eng::Animation> mainAnimator;
    std::string currentTransitionName;
    std::string clip;
    eng::Ref<LyricalSync> _lyrics;
    eng::Ref<AudioSyncColor> overlayBg;
    eng::Ref<eng::Object> playBtn;
    bool isDone1 = false;
    std::int32_t imgCounter = 0;
    // Seconds the editor waits for the song and for the lyrics before it gives the template up
    // (a scene setting).
    float editorLoadTimeLimit = 15.0f;

    // ---- photo slots and cropping ------------------------------------------------------------
    eng::Ref<eng::Object> photoSelectionButtonTemplate;
    eng::Ref<eng::Object> photoSelectionButtonParent;
    std::vector<eng::Ref<eng::Object>> photoSelectionSetRaw;
    std::vector<eng::Ref<eng::ui::Image>> seletecPhotoImage;
    std::vector<selectedImages> selectImgsList;
    std::int32_t currentPhotoSelectIndex = 0;
    eng::Ref<eng::ui::Image> imageToZoom;
    float width = 0.0f;
    float height = 0.0f;

    // ---- screens and popups ------------------------------------------------------------------
    eng::Ref<eng::Object> mainScreen;
    eng::Ref<eng::Object> videoEditingScreen;
    eng::Ref<eng::Object> videoEditing;
    eng::Ref<eng::Object> bottomBtn;
    eng::Ref<eng::Object> photoSelection;
    eng::Ref<eng::Object> beatSelection;
    eng::Ref<eng::Object> magicSelection;
    eng::Ref<eng::Object> lyricsSelection;
    eng::Ref<eng::Object> cropScreen;
    eng::Ref<eng::Object> loadingScreen;
    eng::Ref<eng::Object> TextEditPopup;
    eng::Ref<eng::ui::InputField> inputName;  // the name editor's field
    eng::Ref<eng::Object> changeAudioObject;
    eng::Ref<eng::Object> videoRendering;
    eng::Ref<eng::Object> infoArea;
    eng::Ref<eng::Object> createdVideoPreviewScreen;
    eng::Ref<eng::Object> previewVideoPopup;
    eng::Ref<eng::Object> downloadPopup;
    eng::Ref<eng::Object> videoPreviewBG;
    eng::Ref<eng::Object> songRequestPopup;
    eng::Ref<eng::Object> exitPopup;

    // ---- recording ---------------------------------------------------------------------------
    bool isStartRecord = false;
    eng::Ref<eng::Object> renderCamObjct;
    eng::Ref<eng::Object> uiCam;
    eng::Ref<eng::Object> outerVideoBlack;
    eng::Ref<eng::Object> VideoArea;
    eng::Ref<eng::Object> videoRenderAreaParent;
    eng::Ref<eng::Object> outerBgOriginalParent;
    eng::Ref<eng::Object> videoAreaOriginalParent;
    eng::Ref<eng::Object> createdVideoContener;

    // ---- downloads ---------------------------------------------------------------------------
    // The latest download of each kind, for cancellation. Each names the request, which owns its
    // handler: the handle expires by itself when the routine holding the request ends or is
    // stopped, and cancelling goes through the request's Abort().
    using DownloadHandle = std::weak_ptr<eng::net::WebRequest>;
    DownloadHandle dh;
    DownloadHandle _dhVideo;
    DownloadHandle _zipDownloadHandler;
    DownloadHandle newDownloadHandler;
    std::uint64_t totalData = 0;
    std::vector<std::uint8_t> data;
    bool isBackLoadingPreview = true;
    eng::Ref<eng::Object> downLoadVideoDataPopup;
    eng::Ref<eng::ui::Text> downloadPercentageText;
    eng::Ref<eng::ui::Text> DownloadVideoProgressText;
    eng::Ref<eng::ui::Image> downloadFiller;
    std::shared_ptr<eng::render::Sprite> downloadBtnImg;
    std::shared_ptr<eng::render::Sprite> playBtnImg;

    // ---- start-up, storage and connectivity -------------------------------------------------
    // The storage root: the activity's private folder, or the persistent data folder when the
    // platform cannot give one. Stores it in Const::appDataStorePath.
    static std::string datPathFolder();
    // The external storage folder (no trailing "/"), or the persistent data folder.
    static std::string GetAndroidExternalStoragePath();
    // Public folder of created videos: external storage + "/Zorvik - Quenlo Video/".
    static std::string publicVideoFolder();
    // Template previews, archives and their extracted folders: root + "/00HomeData_Video/".
    static std::string homeVideoFolder();
    // The cache folders under the storage root, in creation order.
    static const std::vector<std::string>& storageFolders();

    eng::Routine checkInternetConnection(std::function<void(bool)> action);
    // The reachability probe alone: action(true) when the probe address answers. Template items
    // run it without touching isInternetAvailable.
    static eng::Routine probeConnection(std::function<void(bool)> action);
    void openPopup();
    // Why something on the content server could not be reached: the device has no network, or
    // the network is there and the server does not answer. probeAnswered: the reachability probe
    // answered (then only the server can be at fault).
    enum class ConnectionProblem { NoNetwork, ServerUnreachable };
    static constexpr const char* kNoInternetMessage =
        "No Internet connection. Make sure Wi-Fi or cellular data is turned on then try again";
    static constexpr const char* kServerUnreachableText = "The Zorvik server cannot be reached.";
    static ConnectionProblem connectionProblem(bool probeAnswered);
    // The dialog for that problem: the no-internet dialog, or the server's own.
    void openConnectionPopup(bool probeAnswered);
    void OnLowMemory();
    void ExitApp();

    // ---- download engine ---------------------------------------------------------------------
    using Request = std::shared_ptr<eng::net::WebRequest>;
    // A GET of url with the two no-cache headers (the handler is attached by the caller).
    static Request standardRequest(const std::string& url);
    // HEAD of url; callback gets the Content-Length text ("" when the header is absent). No
    // headers at all: logs "response header is null" and does not call back.
    eng::Routine CheckFileSize(std::string url, std::function<void(const std::string&)> callback);
    // Waits for uwr; with isDisplay the template popup follows the download.
    eng::Routine DownloadProgress(Request uwr, std::string url, bool isDisplay);
    // Downloads url into path through www. onThumbnail (the thumbnail branch) gets the path of the
    // finished file.
    eng::Routine FireWebRequest(std::string path, std::string url, Request www,
                                bool isDownloadToWait, bool isDownloadVideoThumbnail,
                                std::function<void(const std::string&)> onThumbnail = {});
    // Waits for a preview video request, showing "Buffering... " progress; eachFrame runs once
    // per frame while it waits.
    eng::Routine DownloadVideoProgress(Request uwr, std::string url, bool isDirectPreview,
                                       std::function<void()> eachFrame = {});
    // Template archive: download into path + fileName, extract into the folder named without
    // ".zip", delete the archive; downloadBtnTxt shows the download or play picture after.
    // onFinished(true) when the folder is ready.
    eng::Routine FireWebRequestForVideoZipDownload(std::string path, std::string fileName,
                                                   std::string url,
                                                   eng::Ref<eng::ui::Image> downloadBtnTxt = {},
                                                   std::function<void(bool)> onFinished = {});
    // Called once the first bytes of a preview video have arrived (the answer is the file, not an
    // error page) with the file they are written to and its state; true when a player took it.
    using PreviewArriving = std::function<bool(const std::string& file,
                                               std::shared_ptr<eng::media::GrowingFile> growing)>;
    // Preview video into path; onReadyToPlay(path) when it arrived whole and no player took it
    // while it arrived (the caller starts the preview player if its loading screen is still
    // up); onFailed when it cannot be fetched while the user still waits for it. With
    // onArriving the preview plays while it downloads: the player reads the file under its
    // temporary name and keeps reading it across the rename to path. A player that lets go of
    // the arriving file (the user left the preview) ends the download and its partial file.
    eng::Routine FireWebRequestForVideoDownload(
        std::string path, std::string url,
        std::function<void(const std::string&)> onReadyToPlay = {},
        std::function<void()> onFailed = {}, PreviewArriving onArriving = {});
    // Asked when a thumbnail is on disk and about to be shown: true marks the asking item's
    // thumbnail present and lets the picture be shown; false (the item shows another template
    // by now) leaves the image alone. Empty: always shown.
    using ThumbnailClaim = std::function<bool()>;
    // Thumbnails: the cached file when there is one, else a download into the cache, then shown
    // in image.
    void fetchImgHomeData(std::string url, eng::Ref<eng::ui::Image> image,
                          ThumbnailClaim claim = {});
    eng::Routine fetchImg(std::string url, eng::Ref<eng::ui::Image> image, ThumbnailClaim claim);
    // Shows the cached file named like url in image (nothing when it is not cached).
    eng::Routine fetchImageForCategory(std::string url, eng::Ref<eng::ui::Image> image,
                                       ThumbnailClaim claim, bool isDirectSet);
    void cancelAllVideoData();

    // Why the last catalogue refresh could not bring a catalogue file, so the home screen can
    // say what went wrong instead of blaming the network.
    enum class RefreshProblem { None, StorageNotWritable, UnreadableServerFile, ServerUnreachable };
    RefreshProblem refreshProblem() const { return refreshProblem_; }

    // ---- template items ----------------------------------------------------------------------
    // Shows the template popup and starts the theme bundle and archive downloads side by side;
    // downloadBtnTxt is the item's button picture.
    void downloadAllVideoData(const std::string& url, eng::Ref<eng::ui::Image> downloadBtnTxt,
                              const std::string& theme);
    // The template archive into "/00HomeData_Video/", extracted there.
    eng::Routine downloadHomeVideoZipData(const std::string& url,
                                          eng::Ref<eng::ui::Image> downloadBtnTxt);
    // The preview video into "/00HomeData_Video/"; the preview player starts on it when its
    // loading screen is still shown. item (optional) is marked as downloading.
    eng::Routine downloadHomeVideo(const std::string& url, HomeVideo_Data* item);
    // The back control of the preview's loading screen: stops the buffering download.
    void previewLoadingVideoBackBtn();
    // Opens a downloaded template in the editor: paths and numbers from its description file,
    // six photo slots, the loading screen, then the song and theme load.
    void setVideoData(const std::string& directoryVideoData, const std::string& thubnail_Name,
                      const std::string& theme_bundle_path,
                      const std::string& theme_bundle_path_crc);
    // A checksum written as decimal text; 0 when it is not a 32-bit unsigned number.
    static std::uint32_t parseBundleCrc(const std::string& text);

    // ---- theme bundles -----------------------------------------------------------------------
    // Makes sure the bundle named theme is in "/magic/" (its download goes on by itself).
    eng::Routine downloadDefaultTheme(std::string theme);
    // Downloads the bundle named url (a bundle name) into "/magic/".
    eng::Routine WaitForReqForTheme(std::string url);
    // A template on the device whose theme bundle is missing, or is there but does not open:
    // the bundle is downloaded again with the template popup and its progress, after which the
    // item shows its open picture (as after a whole download). A failed download says so and
    // leaves the item showing its download picture.
    void fetchThemeBundleAgain(const std::string& bundle);
    // Whether the theme bundle of that name is in "/magic/".
    static bool hasThemeBundle(const std::string& bundle);

    // ---- editor ------------------------------------------------------------------------------
    // Stops the preview: lyrics, vector animation, song, theme animation, transitions, the
    // theme's background videos; shows the play button and raises SongPaused(true).
    void stopAllVideoActivity();
    // The background video controllers of the placed theme (none without a theme).
    std::vector<MediaPlayerControler*> themeVideos() const;
    // The name caption: a tap stops the preview and opens the name editor, whose confirm control
    // stores the name and shows it in the caption.
    void EditText();
    void addName();
    // Raises SongPaused(isCheck) when anyone listens.
    void BUTTON_PlayPause(bool isCheck);
    // Ends a running recording: starts waitToLoadVideo.
    void stopVideo();
    // Asks "Confirm Back?"; "Yes" leaves the editor.
    void backToMainActivity();
    // Leaves the editor: photos, slots, song and theme go; the home screen shows.
    void backBtnClickToEditScreen();
    // Drops the photo of the crop view; before any theme is placed, back to the home screen.
    void backBtnClickToCropActivity();
    // With a theme placed, restarts the preview; otherwise loads the song and the theme bundle.
    void onDoneCropActivity();
    // Seconds into the transition clip that plays (or played last).
    float GetCurrentAnimationTime();
    // The clip a theme animator plays on its first layer; null when it has none.
    static std::shared_ptr<eng::AnimationClip> getAnimatorClipInfo(eng::Animator& n_Animator);
    // A template that cannot be opened: the reason to the log, a toast, and back home.
    void abandonTemplate(const std::string& reason);

    // ---- song and preview --------------------------------------------------------------------
    // The template's song: audio_path inside the template folder audioDirectoryPath.
    eng::Routine GetAudioClip(std::string audioDirectoryPath);
    // A song by its full path (a replacement song).
    eng::Routine GetNewAudioClip(std::string audioDirectoryPath);
    // Starts the preview from its beginning: lyrics, vector animation, transition, song, theme.
    void playMusicPlayer();

    // ---- music library (app/audio/FetchServerData_audio.cpp) ---------------------------------
    static constexpr const char* kSongNotOpened = "This song could not be opened.";
    MusicLibraryState& musicLibrary() { return musicLibrary_; }
    // Downloads the song archive named archive (a catalogue value, relative to audio_zip_path)
    // and unpacks it into its song folder; title names the song in messages. A second call for
    // an archive already downloading does nothing.
    void downloadAudioData(const std::string& archive, const std::string& title);
    eng::Routine downloadAudioZipData(std::string archive, std::string title);
    // The one way the preview's song is replaced: stops the preview, loads the new song (off the
    // main thread) and lyrics, closes the music library and restarts the preview. A song that
    // cannot be opened leaves the preview's song as it was and says so.
    // songStart >= 0 plays an excerpt of a long song from there (a song from this computer).
    void setNewAudioLyrics(const std::string& new_lyrics_path, const std::string& new_audio_path,
                           double songStart = -1.0);
    eng::Routine setNewLyricsData(std::string new_lyrics_path, std::string new_audio_path,
                                  double songStart = -1.0);
    // A song from this computer: checked, copied into the data folder with its LRC lyrics, then
    // used as above (lyrics: an LRC file to use instead of the one beside it; start: where a
    // long song plays from, < 0 its loudest stretch). One that cannot be opened is said so and
    // the preview keeps its song.
    // With a start strip, a long song first shows it, starting on its loudest stretch, and is
    // used from where the user leaves it.
    void useLocalSong(const std::string& file, const std::string& lyrics = "", double start = -1.0,
                      SongStartStrip* strip = nullptr);

    // ---- theme bundle in the preview ---------------------------------------------------------
    // Opens the template's bundle, places its object, connects lyrics, overlay and animation to
    // the song, shows the editor and starts the preview.
    eng::Routine downloadThemeBundle(std::string directoryVideoData);

    // The catalogue refresh: five downloads one after another, then the home lists and the
    // music library.
    eng::Routine downloadHomeContentJSON(std::string url);
    eng::Routine downloadHomeContentCatJSON(std::string url);
    eng::Routine downloadMagicCategory(std::string url);
    eng::Routine downloadMagicEffectJSON(std::string url);
    eng::Routine downloadBeatEffectJSON(std::string url);

    // ---- photo slots, picking and cropping (app/editor/FetchServerData_photos.cpp) -----------
    // The slot button being filled.
    eng::Ref<eng::Object> currentButtonTexture;
    // The crop frame (its rect gives width and height).
    eng::Ref<eng::ui::Image> refrenceImg;
    // Shown when a picked file cannot be decoded.
    static constexpr const char* kPhotoNotOpened = "This photo could not be opened.";
    static constexpr const char* kPhotoTooLarge =
        "This photo is too large (at most 64 megapixels).";

    // Opens the gallery for slot buttonIndex (an empty slot fills the first empty one).
    void PickImage(std::int32_t buttonIndex);
    // The gallery's answer: empty when the user cancelled, else the picked file.
    void onPhotoPicked(const std::string& path);
    // Sizes the crop view's photo as tall as the crop frame and shows the crop screen.
    void setTransform(float ImgHight, float ImgWidth);
    // Direct: every group shows the texture (the template's thumbnail). Otherwise the slot being
    // filled takes it and the groups show the photos in turn.
    void setImgOnClickedBtn(std::shared_ptr<eng::render::Texture> CurrentTexture, bool isSetDirect);
    // Takes photo number output out of the list and redistributes the rest.
    void resetImageEffectAnimation(std::int32_t output);
    // Moves the photos up into slots 0, 1, ... in order.
    void resetGalleryImageButtons();
    // Group i shows photo i mod n.
    void distributePhotos();
    // A placed theme's own photo places join the preview's groups (its group i with group i),
    // so the theme shows the user's photos in turn; until the first photo they show what the
    // preview shows (the template's thumbnail). Places of an earlier theme that are gone are
    // dropped first.
    void joinThemePhotoGroups(const eng::Object& theme);
    // ---- recording (app/editor/FetchServerData_recording.cpp) -------------------------------
    // The save button: stops the preview and starts the recording.
    void onSaveVideoBtnClicl();
    void onRenderVideo();
    // Set-up: recording screen, render camera, then VideoRecord.StartRecording at the end of the
    // frame with the first photo.
    eng::Routine startRecordingOnClick();
    // Tear-down of a running recording (only a wait when none runs).
    eng::Routine waitToLoadVideo();
    // The finished file goes to the library; the edit is closed.
    void setPreviewContainer(const std::string& videoPath);
    void onStartRecordAfterSetup();
    // A recording whose file could not be made: the editor again, its edit as it was.
    void backToEditorAfterFailedRecording();
    // Adds the recording operations to the registered FetchServerData type.
    static void registerRecording();
    // Where outerVideoBlack and VideoArea sat among their siblings before the recording moved
    // them, so they go back to the same drawing order.
    int outerVideoBlackSiblingIndex = -1;
    int videoAreaSiblingIndex = -1;

    // ---- magic effects and lyrics themes (app/editor/FetchServerData_themes.cpp) -----------
    ThemeLayers themeLayers;
    // Clears the target layer (the lyrics layer newParent when isLyrics, else the theme holder)
    // and places a copy of newEffect there, connected to the song, its lyrics and the clock.
    void setNewLyricsTheme(std::shared_ptr<eng::BundleAsset> newEffect, eng::Object* newParent,
                           bool isDestroy, bool isLyrics);
    eng::Routine setNewLyricsThemes(std::shared_ptr<eng::BundleAsset> newEffect,
                                    eng::Ref<eng::Object> newParent, bool isLyrics);
    // Notes where the song stands before a tap stops the preview to apply an effect.
    void rememberPreviewTime();
    // Plays the preview on from where it was stopped to apply an effect, when it was playing.
    void resumePreview();
    // Starts the preview at seconds into the song: song, theme animation, transition, lyrics.
    void playMusicPlayerAt(float seconds);

    // ---- engine lifecycle --------------------------------------------------------------------
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void registerType();

  private:
    void createStorageLayout();
    void onStartupConnectivity(bool reachable);
    // One refresh step: the file arrives beside its cached copy and replaces it only once it is
    // complete and readable, so a failed refresh keeps the previous catalogue.
    eng::Routine refreshStep(std::string url, const char* folder, bool waitWithProgress);
    // Files a killed process left half-written: partial downloads, half-extracted folders and
    // archives that were never extracted.
    void removeStaleDownloads();
    // Size probe for the progress routines: totalData from the Content-Length, or a toast.
    eng::Routine probeTotal(std::string url);
    // Aborts the download a handle names, if it still runs, and forgets it.
    static void abortDownload(DownloadHandle& handle);
    // The template popup's percentage text and fill bar.
    void showDownloadProgress(float ratio);
    // The preview's loading text, "Buffering... " and the percentage.
    void showBufferingProgress(float ratio);
    void hideDownloadPopup();
    // End of the catalogue refresh and of the offline start: the home lists and the music library.
    void buildHomeAndMusic();
    // count copies of the photo slot template under its parent, named "0", "1", ...
    void createPhotoSlots(int count);

    // The Back key's table, first matching row only.
    void onBackKey();
    // Enter: the topmost popup's confirm button, or the crop screen's done.
    void onEnterKey();
    // Space: stops a playing editor preview, starts a stopped one.
    void onPlayPauseKey();
    // Loads the song file at path into videoAudioClip. A failed load of a template's own song
    // (forTemplate) leaves its reason in songLoadError_ for the theme load, which gives up.
    eng::Routine loadSong(std::string path, bool forTemplate);
    // Waits until done() or the load time limit; *inTime says which came first.
    eng::Routine waitWithLimit(std::function<bool()> done, bool* inTime);
    void placeThemeObject(eng::Object& theme);
    // Decodes a picked photo off the main thread and opens it in the crop screen.
    eng::Routine loadPickedPhoto(std::string path);

    std::string songLoadError_;
    MusicLibraryState musicLibrary_;
    eng::Event<>::Token lowMemoryToken_ = 0;
    // Cached thumbnail paths whose download is still running.
    std::set<std::string> thumbnailsArriving_;
    RefreshProblem refreshProblem_ = RefreshProblem::None;
    // Set by the popup's cancel control: the archive routine then ends without a failure toast.
    bool zipCancelledByUser_ = false;
    eng::Routine fetchThemeBundleWithPopup(std::string bundle);
    // The bundle fetched again by the last fetchThemeBundleAgain: if that one does not open
    // either, the template is given up instead of fetched again and again.
    std::string refetchedBundle_;
};

}  // namespace zorvik
