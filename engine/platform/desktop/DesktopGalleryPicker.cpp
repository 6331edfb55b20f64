#include "engine/platform/desktop/DesktopGalleryPicker.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "engine/platform/desktop/PictureLibrary.h"
#include "engine/render/Camera.h"
#include "engine/ui/GalleryScreen.h"

namespace eng::platform {
namespace {

Object* activeSceneRoot() {
    Scene* scene = SceneManager::activeScene();
    return scene != nullptr ? &scene->root() : nullptr;
}

// A scene drawn through cameras shows the screen only through a camera of its own, drawn last
// and without clearing what the app's cameras drew.
void addOverlayCamera(Object& root) {
    const std::vector<render::Camera*> cameras = render::Camera::allCameras();
    if (cameras.empty()) {
        return;  // the scene is drawn whole, the screen (its last object) on top
    }
    float depth = 0.0f;
    for (const render::Camera* camera : cameras) {
        depth = std::max(depth, camera->depth);
    }
    auto& camera = root.addComponent<render::Camera>();
    camera.clearBackground = false;
    camera.depth = depth + 1.0f;
    camera.root.reset(&root);
}

}  // namespace

DesktopGalleryPicker::DesktopGalleryPicker(ParentProvider parent)
    : parent_(parent ? std::move(parent) : ParentProvider(activeSceneRoot)) {}

DesktopGalleryPicker::~DesktopGalleryPicker() {
    if (ui::GalleryScreen* open = screen_.get()) {
        open->abandon();
    }
}

GalleryPicker::Permission DesktopGalleryPicker::requestPermission(bool readOnly) {
    return QueuedGalleryPicker::requestPermission(readOnly);  // own folders are readable
}

void DesktopGalleryPicker::pickImage(const PickRequest& request,
                                     std::function<void(const std::string&)> onPicked) {
    if (isBusy()) {
        // The open pick keeps its caller; this one gets no answer, as on a phone.
        Log::warning("gallery: a pick is already open; \"" + request.title + "\" ignored");
        return;
    }
    if (hasQueued()) {
        QueuedGalleryPicker::pickImage(request, std::move(onPicked));
        return;
    }
    rememberRequest(request);
    onPicked_ = std::move(onPicked);
    openScreen(request);
}

void DesktopGalleryPicker::openScreen(const PickRequest& request) {
    Object* parent = parent_();
    if (parent == nullptr) {
        Log::error("gallery: no scene to show the gallery in");
        finish({});
        return;
    }
    const std::filesystem::path folder = Paths::picturesPath();
    ui::GalleryScreen::Setup setup;
    setup.title = request.title;
    setup.folder = folder;
    setup.find = [folder] { return PictureLibrary::scan(folder); };
    setup.readClipboard = readClipboard_;
    ui::GalleryScreen& screen = ui::GalleryScreen::open(
        *parent, std::move(setup), [this](const std::string& path) { finish(path); },
        [this] { onPicked_ = nullptr; });  // its scene went away, and the asker with it
    addOverlayCamera(screen.gameObject());
    screen_.reset(&screen);
}

void DesktopGalleryPicker::finish(const std::string& path) {
    screen_.reset();
    // Cleared before the call, so the answer may open the next pick.
    std::function<void(const std::string&)> onPicked = std::move(onPicked_);
    onPicked_ = nullptr;
    if (onPicked) {
        onPicked(path);
    }
}

void DesktopGalleryPicker::fileDropped(const std::string& path) {
    if (ui::GalleryScreen* open = screen_.get(); open != nullptr && isBusy()) {
        open->answer(path);
        return;
    }
    Log::log("gallery: " + path + " was dropped; the next pick takes it");
    enqueue(path);
}

bool DesktopGalleryPicker::cancelOpenPick() {
    ui::GalleryScreen* open = screen_.get();
    if (open == nullptr || !isBusy()) {
        return false;
    }
    open->cancel();
    return true;
}

ui::GalleryScreen* DesktopGalleryPicker::screen() const {
    return screen_.get();
}

}  // namespace eng::platform
