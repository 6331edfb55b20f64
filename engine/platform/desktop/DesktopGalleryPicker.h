#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/QueuedGalleryPicker.h"

namespace eng {
class Object;
}
namespace eng::ui {
class GalleryScreen;
}

namespace eng::platform {

// The window's gallery: a pick opens the in-app gallery screen (ui::GalleryScreen) over the
// app with the photos of the Pictures folder (Paths::picturesPath()), and answers with the photo
// the user taps or the path they type, or "" when they cancel. Files dropped on the window answer
// an open pick; a file dropped while none is open waits, and the next pick takes it at once
// without showing the screen, as do paths queued by a script (`pick FILE`). Main thread only.
class DesktopGalleryPicker : public QueuedGalleryPicker {
  public:
    // Where the screen is built: by default the root of the active scene, so that it is drawn
    // over the app and reached by the scene's event system.
    using ParentProvider = std::function<Object*()>;

    explicit DesktopGalleryPicker(ParentProvider parent = {});
    ~DesktopGalleryPicker() override;

    Permission requestPermission(bool readOnly) override;
    bool isBusy() const override { return static_cast<bool>(onPicked_); }
    using GalleryPicker::pickImage;
    void pickImage(const PickRequest& request,
                   std::function<void(const std::string&)> onPicked) override;

    // Where Ctrl+V in the gallery's path field reads text from (the window's clipboard).
    void setClipboardReader(std::function<std::string()> reader) {
        readClipboard_ = std::move(reader);
    }
    // A file dropped on the window.
    void fileDropped(const std::string& path);
    // The Back key while the screen is open: cancels the pick. False when no pick was open.
    bool cancelOpenPick();
    // The open screen, or null.
    ui::GalleryScreen* screen() const;

  private:
    void openScreen(const PickRequest& request);
    void finish(const std::string& path);

    ParentProvider parent_;
    std::function<std::string()> readClipboard_;
    std::function<void(const std::string&)> onPicked_;
    Ref<ui::GalleryScreen> screen_;
};

}  // namespace eng::platform
