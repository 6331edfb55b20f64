#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/WebRequest.h"

namespace eng {
class BundleAsset;
}  // namespace eng
namespace eng::ui {
class Text;
class ToggleGroup;
}  // namespace eng::ui

namespace zorvik {

class Home_cat_button;
class SetThemeDetailsOnButton;

// The editor's two lists of downloadable decorations: magic effects (by category), which take the
// place of the template's theme in the preview, and lyrics themes, which show the song's lyrics in
// a layer of their own. Both lists come from catalogue files on the device (the catalogue refresh
// brings them), are built once, show cached thumbnails, download bundles with a percentage, and
// hand the chosen object to the editor controller. One per scene.
class LyricsThemeManager : public eng::Component {
  public:
    static inline eng::Ref<LyricsThemeManager> _instance;

    // Shown when a bundle cannot be fetched or cannot be opened; the preview goes on with what it
    // showed.
    static constexpr const char* kNotDownloaded = "This effect could not be downloaded.";
    static constexpr const char* kNotOpened = "This effect could not be opened.";
    static constexpr const char* kNoLength = "Something Went Wrong. Please Try Again...";
    // Seconds after the start before the lists are first built.
    static constexpr float kFirstBuildSeconds = 5.0f;
    // The size of a lyrics theme button.
    static constexpr float kLyricsButtonWidth = 137.4f;
    static constexpr float kLyricsButtonHeight = 244.2f;

    eng::Ref<eng::Object> theme_catButton;
    eng::Ref<eng::Object> theme_catButton_catScrollParent;
    eng::Ref<eng::ui::ToggleGroup> theme_catButton_toggleGroup;
    eng::Ref<eng::Object> theme_catButton_catScrollTemplate;
    eng::Ref<eng::Object> theme_catButton_ScrollerParent;
    eng::Ref<eng::Object> theme_catButton_ThemeSelection;
    std::vector<eng::Ref<eng::Object>> theme_catButton_ScrollingObject;
    eng::Ref<eng::Object> setThemeTemplateButton;
    eng::Ref<eng::Object> setLyricsParentButton;
    eng::Ref<eng::ui::ToggleGroup> lyricsToggleGrp;
    eng::Ref<eng::Object> lyricsThemeHolder;
    eng::Ref<eng::Object> DataSettingLoading;
    std::int32_t totalCategory = 0;
    std::uint64_t totalData = 0;
    // Seconds the setting overlay may stay up before the user is given the screen back.
    float settingTimeLimit = 20.0f;

    // Builds the category buttons and both lists, once (a later call finds them built).
    void setDetailsButtons();
    void setThemes();
    void setThemesLoading();
    // A theme category's tap: fills its list when it is empty.
    void resetThemeDetails(Home_cat_button& cat);
    void resetThemes(const eng::Object& catName);
    // Refills the lyrics list when it holds its "None" button only.
    void resetThemeButtons();

    // isMagic here selects the lyrics-theme folders and addresses (callers pass the button's
    // isLyrics), as the buttons have always called it.
    void setThemeTexture(const std::string& url, eng::Ref<eng::Object> themeImg, bool isMagic);
    void fetchTheme(const std::string& themeBundleURL, eng::Ref<SetThemeDetailsOnButton> theme,
                    eng::Ref<eng::ui::Text> downloadPercentage1, const std::string& imagePath,
                    bool isMagic);
    // Apply a loaded effect: a copy of it goes into the preview.
    void setNewMagicTheme(const std::shared_ptr<eng::BundleAsset>& g);
    void setNewLyricsTheme(const std::shared_ptr<eng::BundleAsset>& g);

    // The setting overlay, with its time limit.
    void showSettingOverlay();
    void hideSettingOverlay();

    // Where bundles and thumbnails of either kind are kept on the device.
    static std::string bundleFolder(bool isLyrics);
    static std::string thumbnailFolder(bool isLyrics);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void registerType();

  private:
    eng::Routine firstBuild();
    eng::Routine loadThumbnails();
    eng::Routine loadThumbnail(std::string url, eng::Ref<eng::Object> themeImg, bool isLyrics);
    eng::Routine downloadBundle(std::string themeBundleURL, eng::Ref<SetThemeDetailsOnButton> theme,
                                eng::Ref<eng::ui::Text> downloadPercentage1, std::string imagePath,
                                bool isLyrics);
    eng::Routine showProgress(std::shared_ptr<eng::net::WebRequest> download, std::string url,
                              eng::Ref<eng::ui::Text> text);
    eng::Routine settingTimeOut(std::uint64_t serial);
    void addMagicButton(Home_cat_button& category, const std::string& thumbnail,
                        const std::string& bundle);
    void makeCategory(int index, const std::string& name, const std::string& image);

    // Thumbnails waiting to be shown, fetched one after another: a list builds dozens at once,
    // and a server answers a few connections at a time.
    struct ThumbnailJob {
        std::string url;
        eng::Ref<eng::Object> themeImg;
        bool isLyrics = false;
    };
    std::deque<ThumbnailJob> thumbnails_;
    std::uint64_t overlaySerial_ = 0;
    int routineCounter_ = 0;
};

}  // namespace zorvik
