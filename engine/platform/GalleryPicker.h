#pragma once

#include <functional>
#include <string>

namespace eng::platform {

// What the app asks the gallery for: a title for the picker, a MIME filter ("image/*") and the
// largest side in pixels the picked image is wanted at (-1: no limit).
struct PickRequest {
    std::string title;
    std::string mimeFilter = "image/*";
    int maxSize = -1;
};

// The device gallery: access permission and picking one image file.
class GalleryPicker {
  public:
    enum class Permission { Denied, Granted, ShouldAsk };

    virtual ~GalleryPicker() = default;
    // Asks for access; on the desktop the user's own folders are always readable.
    virtual Permission requestPermission(bool readOnly) = 0;
    // True while a pick is in progress (the picker is open and has not answered yet).
    virtual bool isBusy() const { return false; }
    // Lets the user choose one image; the callback gets its path, or an empty string when the user
    // cancels. It is called on the main thread, possibly before pickImage returns.
    virtual void pickImage(const PickRequest& request,
                           std::function<void(const std::string&)> onPicked) = 0;
    void pickImage(std::function<void(const std::string&)> onPicked) {
        pickImage(PickRequest{}, std::move(onPicked));
    }
};

}  // namespace eng::platform
