#include "engine/platform/Services.h"

#include "engine/platform/FixedNetworkStatus.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/RecordingDialogService.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingStoreReviewService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/RecordingUrlOpener.h"

namespace eng::platform {
namespace {

struct ServiceState {
    std::unique_ptr<DialogService> dialog = std::make_unique<RecordingDialogService>();
    std::unique_ptr<ToastService> toast = std::make_unique<RecordingToastService>();
    std::unique_ptr<GalleryPicker> gallery = std::make_unique<QueuedGalleryPicker>();
    std::unique_ptr<ShareService> share = std::make_unique<RecordingShareService>();
    std::unique_ptr<StoreReviewService> storeReview =
        std::make_unique<RecordingStoreReviewService>();
    std::unique_ptr<UrlOpener> urlOpener = std::make_unique<RecordingUrlOpener>();
    std::unique_ptr<NetworkStatus> network = std::make_unique<FixedNetworkStatus>();
};

ServiceState& state() {
    static ServiceState s;
    return s;
}

}  // namespace

DialogService& Services::dialog() {
    return *state().dialog;
}
ToastService& Services::toast() {
    return *state().toast;
}
GalleryPicker& Services::galleryPicker() {
    return *state().gallery;
}
ShareService& Services::shareSheet() {
    return *state().share;
}
StoreReviewService& Services::storeReview() {
    return *state().storeReview;
}
UrlOpener& Services::urlOpener() {
    return *state().urlOpener;
}
NetworkStatus& Services::networkStatus() {
    return *state().network;
}

void Services::setDialog(std::unique_ptr<DialogService> service) {
    state().dialog = std::move(service);
}
void Services::setToast(std::unique_ptr<ToastService> service) {
    state().toast = std::move(service);
}
void Services::setGalleryPicker(std::unique_ptr<GalleryPicker> service) {
    state().gallery = std::move(service);
}
void Services::setShareSheet(std::unique_ptr<ShareService> service) {
    state().share = std::move(service);
}
void Services::setStoreReview(std::unique_ptr<StoreReviewService> service) {
    state().storeReview = std::move(service);
}
void Services::setUrlOpener(std::unique_ptr<UrlOpener> service) {
    state().urlOpener = std::move(service);
}
void Services::setNetworkStatus(std::unique_ptr<NetworkStatus> service) {
    state().network = std::move(service);
}

void Services::reset() {
    state() = ServiceState{};
}

}  // namespace eng::platform
