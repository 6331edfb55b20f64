// The main controller's side of a template's theme bundle: opening it from the device, placing
// its animated object in the preview, connecting its lyrics, overlay colours and animation to the
// song, and starting the preview.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/audio/AudioSyncColor.h"
#include "app/audio/LyricalSync.h"
#include "app/audio/OverlayColorSet.h"
#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "app/foundation/Const.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetBundle.h"

namespace zorvik {
namespace {

// "15", "2.5": the time limit as a person writes it.
std::string secondsOf(float seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

}  // namespace

eng::Routine FetchServerData::waitWithLimit(std::function<bool()> done, bool* inTime) {
    // Wall-clock time: the headless host's frames run faster than real time, and a decode
    // takes real time.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(0.0f, editorLoadTimeLimit)));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            *inTime = false;
            co_return;
        }
        co_await eng::nextFrame();
    }
    *inTime = true;
}

eng::Routine FetchServerData::downloadThemeBundle(std::string /*directoryVideoData*/) {
    if (LyricsThemeManager* themes = LyricsThemeManager::_instance.get()) {
        themes->setDetailsButtons();
    }
    if (!CacheNaming::isSafeFileName(bundle_asset_path)) {
        // The name comes from the catalogue and becomes a file under "/magic/".
        abandonTemplate("theme bundle name \"" + bundle_asset_path + "\" is not a plain file name");
        co_return;
    }
    const std::string file = Const::appDataStorePath + "/magic/" + bundle_asset_path;
    auto open = eng::AssetBundle::LoadFromFileAsync(file);
    co_await open;
    const std::shared_ptr<eng::AssetBundle> bundle = open->bundle();
    if (!bundle) {
        // A bundle cut short or damaged on the device would fail at every tap: it goes, so that
        // it is fetched again (once; a fresh copy that does not open either is given up).
        std::error_code ec;
        std::filesystem::remove(file, ec);
        const bool fetchedJustNow = refetchedBundle_ == bundle_asset_path;
        refetchedBundle_.clear();
        if (fetchedJustNow) {
            abandonTemplate("theme bundle " + file + " not opened: " + open->error());
            HomeVideo_Data::refreshShownButtons();
            co_return;
        }
        eng::Log::warning("theme bundle " + file + " not opened (" + open->error() +
                          "); downloading it again");
        const std::string name = bundle_asset_path;
        backBtnClickToEditScreen();
        eng::setActive(loadingScreen, false);
        fetchThemeBundleAgain(name);
        co_return;
    }
    refetchedBundle_.clear();
    // However the load ends, the bundle's file data goes; the objects made from it stay.
    const std::unique_ptr<eng::AssetBundle, void (*)(eng::AssetBundle*)> release(
        bundle.get(), [](eng::AssetBundle* opened) { opened->Unload(false); });
    auto load = bundle->LoadAssetAsync(bundle_asset_path);
    co_await load;
    const std::shared_ptr<eng::BundleAsset> asset = load->asset();
    if (!asset) {
        abandonTemplate(load->error());
        co_return;
    }

    bool songInTime = false;
    std::function<bool()> songArrived = [this] {
        return videoAudioClip != nullptr || !songLoadError_.empty();
    };
    co_await waitWithLimit(std::move(songArrived), &songInTime);
    if (!songInTime || !videoAudioClip) {
        abandonTemplate(songInTime ? songLoadError_
                                   : "the song did not load within " +
                                         secondsOf(editorLoadTimeLimit) + " s");
        co_return;
    }
    if (video_audioSource) {
        video_audioSource->setClip(videoAudioClip);
    }
    eng::Object* theme = nullptr;
    try {
        theme = &asset->instantiate(themeBundleParent.get());
    } catch (const std::exception& error) {
        abandonTemplate(error.what());
        co_return;
    }
    currentThemeBundleObject = theme;
    placeThemeObject(*theme);

    if (_lyrics) {
        isDone1 = false;
        bool answered = false;
        _lyrics->setDetailsButtons(lyrics_path, [this, &answered](bool loaded) {
            answered = true;
            isDone1 = loaded;
        });
        bool lyricsInTime = false;
        std::function<bool()> lyricsAnswered = [&answered] { return answered; };
        co_await waitWithLimit(std::move(lyricsAnswered), &lyricsInTime);
        if (!lyricsInTime) {
            abandonTemplate("the lyrics " + lyrics_path + " did not load within " +
                            secondsOf(editorLoadTimeLimit) + " s");
            co_return;
        }
        if (!isDone1) {
            // The template plays on without lyrics (the reason is in the log).
            _lyrics = nullptr;
        }
        if (!currentThemeBundleObject) {
            co_return;
        }
    }
    if (auto* animator = theme->getComponent<eng::Animator>()) {
        const std::shared_ptr<eng::AnimationClip> first = getAnimatorClipInfo(*animator);
        if (!first) {
            abandonTemplate("the theme animator of " + file + " plays no clip on its first layer");
            co_return;
        }
        videoAnimator = animator;
        m_ClipName = first->name();
        const float songLength = videoAudioClip->length();
        if (first->length() != songLength && songLength > 0.0f) {
            animator->speed = first->length() / songLength;
        }
    }
    theme->rectTransform().setLocalScale({1.0f, 1.0f, 1.0f});
    bundle->Unload(false);
    eng::setActive(videoEditingScreen, true);
    playMusicPlayer();
}

void FetchServerData::placeThemeObject(eng::Object& theme) {
    _lyrics = theme.getComponent<LyricalSync>();
    joinThemePhotoGroups(theme);
    const OverlayColorSet* colours = theme.getComponent<OverlayColorSet>();
    if (colours == nullptr || !overlayBg) {
        return;
    }
    if (!colours->beatColors.empty()) {
        overlayBg->restColor = colours->restColor;
        overlayBg->beatColors = colours->beatColors;
        overlayBg->setEnabled(true);
    } else {
        overlayBg->restColor = eng::Color::black();
        overlayBg->setEnabled(false);
    }
}

}  // namespace zorvik
