#include "engine/platform/QueuedGalleryPicker.h"

namespace eng::platform {

GalleryPicker::Permission QueuedGalleryPicker::requestPermission(bool readOnly) {
    permissionRequests_.push_back(readOnly);
    return Permission::Granted;
}

void QueuedGalleryPicker::pickImage(const PickRequest& request,
                                    std::function<void(const std::string&)> onPicked) {
    lastRequest_ = request;
    std::string path;
    if (!queue_.empty()) {
        path = std::move(queue_.front());
        queue_.pop_front();
    }
    if (onPicked) {
        onPicked(path);
    }
}

}  // namespace eng::platform
