#pragma once

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/GalleryPhoto.h"
#include "engine/ui/RecycledListDataSource.h"

namespace eng::render {
class Texture;
}

namespace eng::ui {

class GalleryThumbnailRow;
class InputField;
class RecycledListView;
class Text;

// The in-app gallery, drawn like a phone's photo picker: a title bar with the request's title and
// a "Cancel" control, folder chips ("All" and every folder that holds photos), a grid of
// thumbnails newest first (rows recycled as the grid scrolls, thumbnails decoded on the image
// workers and kept in a small cache), an empty state that names the folder it looked in, and a
// field where a path can be typed or pasted and opened. The screen answers once: a tapped
// thumbnail or a confirmed path gives that path, Cancel or Escape gives "". It then destroys
// itself at the end of the frame. Objects scripts and tests find by name: "galleryPicker" (the
// root), "galleryTitle", "galleryCancel", "galleryChips" (a chip per folder, named by
// chipName()), "galleryGrid", "galleryEmpty", "galleryPath", "galleryOpen", "galleryStatus".
class GalleryScreen : public Component, public RecycledListDataSource {
  public:
    struct Setup {
        std::string title;
        std::filesystem::path folder;      // where it looked (the empty state names it)
        std::vector<GalleryPhoto> photos;  // newest first
        // When set, finds the photos instead (run off the main thread; the screen shows
        // "Looking for photos in ..." until it returns).
        std::function<std::vector<GalleryPhoto>()> find;
        // The system clipboard's text, for Ctrl+V in the path field (absent: no pasting).
        std::function<std::string()> readClipboard;
    };
    using AnswerHandler = std::function<void(const std::string&)>;

    static constexpr int kThumbnailSize = 256;
    static constexpr std::size_t kCachedThumbnails = 150;

    // Builds the screen under parent (a root canvas when parent is not inside one). onAnswer gets
    // the answer; onLost runs instead when the screen is destroyed before answering (its scene
    // went away).
    static GalleryScreen& open(Object& parent, Setup setup, AnswerHandler onAnswer,
                               std::function<void()> onLost = {});

    // Answers with a path ("" cancels) and closes; later calls do nothing.
    void answer(const std::string& path);
    void cancel() { answer({}); }
    bool answered() const { return answered_; }
    // True while the photos are still being looked for.
    bool searching() const { return search_ != nullptr; }
    // Closes without answering or calling either handler (the picker that opened it is going).
    void abandon();

    // Shows the photos of one folder ("" : all of them), as a tap on its chip does.
    void showFolder(const std::string& folder);
    const std::string& shownFolder() const { return folder_; }
    // The photos in the grid, in order.
    std::vector<std::filesystem::path> shownPaths() const;
    // The chip object of a folder ("" : "All"), or null.
    Object* chip(const std::string& folder) const;
    static std::string chipName(const std::string& folder);
    // The tile showing photo `index` of the grid when its row is on screen, or null.
    Object* tile(int index) const;
    // Opens what the path field holds, as its Open control does; a path that is not a file
    // shows why in the status line and keeps the screen open.
    void openTypedPath();
    const std::string& statusText() const;

    void Update() override;
    void OnDestroy() override;

    int numberOfCells(RecycledListView& list) override;
    float cellSize(RecycledListView& list, int dataIndex) override;
    RecycledListCell& cellView(RecycledListView& list, int dataIndex) override;

  private:
    void build();
    void buildTitleBar(Object& screen);
    void buildChips(Object& screen);
    void buildGrid(Object& screen);
    void buildPathBar(Object& screen);
    void addFolderChips();
    void startSearch();
    void pollSearch();
    void photosFound();
    GalleryThumbnailRow& makeRow(RecycledListView& list);
    void fillTile(GalleryThumbnailRow& row, int column, int photoIndex);
    void pollThumbnails();
    void pasteIntoPathField();
    std::shared_ptr<render::Texture> cachedThumbnail(const std::filesystem::path& path);
    void cacheThumbnail(const std::filesystem::path& path, std::shared_ptr<render::Texture> t);
    void markChips();
    void setStatus(const std::string& text);

    struct Search {
        std::mutex mutex;
        bool done = false;
        std::vector<GalleryPhoto> photos;
        std::string error;
    };

    Setup setup_;
    std::shared_ptr<Search> search_;
    AnswerHandler onAnswer_;
    std::function<void()> onLost_;
    bool answered_ = false;
    std::string folder_;
    std::vector<int> shown_;  // indices into setup_.photos
    Ref<RecycledListView> grid_;
    Ref<Text> empty_;
    Ref<Text> status_;
    Ref<InputField> pathField_;
    Ref<Object> chips_;
    std::vector<Ref<GalleryThumbnailRow>> rows_;
    // Thumbnails by file, most recently used first.
    std::list<std::pair<std::string, std::shared_ptr<render::Texture>>> cache_;
    std::unordered_map<std::string, decltype(cache_)::iterator> cacheIndex_;
};

}  // namespace eng::ui
