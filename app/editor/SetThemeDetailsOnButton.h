#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace eng {
class BundleAsset;
}  // namespace eng
namespace eng::ui {
class Text;
}  // namespace eng::ui

namespace zorvik {

class LyricsThemeManager;

// One magic effect or lyrics theme in its list: the thumbnail, a badge while its bundle is not on
// the device, and the download overlay with its percentage. A first tap downloads the bundle; a
// tap on a theme that is on the device applies it to the preview. Taps while its download runs
// are ignored (the bundle is not whole yet).
class SetThemeDetailsOnButton : public eng::Component, public eng::ui::IPointerClickHandler {
  public:
    std::string themeBundleURL;
    std::string imgPath;
    bool isLyrics = false;
    std::string localPath;
    // The object the bundle holds, ready to be placed; none until loaded.
    std::shared_ptr<eng::BundleAsset> theme;
    eng::Ref<LyricsThemeManager> _magicEffectManager;
    eng::Ref<eng::Object> themeBadge;
    eng::Ref<eng::Object> downloadPopup;
    eng::Ref<eng::ui::Text> downloadPercentage;

    void setData();
    void btnClick();
    void setThemeNewWay();
    void setLyricsNewWay();
    void downloadThemes();
    void downloadLyrics();

    bool isDownloading() const { return downloading_; }
    // Reports of the manager's download.
    void downloaded(std::shared_ptr<eng::BundleAsset> asset, bool hidePopup);
    void downloadFailed();

    void Start() override;
    void OnPointerClick(eng::ui::PointerEventData& data) override;

    static void registerType();

  private:
    LyricsThemeManager* manager();
    // Applies the theme when its bundle is on the device (loading it first); false when the file
    // is absent.
    bool applyFromDevice();
    void startDownload();
    // Run by the manager, which stays active while the button's panel is hidden.
    static eng::Routine loadAndApply(eng::Ref<SetThemeDetailsOnButton> self);
    void notOpened(const std::string& reason);

    bool downloading_ = false;
};

}  // namespace zorvik
