#include "engine/ui/GalleryScreen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/ImageDecodeQueue.h"
#include "engine/render/ImageFileLoader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GalleryThumbnailRow.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RecycledListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace eng::ui {
namespace {

namespace fs = std::filesystem;

const Color kBackground = Color::fromBytes(0x12, 0x11, 0x18);
const Color kBar = Color::fromBytes(0x1D, 0x1B, 0x26);
const Color kInk = Color::fromBytes(0xF4, 0xF2, 0xFA);
const Color kMuted = Color::fromBytes(0x9A, 0x96, 0xAC);
const Color kAccent = Color::fromBytes(0x8B, 0x6C, 0xF6);
const Color kChip = Color::fromBytes(0x2A, 0x27, 0x36);
const Color kPlaceholder = Color::fromBytes(0x26, 0x24, 0x30);

constexpr float kTitleBarHeight = 120.0f;
constexpr float kChipRowHeight = 84.0f;
constexpr float kPathBarHeight = 150.0f;
constexpr float kTileGap = 4.0f;
constexpr float kRowHeight = 240.0f;

// A rect hanging from the top edge of parent: x, y from its top-left corner; a width of 0
// stretches it across.
Object& topNode(Object& parent, const std::string& name, float x, float y, float w, float h) {
    Object& o = Object::create(name, &parent);
    RectTransform& r = o.rectTransform();
    if (w <= 0.0f) {
        r.setAnchors({0, 1}, {1, 1});
        r.setPivot({0.5f, 1.0f});
        r.setSizeDelta({-2.0f * x, h});
        r.setAnchoredPosition({0.0f, -y});
    } else {
        r.setAnchors({0, 1}, {0, 1});
        r.setPivot({0.0f, 1.0f});
        r.setSizeDelta({w, h});
        r.setAnchoredPosition({x, -y});
    }
    return o;
}

// A rect covering parent, inset by left, top, right, bottom.
Object& fillNode(Object& parent, const std::string& name, float left, float top, float right,
                 float bottom) {
    Object& o = Object::create(name, &parent);
    RectTransform& r = o.rectTransform();
    r.setAnchors({0, 0}, {1, 1});
    r.setOffsetMin({left, bottom});
    r.setOffsetMax({-right, -top});
    return o;
}

Image& paint(Object& o, Color color, float radius = 0.0f, bool raycast = false) {
    Image& image = o.addComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = raycast;
    return image;
}

Text& write(Object& o, const std::string& content, float size, Color color,
            render::TextAnchor alignment = render::TextAnchor::MiddleLeft,
            render::FontStyle style = render::FontStyle::Normal) {
    Text& text = o.addComponent<Text>();
    text.text = content;
    text.fontSize = size;
    text.color = color;
    text.alignment = alignment;
    text.fontStyle = style;
    text.raycastTarget = false;
    return text;
}

// Pasted paths often come quoted, as a file:// address or from the home folder.
fs::path cleanTypedPath(std::string text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::ranges::find_if(text, notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    if (text.rfind("file://", 0) == 0) {
        text = text.substr(7);
    }
    if (text.rfind("~/", 0) == 0) {
        if (const char* home = std::getenv("HOME")) {
            text = std::string(home) + text.substr(1);
        }
    }
    return fs::path(text);
}

}  // namespace

GalleryScreen& GalleryScreen::open(Object& parent, Setup setup, AnswerHandler onAnswer,
                                   std::function<void()> onLost) {
    Object& root = Object::create("galleryPicker", &parent);
    if (parent.getComponentInParent<Canvas>() != nullptr) {
        RectTransform& r = root.rectTransform();
        r.setAnchors({0, 0}, {1, 1});
        r.setSizeDelta({});
        r.setAnchoredPosition({});
    } else {
        root.addComponent<Canvas>();
    }
    GalleryScreen& screen = root.addComponent<GalleryScreen>();
    screen.setup_ = std::move(setup);
    screen.onAnswer_ = std::move(onAnswer);
    screen.onLost_ = std::move(onLost);
    screen.build();
    return screen;
}

void GalleryScreen::build() {
    Object& screen = fillNode(gameObject(), "Screen", 0, 0, 0, 0);
    paint(screen, kBackground, 0.0f, true);  // takes every tap the controls do not
    buildTitleBar(screen);
    buildChips(screen);
    buildGrid(screen);
    buildPathBar(screen);
    if (setup_.find) {
        startSearch();
    } else {
        photosFound();
    }
}

void GalleryScreen::startSearch() {
    search_ = std::make_shared<Search>();
    // Walking a big Pictures folder reads the start of every file: on the image workers, so the
    // screen is up at once and says where it is looking meanwhile.
    render::ImageDecodeQueue::instance().post([search = search_, find = setup_.find] {
        std::vector<GalleryPhoto> photos;
        std::string error;
        try {
            photos = find();
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::lock_guard lock(search->mutex);
        search->photos = std::move(photos);
        search->error = std::move(error);
        search->done = true;
    });
    empty_->setText("Looking for photos in " + setup_.folder.string() + "\u2026");
    empty_->gameObject().setActive(true);
}

void GalleryScreen::pollSearch() {
    if (!search_) {
        return;
    }
    std::unique_lock lock(search_->mutex, std::try_to_lock);
    if (!lock.owns_lock() || !search_->done) {
        return;
    }
    setup_.photos = std::move(search_->photos);
    if (!search_->error.empty()) {
        Log::warning("gallery: cannot look through " + setup_.folder.string() + ": " +
                     search_->error);
    }
    lock.unlock();
    search_.reset();
    photosFound();
}

void GalleryScreen::photosFound() {
    empty_->setText("No photos in " + setup_.folder.string());
    addFolderChips();
    showFolder({});
}

void GalleryScreen::buildTitleBar(Object& screen) {
    Object& bar = topNode(screen, "TitleBar", 0, 0, 0, kTitleBarHeight);
    paint(bar, kBar);
    write(topNode(bar, "galleryTitle", 170, 0, 0, kTitleBarHeight), setup_.title, 32, kInk,
          render::TextAnchor::MiddleCenter, render::FontStyle::Bold);
    Object& cancel = topNode(bar, "galleryCancel", 16, 24, 150, 72);
    paint(cancel, Color::clear(), 36.0f, true);
    write(topNode(cancel, "Label", 0, 0, 150, 72), "Cancel", 28, kAccent,
          render::TextAnchor::MiddleCenter, render::FontStyle::Bold);
    cancel.addComponent<Button>().onClick.addListener([self = Ref<GalleryScreen>(this)] {
        if (self) {
            self->cancel();
        }
    });
}

std::string GalleryScreen::chipName(const std::string& folder) {
    std::string name = folder.empty() ? std::string("All") : folder;
    std::ranges::replace(name, '/', '>');  // object paths use '/'
    return "chip " + name;
}

void GalleryScreen::buildChips(Object& screen) {
    Object& row = topNode(screen, "galleryChips", 0, kTitleBarHeight, 0, kChipRowHeight);
    paint(row, kBackground, 0.0f, true);
    row.addComponent<Mask>().showMaskGraphic = true;
    Object& content = topNode(row, "Content", 0, 0, 10, kChipRowHeight);
    ScrollRect& scroll = row.addComponent<ScrollRect>();
    scroll.vertical = false;
    scroll.content.reset(&content);
    chips_.reset(&content);
}

void GalleryScreen::addFolderChips() {
    Object& content = *chips_;
    std::vector<std::string> folders{""};
    for (const GalleryPhoto& photo : setup_.photos) {
        if (!photo.folder.empty() && std::ranges::find(folders, photo.folder) == folders.end()) {
            folders.push_back(photo.folder);
        }
    }
    std::sort(folders.begin() + 1, folders.end());
    float x = 24.0f;
    for (const std::string& folder : folders) {
        const std::string label = folder.empty() ? "All" : folder;
        const float width = 48.0f + 14.0f * static_cast<float>(label.size());
        Object& chip = topNode(content, chipName(folder), x, 14, width, 56);
        Image& back = paint(chip, kChip, 28.0f, true);
        write(topNode(chip, "Label", 0, 0, width, 56), label, 24, kInk,
              render::TextAnchor::MiddleCenter);
        Button& button = chip.addComponent<Button>();
        button.targetGraphic.reset(&back);
        button.onClick.addListener([self = Ref<GalleryScreen>(this), folder] {
            if (self) {
                self->showFolder(folder);
            }
        });
        x += width + 12.0f;
    }
    content.rectTransform().setSizeDelta({x + 12.0f, kChipRowHeight});
}

void GalleryScreen::buildGrid(Object& screen) {
    const float top = kTitleBarHeight + kChipRowHeight;
    Object& view = fillNode(screen, "galleryGrid", 0, top, 0, kPathBarHeight);
    paint(view, kBackground, 0.0f, true);
    view.addComponent<Mask>().showMaskGraphic = true;
    Object& content = Object::create("Content", &view);
    ScrollRect& scroll = view.addComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.content.reset(&content);
    RecycledListView& list = view.addComponent<RecycledListView>();
    list.spacing = kTileGap;
    list.lookAhead = kRowHeight;
    grid_.reset(&list);
    Object& empty = fillNode(screen, "galleryEmpty", 48, top, 48, kPathBarHeight);
    empty_.reset(&write(empty, "", 28, kMuted, render::TextAnchor::MiddleCenter));
    list.setDataSource(this);
}

void GalleryScreen::buildPathBar(Object& screen) {
    Object& bar = Object::create("PathBar", &screen);
    RectTransform& r = bar.rectTransform();
    r.setAnchors({0, 0}, {1, 0});
    r.setPivot({0.5f, 0.0f});
    r.setSizeDelta({0, kPathBarHeight});
    r.setAnchoredPosition({});
    paint(bar, kBar, 0.0f, true);
    Object& frame = topNode(bar, "galleryPath", 24, 18, 500, 64);
    paint(frame, kChip, 18.0f, true);
    InputField& field = frame.addComponent<InputField>();
    Text& placeholder =
        write(topNode(frame, "Placeholder", 20, 0, 460, 64), "Type or paste a path", 24, kMuted);
    Text& typed = write(topNode(frame, "Text", 20, 0, 460, 64), "", 24, kInk);
    field.textComponent.reset(&typed);
    field.placeholder.reset(&placeholder);
    field.caretColor = kAccent;
    field.onSubmit.addListener([self = Ref<GalleryScreen>(this)](const std::string&) {
        if (self) {
            self->openTypedPath();
        }
    });
    pathField_.reset(&field);
    Object& open = topNode(bar, "galleryOpen", 540, 18, 156, 64);
    Image& back = paint(open, kAccent, 32.0f, true);
    write(topNode(open, "Label", 0, 0, 156, 64), "Open", 26, Color::white(),
          render::TextAnchor::MiddleCenter, render::FontStyle::Bold);
    Button& button = open.addComponent<Button>();
    button.targetGraphic.reset(&back);
    button.onClick.addListener([self = Ref<GalleryScreen>(this)] {
        if (self) {
            self->openTypedPath();
        }
    });
    status_.reset(&write(topNode(bar, "galleryStatus", 24, 92, 0, 44), "", 22, kMuted));
}

void GalleryScreen::showFolder(const std::string& folder) {
    folder_ = folder;
    shown_.clear();
    for (std::size_t i = 0; i < setup_.photos.size(); ++i) {
        if (folder.empty() || setup_.photos[i].folder == folder) {
            shown_.push_back(static_cast<int>(i));
        }
    }
    if (empty_) {
        empty_->gameObject().setActive(shown_.empty());
    }
    markChips();
    if (grid_) {
        grid_->reloadData();
    }
}

void GalleryScreen::markChips() {
    if (!chips_) {
        return;
    }
    for (const auto& chip : chips_->children()) {
        if (auto* image = chip->getComponent<Image>()) {
            image->color = chip->name() == chipName(folder_) ? kAccent : kChip;
        }
    }
}

std::vector<fs::path> GalleryScreen::shownPaths() const {
    std::vector<fs::path> paths;
    paths.reserve(shown_.size());
    for (int i : shown_) {
        paths.push_back(setup_.photos[static_cast<std::size_t>(i)].path);
    }
    return paths;
}

Object* GalleryScreen::chip(const std::string& folder) const {
    return chips_ ? chips_->find(chipName(folder)) : nullptr;
}

Object* GalleryScreen::tile(int index) const {
    const int row = index / GalleryThumbnailRow::kColumns;
    for (const Ref<GalleryThumbnailRow>& r : rows_) {
        if (r && r->gameObject().activeInHierarchy() && r->dataIndex() == row &&
            grid_->activeCell(row) == r.get()) {
            return r->tiles[static_cast<std::size_t>(index % GalleryThumbnailRow::kColumns)]
                .object.get();
        }
    }
    return nullptr;
}

int GalleryScreen::numberOfCells(RecycledListView& /*list*/) {
    const int columns = GalleryThumbnailRow::kColumns;
    return (static_cast<int>(shown_.size()) + columns - 1) / columns;
}

float GalleryScreen::cellSize(RecycledListView& /*list*/, int /*dataIndex*/) {
    return kRowHeight;
}

RecycledListCell& GalleryScreen::cellView(RecycledListView& list, int dataIndex) {
    auto* row =
        static_cast<GalleryThumbnailRow*>(list.dequeueCell(GalleryThumbnailRow::kIdentifier));
    if (row == nullptr) {
        row = &makeRow(list);
    }
    for (int column = 0; column < GalleryThumbnailRow::kColumns; ++column) {
        fillTile(*row, column, dataIndex * GalleryThumbnailRow::kColumns + column);
    }
    return *row;
}

GalleryThumbnailRow& GalleryScreen::makeRow(RecycledListView& list) {
    Object* content = list.scrollRect() != nullptr ? list.scrollRect()->content.get() : nullptr;
    Object& o = Object::create("Row", content != nullptr ? content : &list.gameObject());
    auto& row = o.addComponent<GalleryThumbnailRow>();
    row.cellIdentifier = GalleryThumbnailRow::kIdentifier;
    const float columns = GalleryThumbnailRow::kColumns;
    for (int column = 0; column < GalleryThumbnailRow::kColumns; ++column) {
        // Each tile takes an equal share of the row's width, whatever the screen's.
        Object& t = Object::create("Thumb" + std::to_string(column), &o);
        RectTransform& r = t.rectTransform();
        r.setAnchors({static_cast<float>(column) / columns, 0},
                     {static_cast<float>(column + 1) / columns, 1});
        r.setOffsetMin({kTileGap / 2, 0});
        r.setOffsetMax({-kTileGap / 2, 0});
        Image& image = paint(t, kPlaceholder, 6.0f, true);
        image.cropToFill = true;
        Button& button = t.addComponent<Button>();
        button.onClick.addListener(
            [self = Ref<GalleryScreen>(this), cell = Ref<GalleryThumbnailRow>(&row), column] {
                if (self && cell) {
                    const fs::path& path = cell->tiles[static_cast<std::size_t>(column)].path;
                    if (!path.empty()) {
                        self->answer(path.string());
                    }
                }
            });
        auto& tile = row.tiles[static_cast<std::size_t>(column)];
        tile.object.reset(&t);
        tile.image.reset(&image);
        tile.button.reset(&button);
    }
    rows_.emplace_back(&row);
    return row;
}

void GalleryScreen::fillTile(GalleryThumbnailRow& row, int column, int photoIndex) {
    auto& tile = row.tiles[static_cast<std::size_t>(column)];
    const bool present = photoIndex < static_cast<int>(shown_.size());
    tile.object->setActive(present);
    if (!present) {
        tile.path.clear();
        tile.loading.reset();
        return;
    }
    const GalleryPhoto& photo =
        setup_.photos[static_cast<std::size_t>(shown_[static_cast<std::size_t>(photoIndex)])];
    if (tile.path == photo.path && (tile.loading || tile.image->texture())) {
        return;  // already showing it, or on its way
    }
    tile.path = photo.path;
    tile.loading.reset();  // a decode for the photo this tile showed before is no longer wanted
    if (std::shared_ptr<render::Texture> cached = cachedThumbnail(photo.path)) {
        tile.image->setTexture(cached);
        tile.image->color = Color::white();
        return;
    }
    tile.image->setTexture(nullptr);
    tile.image->color = kPlaceholder;
    render::DecodeOptions options;
    options.maxSize = kThumbnailSize;
    options.readable = false;
    tile.loading = render::ImageFileLoader::load(photo.path, options);
}

void GalleryScreen::pollThumbnails() {
    for (const Ref<GalleryThumbnailRow>& row : rows_) {
        if (!row) {
            continue;
        }
        for (auto& tile : row->tiles) {
            if (!tile.loading || !tile.loading->isDone()) {
                continue;
            }
            if (std::shared_ptr<render::Texture> thumbnail = tile.loading->texture()) {
                cacheThumbnail(tile.path, thumbnail);
                tile.image->setTexture(std::move(thumbnail));
                tile.image->color = Color::white();
            } else {
                // The tile stays a plain placeholder; the reason goes to the log once.
                Log::warning("gallery: no thumbnail for " + tile.loading->error());
            }
            tile.loading.reset();
        }
    }
}

std::shared_ptr<render::Texture> GalleryScreen::cachedThumbnail(const fs::path& path) {
    auto it = cacheIndex_.find(path.string());
    if (it == cacheIndex_.end()) {
        return nullptr;
    }
    cache_.splice(cache_.begin(), cache_, it->second);
    return it->second->second;
}

void GalleryScreen::cacheThumbnail(const fs::path& path, std::shared_ptr<render::Texture> t) {
    const std::string key = path.string();
    if (cacheIndex_.contains(key)) {
        return;
    }
    cache_.emplace_front(key, std::move(t));
    cacheIndex_[key] = cache_.begin();
    while (cache_.size() > kCachedThumbnails) {
        cacheIndex_.erase(cache_.back().first);
        cache_.pop_back();
    }
}

void GalleryScreen::openTypedPath() {
    if (!pathField_) {
        return;
    }
    const fs::path path = cleanTypedPath(pathField_->text());
    if (path.empty()) {
        setStatus("Type the path of a photo first.");
        return;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        setStatus("No file at " + path.string());
        return;
    }
    answer(path.string());
}

const std::string& GalleryScreen::statusText() const {
    static const std::string none;
    return status_ ? status_->text : none;
}

void GalleryScreen::setStatus(const std::string& text) {
    if (status_) {
        status_->setText(text);
    }
}

void GalleryScreen::answer(const std::string& path) {
    if (answered_) {
        return;
    }
    answered_ = true;
    destroy(gameObject());
    AnswerHandler handler = std::move(onAnswer_);
    onLost_ = nullptr;
    if (handler) {
        handler(path);
    }
}

void GalleryScreen::pasteIntoPathField() {
    const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    if (!control || !Input::GetKeyDown(Key::V) || !setup_.readClipboard || !pathField_ ||
        !pathField_->isFocused()) {
        return;
    }
    Input::consumeKeyDown(Key::V);  // the field itself does not paste it again
    std::string pasted = setup_.readClipboard();
    std::erase_if(pasted, [](char c) { return c == '\n' || c == '\r'; });  // one line
    const std::string text = pathField_->text() + pasted;
    pathField_->setText(text);
    pathField_->setCaretPosition(static_cast<int>(text.size()));
}

void GalleryScreen::abandon() {
    answered_ = true;
    onAnswer_ = nullptr;
    onLost_ = nullptr;
    destroy(gameObject());
}

void GalleryScreen::Update() {
    if (answered_) {
        return;
    }
    if (Input::GetKeyDown(Key::Escape)) {
        cancel();
        return;
    }
    pasteIntoPathField();
    pollSearch();
    pollThumbnails();
}

void GalleryScreen::OnDestroy() {
    for (const Ref<GalleryThumbnailRow>& row : rows_) {
        if (row) {
            for (auto& tile : row->tiles) {
                tile.loading.reset();
            }
        }
    }
    if (!answered_ && onLost_) {
        answered_ = true;
        std::function<void()> lost = std::move(onLost_);
        lost();
    }
}

}  // namespace eng::ui
