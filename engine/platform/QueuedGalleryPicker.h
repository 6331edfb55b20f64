#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/platform/GalleryPicker.h"

namespace eng::platform {

// The headless gallery: picks come from a queue that a script or test fills.
class QueuedGalleryPicker : public GalleryPicker {
  public:
    Permission requestPermission(bool readOnly) override;
    using GalleryPicker::pickImage;
    void pickImage(const PickRequest& request,
                   std::function<void(const std::string&)> onPicked) override;
    // The request of the latest pick (tests check the title and filter).
    const PickRequest& lastRequest() const { return lastRequest_; }

    void enqueue(std::string path) { queue_.push_back(std::move(path)); }
    // Every permission request, true for read-only.
    const std::vector<bool>& permissionRequests() const { return permissionRequests_; }

  protected:
    bool hasQueued() const { return !queue_.empty(); }
    void rememberRequest(const PickRequest& request) { lastRequest_ = request; }

  private:
    std::deque<std::string> queue_;
    std::vector<bool> permissionRequests_;
    PickRequest lastRequest_;
};

}  // namespace eng::platform
