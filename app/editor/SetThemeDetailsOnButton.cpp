/*
 * Drives one theme button, from showing whether its bundle is on the device to applying it.
 * setData() fills localPath, which the other steps rely on, so it has to run before a click. A
 * click first tries applyFromDevice(), which has loadAndApply() read the bundle and hand the asset
 * to LyricsThemeManager; if the file is absent, startDownload() asks the manager to fetch it.
 * downloaded() and downloadFailed() end that state by clearing downloading_.
 */
#include "app/editor/SetThemeDetailsOnButton.h"

#include <filesystem>

#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/AssetBundle.h"
#include "engine/platform/BundleCache.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {
namespace fs = std::filesystem;

LyricsThemeManager* SetThemeDetailsOnButton::manager() {
    // Looked up on first need and then kept. The result can still be null, so callers test it.
    if (!_magicEffectManager) {
        _magicEffectManager = LyricsThemeManager::_instance;
    }
    return _magicEffectManager.get();
}

void SetThemeDetailsOnButton::setData() {
    eng::BundleCache::setCompressionEnabled(true);
    // Called only to fill the cached manager reference; the result is not needed here.
    manager();
    localPath = LyricsThemeManager::bundleFolder(isLyrics) + themeBundleURL;
    if (themeBadge) {
        // The badge marks a bundle that is not on the device yet.
        themeBadge->setActive(!fs::exists(localPath));
        if (auto* badge = themeBadge->getComponent<eng::ui::Image>()) {
            badge->color = eng::Color::white();
        }
    }
    eng::setActive(downloadPopup, false);
}

void SetThemeDetailsOnButton::Start() {
    // The thumbnail comes when the list first shows: a list that is never opened costs the
    // server nothing, and a make or a quick edit is not slowed by dozens of fetches.
    if (LyricsThemeManager* themes = manager(); themes != nullptr && !imgPath.empty()) {
        themes->setThemeTexture(imgPath, &gameObject(), isLyrics);
    }
}

void SetThemeDetailsOnButton::OnPointerClick(eng::ui::PointerEventData& /*data*/) {
    btnClick();
}

void SetThemeDetailsOnButton::btnClick() {
    if (downloading_) {
        return;  // the bundle is still arriving; the overlay shows how far
    }
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        // The preview time is noted before the video activity is stopped.
        controller->rememberPreviewTime();
        controller->stopAllVideoActivity();
    }
    if (LyricsThemeManager* themes = manager()) {
        themes->hideSettingOverlay();
    }
    if (isLyrics) {
        setLyricsNewWay();
    } else {
        setThemeNewWay();
    }
}

void SetThemeDetailsOnButton::setThemeNewWay() {
    if (!applyFromDevice()) {
        downloadThemes();
    }
}

void SetThemeDetailsOnButton::setLyricsNewWay() {
    if (!applyFromDevice()) {
        downloadLyrics();
    }
}

bool SetThemeDetailsOnButton::applyFromDevice() {
    LyricsThemeManager* themes = manager();
    // False sends the caller on to the download. With no manager, startDownload() gives up as well
    // unless the file exists.
    if (themes == nullptr || !fs::exists(localPath)) {
        return false;
    }
    themes->showSettingOverlay();
    // The routine runs on the manager, not on this button, so the button can disappear while it is
    // under way. That is why it gets a Ref. The bundle name in the key keeps routines of different
    // themes apart.
    themes->startRoutine("loadAndApply:" + themeBundleURL, loadAndApply(this));
    return true;
}

eng::Routine SetThemeDetailsOnButton::loadAndApply(eng::Ref<SetThemeDetailsOnButton> self) {
    // An asset already held in theme skips the file and is applied at once.
    if (!self->theme) {
        auto open = eng::AssetBundle::LoadFromFileAsync(self->localPath);
        co_await open;
        // The button may have been destroyed during the wait, so self is tested after each
        // co_await before anything is read through it.
        if (!self) {
            co_return;
        }
        std::string error = open->error();
        if (const auto bundle = open->bundle()) {
            auto load = bundle->LoadAssetAsync(self->themeBundleURL);
            co_await load;
            if (!self) {
                co_return;
            }
            self->theme = load->asset();
            // Replaces the opening error: once the bundle is open, only the asset load can explain
            // a missing theme.
            error = load->error();
            // The bundle is released while the asset stays in use through theme.
            bundle->Unload(false);
        }
        if (!self->theme) {
            self->notOpened(error);
            co_return;
        }
        eng::setActive(self->themeBadge, false);
    }
    if (LyricsThemeManager* themes = self->manager()) {
        if (self->isLyrics) {
            themes->setNewLyricsTheme(self->theme);
        } else {
            themes->setNewMagicTheme(self->theme);
        }
    }
}

void SetThemeDetailsOnButton::notOpened(const std::string& reason) {
    eng::Log::warning("effect " + localPath + " not opened: " + reason);
    // The file on the device is of no use: the badge comes back and the next tap downloads it
    // again.
    std::error_code ec;
    // Without the removal, applyFromDevice() would find the same file on every tap and
    // startDownload() would return early. The error code overload keeps a failed removal from
    // throwing.
    fs::remove(localPath, ec);
    downloadFailed();
    eng::platform::Services::toast().show(LyricsThemeManager::kNotOpened);
    if (LyricsThemeManager* themes = manager()) {
        themes->hideSettingOverlay();
    }
    // The preview goes on with what it showed.
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->resumePreview();
    }
}

void SetThemeDetailsOnButton::downloadThemes() {
    startDownload();
}

void SetThemeDetailsOnButton::downloadLyrics() {
    startDownload();
}

void SetThemeDetailsOnButton::startDownload() {
    // A file that is already there needs no fetch, so only the badge and popup are put right.
    if (fs::exists(localPath)) {
        eng::setActive(themeBadge, false);
        eng::setActive(downloadPopup, false);
        return;
    }
    LyricsThemeManager* themes = manager();
    if (themes == nullptr) {
        return;
    }
    eng::setActive(themeBadge, false);
    eng::setActive(downloadPopup, true);
    // Set before the fetch starts, so that a result reported during the call itself is not
    // overwritten afterwards. Until it is cleared, btnClick() ignores taps.
    downloading_ = true;
    themes->fetchTheme(themeBundleURL, this, downloadPercentage, imgPath, isLyrics);
    // The preview goes on while the effect downloads; the next tap applies it.
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->resumePreview();
    }
}

void SetThemeDetailsOnButton::downloaded(std::shared_ptr<eng::BundleAsset> asset, bool hidePopup) {
    downloading_ = false;
    // Only stores the asset; applying it is left to a later click. With hidePopup false the popup
    // is left as it is.
    theme = std::move(asset);
    if (hidePopup) {
        eng::setActive(downloadPopup, false);
    }
}

// Also used by notOpened(), where no download is running. Clearing theme makes the next
// loadAndApply() read the file again instead of using an old asset.
void SetThemeDetailsOnButton::downloadFailed() {
    downloading_ = false;
    theme = nullptr;
    eng::setActive(downloadPopup, false);
    eng::setActive(themeBadge, true);
}

void SetThemeDetailsOnButton::registerType() {
    eng::Registry::instance()
        .add<SetThemeDetailsOnButton>("SetThemeDetailsOnButton")
        .field("themeBundleURL", &SetThemeDetailsOnButton::themeBundleURL)
        .field("imgPath", &SetThemeDetailsOnButton::imgPath)
        .field("isLyrics", &SetThemeDetailsOnButton::isLyrics)
        .field("_magicEffectManager", &SetThemeDetailsOnButton::_magicEffectManager)
        .field("themeBadge", &SetThemeDetailsOnButton::themeBadge)
        .field("downloadPopup", &SetThemeDetailsOnButton::downloadPopup)
        .field("downloadPercentage", &SetThemeDetailsOnButton::downloadPercentage)
        .method("btnClick", &SetThemeDetailsOnButton::btnClick);
}

}  // namespace zorvik
