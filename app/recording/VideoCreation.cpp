/*
 * Fills and maintains the list of created videos. The first Start scans the video folder through
 * DirCount, which sorts what it finds and hands each video to addItem, while AddFile sends a
 * single new recording the same way but to the top. addItem copies the template, records the copy
 * in items_ and passes it the path and the player screen. LateUpdate then resizes the list's
 * content from the number of live items. items_ is the shared state, and its order has to match
 * the order on screen.
 */
#include "app/recording/VideoCreation.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/PreviewVideoPlayer.h"
#include "app/recording/VideoDetails.h"
#include "app/recording/VideoTitle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Registry.h"
#include "engine/platform/Services.h"
#include "engine/ui/GridLayoutGroup.h"

namespace zorvik {

void VideoCreation::Awake() {
    // The first instance keeps the shared reference; a second one leaves it as it is.
    if (!_instance) {
        _instance = this;
    }
}

std::string VideoCreation::videoFolder() {
    return FetchServerData::GetAndroidExternalStoragePath() + "/Zorvik - Quenlo Video/";
}

// The library component sits on the library screen, so its Start is the screen's first showing.
void VideoCreation::Start() {
    if (!scanned_) {
        DirCount(videoFolder());
    }
}

void VideoCreation::LateUpdate() {
    fitListToItems();
}

void VideoCreation::fitListToItems() {
    const eng::ui::GridLayoutGroup* grid =
        createdVideParent ? createdVideParent->getComponent<eng::ui::GridLayoutGroup>() : nullptr;
    if (grid == nullptr || grid->constraintCount <= 0) {
        return;
    }
    const auto columns = static_cast<std::size_t>(grid->constraintCount);
    // Integer division rounded up, so a part-filled row still counts: 7 items in 3 columns give (7
    // + 2) / 3 = 3 rows, and 6 items give 8 / 3 = 2.
    const std::size_t rows = (itemCount() + columns - 1) / columns;
    // One spacing is added per row, the last row included, so the content ends with a gap below
    // the last item.
    const float height = grid->padding.top + grid->padding.bottom +
                         static_cast<float>(rows) * (grid->cellSize.y + grid->spacing.y);
    eng::RectTransform& rect = createdVideParent->rectTransform();
    // This runs each frame, so the size is written only when the height has changed.
    if (rect.sizeDelta().y != height) {
        rect.setSizeDelta({rect.sizeDelta().x, height});
    }
}

void VideoCreation::DirCount(const std::string& myPath) {
    // Set before the folder is read, so a scan that fails or finds nothing still counts as done,
    // and hasScanned() sends later recordings to AddFile.
    scanned_ = true;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms report a missing or unreadable folder through error instead of
    // throwing, and the error test ends the loop.
    for (std::filesystem::directory_iterator it(myPath, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        // Hidden files are work in progress (a copy still under way), never a video to list.
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(kind) && !name.starts_with('.')) {
            files.push_back(it->path());
        }
    }
    // Not a return: files read before the failure are still listed.
    if (error) {
        eng::Log::warning("created videos: cannot list " + myPath + ": " + error.message());
    }
    if (files.empty()) {
        return;
    }
    eng::setActive(emptyBg, false);
    if (itemCount() == files.size()) {
        return;
    }
    // Newest first, as the user looks for the video just made.
    std::vector<std::pair<VideoTitle::Clock::time_point, std::filesystem::path>> videos;
    for (const std::filesystem::path& file : files) {
        // Case as written: ".MP4" is not listed.
        if (file.extension().string().find("mp4") != std::string::npos) {
            videos.emplace_back(VideoTitle::madeAt(file.string()), file);
        }
    }
    // Pairs compare by time first, and greater puts the latest time in front. Videos with the same
    // time fall back to their paths, in descending order.
    std::ranges::sort(videos, std::greater<>());
    for (const auto& [madeAt, file] : videos) {
        addItem(file.string(), false);
    }
}

void VideoCreation::AddFile(const std::string& newPath) {
    if (emptyBg && emptyBg->activeSelf()) {
        emptyBg->setActive(false);
    }
    addItem(newPath, true);
}

void VideoCreation::addItem(const std::string& path, bool first) {
    if (!createdVideo || !createdVideParent) {
        eng::Log::error("created videos: the library has no item template or list; " + path +
                        " not listed");
        return;
    }
    eng::Object& item = eng::instantiate(*createdVideo, createdVideParent.get());
    item.setName(std::filesystem::path(path).filename().string());
    // Switched on explicitly, so the copy shows even when the template itself is kept inactive.
    item.setActive(true);
    if (first) {
        item.setSiblingIndex(0);
        // Inserted at the front to mirror the sibling index above; listedPaths() reports the order
        // of items_, so the two must change together.
        items_.emplace(items_.begin(), &item);
    } else {
        items_.emplace_back(&item);
    }
    if (VideoDetails* details = item.getComponent<VideoDetails>()) {
        details->setData(path, PreviewCretion);
    } else {
        eng::Log::error("created videos: the item template has no VideoDetails");
    }
}

std::size_t VideoCreation::itemCount() const {
    // Entries are not erased from items_ when an item is destroyed, so this counts the refs that
    // still hold an object instead of using size().
    return static_cast<std::size_t>(std::ranges::count_if(
        items_, [](const eng::Ref<eng::Object>& item) { return bool(item); }));
}

std::vector<std::string> VideoCreation::listedPaths() const {
    std::vector<std::string> paths;
    for (const eng::Ref<eng::Object>& item : items_) {
        // The item is tested before use because the ref of a deleted item stays in items_.
        if (const VideoDetails* details = item ? item->getComponent<VideoDetails>() : nullptr) {
            paths.push_back(details->videoPath);
        }
    }
    return paths;
}

void VideoCreation::directPreview(const std::string& videoURLPath, bool directPlay) {
    eng::setActive(PreviewCretion, true);
    if (PreviewVideoPlayer* player =
            PreviewCretion ? PreviewCretion->getComponent<PreviewVideoPlayer>() : nullptr) {
        player->playVideoFromURL(videoURLPath, directPlay);
    }
}

void VideoCreation::shareApp() {
    eng::platform::Services::shareSheet().share({.text = Const::shareText(), .subject = "Share"});
}

void VideoCreation::registerType() {
    eng::Registry::instance()
        .add<VideoCreation>("VideoCreation")
        .field("createdVideo", &VideoCreation::createdVideo)
        .field("createdVideParent", &VideoCreation::createdVideParent)
        .field("PreviewCretion", &VideoCreation::PreviewCretion)
        .field("emptyBg", &VideoCreation::emptyBg)
        .method("shareApp", &VideoCreation::shareApp);
}

}  // namespace zorvik
