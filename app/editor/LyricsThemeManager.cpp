/*
 * Builds the button lists for magic effects and lyrics themes from JSON catalogues, and fetches
 * the thumbnails and bundles behind them. After a delay the categories are made first, then filled
 * with effects by name, and the lyrics list follows on its own. Thumbnails pass one at a time
 * through a queue, while each bundle download has its own routine and reports to the button that
 * asked for it. Both kinds arrive under a temporary name and are moved into place once complete.
 * An opened asset handed back to this class goes on to the FetchServerData controller, and a
 * serial number ties the waiting overlay to its time limit.
 */
#include "app/editor/LyricsThemeManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/catalogue/ToFileDownloadHandler.h"
#include "app/catalogue/TransferWatch.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/SetThemeDetailsOnButton.h"
#include "app/editor/ThemeScrollerBack.h"
#include "app/foundation/Const.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/AssetBundle.h"
#include "engine/platform/BundleCache.h"
#include "engine/platform/Services.h"
#include "engine/render/DownloadHandlerTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kListSuffix = "_ContentScroll";

std::string magicCategoryFile() {
    return Const::appDataStorePath + "/MagicEffects/" +
           CacheNaming::fileNameOf(Const::magic_effect_category_json);
}
std::string magicEffectFile() {
    return Const::appDataStorePath + "/MagicEffects/" +
           CacheNaming::fileNameOf(Const::magic_effect_data_json);
}
std::string lyricsThemeFile() {
    return Const::appDataStorePath + "/BeatEffects/" +
           CacheNaming::fileNameOf(Const::lyrics_content_data_json);
}

// The one array of a catalogue file, by key; empty (with the reason in the log) when the file is
// missing, unreadable or not of that shape, so a broken file leaves its list empty.
Json entriesOf(const std::string& file, const char* key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Json::array();
    }
    try {
        Json document = Json::parse(in);
        // The object check comes first because a catalogue may be valid JSON and still be a bare
        // array or value, which has no keys to look up.
        if (document.is_object() && document.contains(key) && document[key].is_array()) {
            return document[key];
        }
        eng::Log::warning("catalogue file " + file + " has no list \"" + key + "\"");
    } catch (const Json::exception& error) {
        eng::Log::warning("catalogue file " + file + " not read: " + error.what());
    }
    return Json::array();
}

// Every value is read as text; a missing or non-text value is empty.
std::string textOf(const Json& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key)) {
        return {};
    }
    const Json& value = entry[key];
    if (value.is_string()) {
        return value.get<std::string>();
    }
    // Null gives an empty text, but other values that are not strings come back in their JSON
    // form: the number 12 as "12", true as "true".
    return value.is_null() ? std::string() : value.dump();
}

std::string fileUrlOf(const std::string& path) {
    std::string url = "file://";
    for (const char c : path) {
        // A percent sign in the path would otherwise be read as the start of an escape in the URL:
        // "a%20b" has to become "a%2520b" to name the same file. Other characters are passed on
        // unchanged.
        url += c == '%' ? std::string("%25") : std::string(1, c);
    }
    return url;
}

// A row of buttons scrolls sideways: its content is as wide as the buttons it lays out.
void fitRow(eng::Object& content) {
    auto* row = content.getComponent<eng::ui::HorizontalLayoutGroup>();
    if (row == nullptr) {
        return;
    }
    // The sum is padding, button widths and the gaps between them. Three buttons of 100 with
    // padding 10 on both sides and spacing 5 give 20 + 300 + 10 = 330.
    float width = row->padding.left + row->padding.right;
    int shown = 0;
    for (const auto& child : content.children()) {
        // Hidden and already destroyed children add neither width nor a gap.
        if (child->activeSelf() && !child->isDestroyed()) {
            width += child->rectTransform().rect().width();
            ++shown;
        }
    }
    // An empty row has no gaps; without the lower bound of 0 it would subtract one spacing from
    // the padding.
    width += row->spacing * static_cast<float>(std::max(0, shown - 1));
    eng::RectTransform& rect = content.rectTransform();
    rect.setSizeDelta({width, rect.sizeDelta().y});
}

// The content of the scroll view inside a category's list.
eng::Object* listContent(eng::Object* list) {
    // Lists other than the first category's are made inactive, so the search has to include
    // inactive objects.
    auto* scroll = list ? list->getComponentInChildren<eng::ui::ScrollRect>(true) : nullptr;
    return scroll ? scroll->content.get() : nullptr;
}

}  // namespace

// The path ends in a slash because callers append the file name directly; thumbnailFolder does the
// same.
std::string LyricsThemeManager::bundleFolder(bool isLyrics) {
    return Const::appDataStorePath + (isLyrics ? "/beats/" : "/magic/");
}

std::string LyricsThemeManager::thumbnailFolder(bool isLyrics) {
    return Const::appDataStorePath +
           (isLyrics ? "/BeatEffects_Thumbnail/" : "/MagicEffects_Thumbnail/");
}

void LyricsThemeManager::Awake() {
    // The first manager to wake keeps the place; a later one does not replace it.
    if (!_instance) {
        _instance = this;
    }
}

void LyricsThemeManager::Start() {
    eng::BundleCache::ClearCache();
    startRoutine("firstBuild", firstBuild());
}

void LyricsThemeManager::OnDestroy() {
    // A second manager that never held the place must not clear it for the one that does.
    if (_instance.get() == this) {
        _instance = nullptr;
    }
}

// If setDetailsButtons was called during the delay, its own checks find the lists built and this
// late call adds nothing.
eng::Routine LyricsThemeManager::firstBuild() {
    co_await eng::seconds(kFirstBuildSeconds);
    setDetailsButtons();
}

// Builds the category buttons, their effects and the lyrics list, in that order. The checks at the
// top make repeated calls harmless once there is a category or a lyrics button; when neither
// catalogue gave an entry, a later call tries again.
void LyricsThemeManager::setDetailsButtons() {
    if (theme_catButton_catScrollParent && theme_catButton_catScrollParent->childCount() > 0) {
        return;
    }
    // Without any category the lyrics list is guarded on its own, so a later call does not add
    // its buttons a second time.
    if (setLyricsParentButton && setLyricsParentButton->childCount() > 1) {
        return;
    }
    theme_catButton_ScrollingObject.clear();
    // The effects file decides here, not the category file: without effects no category buttons
    // are made.
    if (fs::exists(magicEffectFile())) {
        const Json categories = entriesOf(magicCategoryFile(), "MAGIC_CATEGORY");
        // Counts the catalogue's entries, including those for which makeCategory gives up, so it
        // can be larger than the list of buttons.
        totalCategory = static_cast<std::int32_t>(categories.size());
        for (std::size_t i = 0; i < categories.size(); ++i) {
            makeCategory(static_cast<int>(i), textOf(categories[i], "name"),
                         textOf(categories[i], "image"));
        }
        // Effects find their category by the name of its button, so the buttons have to exist by
        // now.
        setThemes();
    }
    setThemesLoading();
}

// Makes one category as a pair, a button and the list it opens, and links the two. The button is
// recorded for setThemes only at the very end, so one without a Home_cat_button gets no effects
// there.
void LyricsThemeManager::makeCategory(int index, const std::string& name,
                                      const std::string& image) {
    if (!theme_catButton || !theme_catButton_catScrollTemplate) {
        eng::Log::error("the magic panel on " + gameObject().path() + " has no category templates");
        return;
    }
    eng::Object& button = eng::instantiate(*theme_catButton, theme_catButton_catScrollParent.get());
    // This name is also the key: setThemes and resetThemes compare it with an effect's
    // magic_cat_name.
    button.setName(name);
    button.setActive(true);
    if (eng::Object* label = button.findDeep("Label")) {
        if (auto* text = label->getComponent<eng::ui::Text>()) {
            text->setText(name);
        }
    }
    eng::Object& list =
        eng::instantiate(*theme_catButton_catScrollTemplate, theme_catButton_ScrollerParent.get());
    list.setName(name + kListSuffix);
    // The first category starts open, in step with its toggle, which is switched on further down.
    list.setActive(index == 0);
    eng::Object* selection =
        theme_catButton_ThemeSelection ? theme_catButton_ThemeSelection.get() : nullptr;
    eng::Object* lists =
        theme_catButton_ScrollerParent ? theme_catButton_ScrollerParent.get() : nullptr;
    if (auto* back = list.getComponentInChildren<ThemeScrollerBack>(true)) {
        back->ownParent = selection;
        back->themeButtonParent = lists;
    }
    auto* category = button.getComponent<Home_cat_button>();
    if (category == nullptr) {
        eng::Log::error("magic category button " + button.path() + " has no Home_cat_button");
        return;
    }
    // The icon's name comes from the catalogue; the button fetches it itself.
    if (!image.empty() && CacheNaming::isSafeFileName(image)) {
        category->catImg_path = Const::magic_effect_category_icon_path + image;
    }
    category->cat_ScrollerObject = &list;
    category->isThemeCat = true;
    category->ownParent = selection;
    category->themeButtonParent = lists;
    if (category->theToggle) {
        // Set without notifying, so the toggle's listeners do not take the initial state for a
        // tap.
        category->theToggle->setIsOnWithoutNotify(index == 0);
        category->theToggle->setGroup(theme_catButton_toggleGroup.get());
    }
    // Positions here can differ from those in the catalogue when an earlier category was skipped,
    // which is why effects are matched by name and not by index.
    theme_catButton_ScrollingObject.emplace_back(&button);
}

// Puts each effect into the category whose button bears its name. The search does not stop at the
// first match, so two categories with the same name both get the effect, and an effect whose
// category has no button is left out.
void LyricsThemeManager::setThemes() {
    const Json effects = entriesOf(magicEffectFile(), "MAGIC_CONTENT");
    for (const Json& entry : effects) {
        const std::string category = textOf(entry, "magic_cat_name");
        // Both limits are needed, since totalCategory may exceed the number of buttons made.
        for (int i = 0;
             i < totalCategory && i < static_cast<int>(theme_catButton_ScrollingObject.size());
             ++i) {
            eng::Object* button =
                theme_catButton_ScrollingObject[static_cast<std::size_t>(i)].get();
            if (button == nullptr || button->name() != category) {
                continue;
            }
            if (auto* cat = button->getComponent<Home_cat_button>()) {
                addMagicButton(*cat, textOf(entry, "magic_thumbnail"),
                               textOf(entry, "android_unity_asset"));
            }
        }
    }
}

// Adds one effect to the end of a category's list without looking for a button already there;
// callers decide whether the list may be filled.
void LyricsThemeManager::addMagicButton(Home_cat_button& category, const std::string& thumbnail,
                                        const std::string& bundle) {
    eng::Object* list = category.cat_ScrollerObject.get();
    auto* scroll = list ? list->getComponentInChildren<eng::ui::ScrollRect>(true) : nullptr;
    eng::Object* content = scroll ? scroll->content.get() : nullptr;
    if (content == nullptr || !setThemeTemplateButton) {
        eng::Log::error("magic category " + category.gameObject().name() + " has no list to fill");
        return;
    }
    eng::Object& button = eng::instantiate(*setThemeTemplateButton, content);
    button.setName(bundle);
    button.setActive(true);
    if (auto* toggle = button.getComponent<eng::ui::Toggle>()) {
        // The group sits on the list's own scroll view, so each category has a separate selection.
        toggle->setGroup(scroll->gameObject().getComponent<eng::ui::ToggleGroup>());
    }
    // The row is measured again after each button, so setThemes and resetThemes need no closing
    // step of their own.
    fitRow(*content);
    if (auto* details = button.getComponent<SetThemeDetailsOnButton>()) {
        details->imgPath = thumbnail;
        details->themeBundleURL = bundle;
        details->isLyrics = false;
        // Called last, once the picture, the bundle name and the kind are set on the button.
        details->setData();
    }
}

void LyricsThemeManager::resetThemeDetails(Home_cat_button& cat) {
    eng::Object* content = listContent(cat.cat_ScrollerObject.get());
    // Only an empty list is filled, so tapping a category again does not double its buttons. A
    // category without a list is passed over.
    if (content != nullptr && content->childCount() == 0) {
        resetThemes(cat.gameObject());
    }
}

// Reads the effects file again and adds those of this one category. It does not check for existing
// buttons; resetThemeDetails does that before calling.
void LyricsThemeManager::resetThemes(const eng::Object& catName) {
    auto* cat = catName.getComponent<Home_cat_button>();
    if (cat == nullptr) {
        return;
    }
    for (const Json& entry : entriesOf(magicEffectFile(), "MAGIC_CONTENT")) {
        if (textOf(entry, "magic_cat_name") == catName.name()) {
            addMagicButton(*cat, textOf(entry, "magic_thumbnail"),
                           textOf(entry, "android_unity_asset"));
        }
    }
}

// Appends a button for each lyrics theme, behind whatever the list already holds. The callers
// guard against doubling: setDetailsButtons stops when there is more than one child, and
// resetThemeButtons goes on only with exactly one.
void LyricsThemeManager::setThemesLoading() {
    if (!fs::exists(lyricsThemeFile()) || !setThemeTemplateButton) {
        return;
    }
    for (const Json& entry : entriesOf(lyricsThemeFile(), "LYRICS_CONTENT")) {
        eng::Object& button =
            eng::instantiate(*setThemeTemplateButton, setLyricsParentButton.get());
        const std::string bundle = textOf(entry, "android_unity_asset");
        button.setName(bundle);
        button.setActive(true);
        // The template is shared with the magic effects, so the lyrics size is set on each copy.
        button.rectTransform().setSizeDelta({kLyricsButtonWidth, kLyricsButtonHeight});
        if (auto* toggle = button.getComponent<eng::ui::Toggle>()) {
            toggle->setGroup(lyricsToggleGrp.get());
        }
        if (auto* details = button.getComponent<SetThemeDetailsOnButton>()) {
            details->imgPath = textOf(entry, "lyrics_thumbnail");
            details->themeBundleURL = bundle;
            details->isLyrics = true;
            details->setData();
        }
    }
    if (setLyricsParentButton) {
        // One measurement after the loop is enough here, because the buttons are added together;
        // the "None" button counts in the width too.
        fitRow(*setLyricsParentButton);
    }
}

void LyricsThemeManager::resetThemeButtons() {
    if (setLyricsParentButton && setLyricsParentButton->childCount() == 1) {
        setThemesLoading();
    }
}

// ---- thumbnails ------------------------------------------------------------------------------

void LyricsThemeManager::setThemeTexture(const std::string& url, eng::Ref<eng::Object> themeImg,
                                         bool isMagic) {
    // The job is queued before the check, so a loop that is already running picks it up and no
    // second one is started.
    thumbnails_.push_back({url, std::move(themeImg), isMagic});
    if (!isRoutineRunning("loadThumbnails")) {
        startRoutine("loadThumbnails", loadThumbnails());
    }
}

eng::Routine LyricsThemeManager::loadThumbnails() {
    while (!thumbnails_.empty()) {
        // The job is taken out of the queue before the wait, so this routine owns it while new
        // thumbnails are being added.
        ThumbnailJob job = std::move(thumbnails_.front());
        thumbnails_.pop_front();
        co_await loadThumbnail(job.url, job.themeImg, job.isLyrics);
    }
}

// The text and the reference are taken by value, because the routine lives on across its waits,
// after the caller's variables may be gone. Whether the picture was cached, fetched or failed, it
// ends by making the target visible.
eng::Routine LyricsThemeManager::loadThumbnail(std::string url, eng::Ref<eng::Object> themeImg,
                                               bool isLyrics) {
    if (!CacheNaming::isSafeFileName(url)) {
        // The name comes from the catalogue and becomes a file in the cache folder.
        eng::Log::warning("thumbnail name \"" + url + "\" is not a plain file name; not fetched");
        eng::setActive(themeImg, true);
        co_return;
    }
    const std::string cached = thumbnailFolder(isLyrics) + url;
    // A thumbnail already on the device is not asked for again; its file name is the cache key.
    if (!fs::exists(cached)) {
        auto request = FetchServerData::standardRequest(
            (isLyrics ? Const::lyrics_image_path : Const::magic_image_path) + url);
        // Into the cache under a temporary name, which becomes the cached file once whole.
        const std::string arriving = CacheNaming::downloadingPathOf(cached);
        request->downloadHandler = std::make_unique<ToFileDownloadHandler>(arriving);
        request->SendWebRequest();
        co_await TransferWatch::await(request);
        if (TransferWatch::failedFileDownload(*request)) {
            eng::Log::warning("thumbnail " + request->url() + " not fetched: " + request->error());
            std::error_code ec;
            // The error code form does not throw when the download ended before any file was made.
            fs::remove(arriving, ec);
        } else {
            CacheNaming::moveIntoPlace(arriving, cached);
        }
    }
    // Checked anew, since the download above may have failed; the button may also have been
    // destroyed during the wait.
    if (fs::exists(cached) && themeImg) {
        auto load = eng::render::DownloadHandlerTexture::GetTexture(fileUrlOf(cached));
        load->SendWebRequest();
        co_await load;
        auto texture = eng::render::DownloadHandlerTexture::GetContent(*load);
        if (!texture) {
            eng::Log::warning("thumbnail " + cached + " not shown: " + load->error());
        } else if (themeImg) {
            if (auto* image = themeImg->getComponent<eng::ui::Image>()) {
                image->setTexture(texture);
            }
        }
        co_await eng::endOfFrame();
    }
    eng::setActive(themeImg, true);
}

// ---- bundles ---------------------------------------------------------------------------------

void LyricsThemeManager::fetchTheme(const std::string& themeBundleURL,
                                    eng::Ref<SetThemeDetailsOnButton> theme,
                                    eng::Ref<eng::ui::Text> downloadPercentage1,
                                    const std::string& imagePath, bool isMagic) {
    // The counter gives each download a name of its own ("fetchTheme1", "fetchTheme2"), so several
    // can run side by side without sharing one routine name.
    startRoutine("fetchTheme" + std::to_string(++routineCounter_),
                 downloadBundle(themeBundleURL, theme, downloadPercentage1, imagePath, isMagic));
}

// Fetches one bundle, opens it and gives its asset to the button that asked. The steps depend on
// each other: download to a temporary name, move into place, open, load the asset, release the
// bundle. The arguments are copies because the caller returns long before the end.
eng::Routine LyricsThemeManager::downloadBundle(std::string themeBundleURL,
                                                eng::Ref<SetThemeDetailsOnButton> theme,
                                                eng::Ref<eng::ui::Text> downloadPercentage1,
                                                std::string imagePath, bool isLyrics) {
    // The common way out for failures: log, message, button told, overlay taken down. The button
    // is checked because it may have been destroyed while the download ran.
    const auto fail = [&](const char* message, const std::string& reason) {
        eng::Log::warning("effect " + themeBundleURL + ": " + reason);
        eng::platform::Services::toast().show(message);
        if (theme) {
            theme->downloadFailed();
        }
        hideSettingOverlay();
    };
    // The name becomes part of a local path and of an address, so it is checked before either is
    // built.
    if (!CacheNaming::isSafeFileName(themeBundleURL)) {
        fail(kNotDownloaded, "the name is not a plain file name; not downloaded");
        co_return;
    }
    co_await eng::until([] { return eng::BundleCache::ready(); });
    const std::string localPath = bundleFolder(isLyrics) + themeBundleURL;
    const std::string address =
        (isLyrics ? Const::lyrics_bundle_path : Const::magic_bundle_path) + themeBundleURL;
    auto request = FetchServerData::standardRequest(address);
    const std::string arriving = CacheNaming::downloadingPathOf(localPath);
    request->downloadHandler = std::make_unique<ToFileDownloadHandler>(arriving);
    request->SendWebRequest();
    // Either branch waits for the download itself; showProgress also writes the percentage while
    // it waits.
    if (downloadPercentage1) {
        co_await showProgress(request, address, downloadPercentage1);
    } else {
        co_await TransferWatch::await(request);
    }
    if (TransferWatch::failedFileDownload(*request)) {
        // The reason is put together before Abort, so the message tells why the download failed
        // and not that it was aborted.
        const std::string reason = request->url() + " not downloaded: " + request->error();
        request->Abort();
        std::error_code ec;
        fs::remove(arriving, ec);
        fail(kNotDownloaded, reason);
        co_return;
    }
    // Lets go of the request, and with it the handler writing the file, before that file is
    // renamed.
    request.reset();
    CacheNaming::moveIntoPlace(arriving, localPath);

    auto open = eng::AssetBundle::LoadFromFileAsync(localPath);
    co_await open;
    const std::shared_ptr<eng::AssetBundle> bundle = open->bundle();
    std::shared_ptr<eng::BundleAsset> asset;
    std::string error = open->error();
    if (bundle) {
        // The asset inside the bundle is looked up by the same name as the bundle file.
        auto load = bundle->LoadAssetAsync(themeBundleURL);
        co_await load;
        asset = load->asset();
        // Once the bundle has opened, the error from loading the asset replaces the one from
        // opening, so the message fits the step that failed.
        error = load->error();
        // With false the bundle is released but the asset loaded from it stays usable; the button
        // receives that asset below.
        bundle->Unload(false);
    }
    if (!asset) {
        // A file that does not open is not kept: the next tap downloads it again.
        std::error_code ec;
        fs::remove(localPath, ec);
        fail(kNotOpened, error);
        co_return;
    }
    if (theme) {
        // The second argument tells the button whether its percentage text still exists at this
        // point, not whether one was given at the start.
        theme->downloaded(asset, downloadPercentage1 != nullptr);
    }
    if (!imagePath.empty() && theme) {
        theme->gameObject().setActive(true);
    }
    hideSettingOverlay();
    co_await eng::endOfFrame();
}

// Waits for the download to end and writes its progress each frame. The total comes from a
// separate HEAD request; until that is answered, or if it gives no usable length, the text stays
// at zero percent.
eng::Routine LyricsThemeManager::showProgress(std::shared_ptr<eng::net::WebRequest> download,
                                              std::string url, eng::Ref<eng::ui::Text> text) {
    totalData = 0;
    const auto show = [&](double ratio) {
        // The text can disappear with its button during the download; the transfer is still
        // followed to its end.
        if (text) {
            text->setText(eng::DotNetFormat::format("{0:P1}", {ratio}));
        }
    };
    show(0.0);
    // The size query runs beside the download it measures.
    auto size = eng::net::WebRequest::Head(url);
    size->SendWebRequest();
    bool sizeAnswered = false;
    while (!download->isDone()) {
        // The flag makes the answer count once; without it the message or log line would repeat on
        // each frame.
        if (!sizeAnswered && size->isDone()) {
            sizeAnswered = true;
            if (size->GetResponseHeaders().empty()) {
                eng::Log::error("response header is null");
            } else if (const auto length = size->GetResponseHeader("Content-Length");
                       !length || length->empty()) {
                eng::platform::Services::toast().show(kNoLength);
            } else {
                try {
                    totalData = std::stoull(*length);
                } catch (const std::exception&) {
                    // A length that is not a number is treated like an unknown one, and the
                    // percentage is not updated.
                    totalData = 0;
                }
            }
        }
        // Zero stands for an unknown total and must not reach the division. With 512 of 2048 bytes
        // the ratio is 0.25, shown as 25.0 percent.
        if (totalData != 0) {
            show(static_cast<float>(static_cast<double>(download->downloadedBytes()) /
                                    static_cast<double>(totalData)));
        }
        co_await eng::nextFrame();
    }
    // A short download can end before its size query is answered (the server's workers may all
    // be busy with other requests): its own answer tells whether a length came.
    if (!sizeAnswered && !TransferWatch::failedFileDownload(*download)) {
        if (const auto length = download->GetResponseHeader("Content-Length");
            !length || length->empty()) {
            eng::platform::Services::toast().show(kNoLength);
        }
    }
    // The loop may end before it has shown the last bytes, so a full 100 percent is written here,
    // but only for a successful download of known size.
    if (totalData != 0 && !TransferWatch::failedFileDownload(*download)) {
        show(1.0);
    }
    // The final value gets the rest of this frame before the caller goes on to open the bundle.
    co_await eng::endOfFrame();
}

// ---- applying --------------------------------------------------------------------------------

void LyricsThemeManager::setNewMagicTheme(const std::shared_ptr<eng::BundleAsset>& g) {
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        // No parent is given, so the controller uses its own theme layer, where the first child is
        // replaced by the new effect.
        controller->setNewLyricsTheme(g, nullptr, true, false);
    }
}

void LyricsThemeManager::setNewLyricsTheme(const std::shared_ptr<eng::BundleAsset>& g) {
    // The holder is switched on before the copy is placed in it. It is both the new parent and the
    // layer whose previous theme is removed, so the magic effect underneath stays.
    eng::setActive(lyricsThemeHolder, true);
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->setNewLyricsTheme(g, lyricsThemeHolder.get(), true, true);
    }
}

void LyricsThemeManager::showSettingOverlay() {
    eng::setActive(DataSettingLoading, true);
    // Each showing gets a new serial, and its timer keeps that number to know later whether it is
    // still the current one.
    startRoutine("settingTimeOut", settingTimeOut(++overlaySerial_));
}

void LyricsThemeManager::hideSettingOverlay() {
    // Raising the serial outdates a timer that is still waiting, so it cannot close an overlay
    // shown later.
    ++overlaySerial_;
    eng::setActive(DataSettingLoading, false);
}

eng::Routine LyricsThemeManager::settingTimeOut(std::uint64_t serial) {
    // Real time: a download or a bundle opening takes real time, not frames.
    co_await eng::realtimeSeconds(settingTimeLimit);
    // An example: the overlay is shown with serial 1, hidden (2) and shown again (3). The first
    // timer wakes with 1, finds 3 and does nothing; only the timer holding 3 may take this overlay
    // down.
    if (serial == overlaySerial_ && DataSettingLoading && DataSettingLoading->activeSelf()) {
        eng::Log::warning("setting an effect took over " + std::to_string(settingTimeLimit) +
                          " s; the screen is given back");
        hideSettingOverlay();
    }
}

// Makes the object references and the time limit known to the registry by name, along with two
// methods. The category button list, totalCategory and totalData are left out, as the code above
// fills them while running.
void LyricsThemeManager::registerType() {
    eng::Registry::instance()
        .add<LyricsThemeManager>("LyricsThemeManager")
        .field("theme_catButton", &LyricsThemeManager::theme_catButton)
        .field("theme_catButton_catScrollParent",
               &LyricsThemeManager::theme_catButton_catScrollParent)
        .field("theme_catButton_toggleGroup", &LyricsThemeManager::theme_catButton_toggleGroup)
        .field("theme_catButton_catScrollTemplate",
               &LyricsThemeManager::theme_catButton_catScrollTemplate)
        .field("theme_catButton_ScrollerParent",
               &LyricsThemeManager::theme_catButton_ScrollerParent)
        .field("theme_catButton_ThemeSelection",
               &LyricsThemeManager::theme_catButton_ThemeSelection)
        .field("setThemeTemplateButton", &LyricsThemeManager::setThemeTemplateButton)
        .field("setLyricsParentButton", &LyricsThemeManager::setLyricsParentButton)
        .field("lyricsToggleGrp", &LyricsThemeManager::lyricsToggleGrp)
        .field("lyricsThemeHolder", &LyricsThemeManager::lyricsThemeHolder)
        .field("DataSettingLoading", &LyricsThemeManager::DataSettingLoading)
        .field("settingTimeLimit", &LyricsThemeManager::settingTimeLimit)
        .method("setDetailsButtons", &LyricsThemeManager::setDetailsButtons)
        .method("resetThemeButtons", &LyricsThemeManager::resetThemeButtons);
}

}  // namespace zorvik
