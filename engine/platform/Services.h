#pragma once

#include <memory>

#include "engine/platform/DialogService.h"
#include "engine/platform/GalleryPicker.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/platform/ShareService.h"
#include "engine/platform/StoreReviewService.h"
#include "engine/platform/ToastService.h"
#include "engine/platform/UrlOpener.h"

namespace eng::platform {

// The host's platform services. Until a host installs its own, the recording (headless) versions
// answer, so code and tests always find a service.
class Services {
  public:
    static DialogService& dialog();
    static ToastService& toast();
    static GalleryPicker& galleryPicker();
    static ShareService& shareSheet();
    static StoreReviewService& storeReview();
    static UrlOpener& urlOpener();
    static NetworkStatus& networkStatus();

    static void setDialog(std::unique_ptr<DialogService> service);
    static void setToast(std::unique_ptr<ToastService> service);
    static void setGalleryPicker(std::unique_ptr<GalleryPicker> service);
    static void setShareSheet(std::unique_ptr<ShareService> service);
    static void setStoreReview(std::unique_ptr<StoreReviewService> service);
    static void setUrlOpener(std::unique_ptr<UrlOpener> service);
    static void setNetworkStatus(std::unique_ptr<NetworkStatus> service);
    // Back to fresh recording services (tests, a new host).
    static void reset();
};

}  // namespace eng::platform
