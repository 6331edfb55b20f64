#include "engine/platform/BrowserStoreReviewService.h"

#include "engine/platform/Services.h"

namespace eng::platform {

void BrowserStoreReviewService::requestReview(const std::string& storeLink) {
    // The opener logs a refused or failed link itself.
    Services::urlOpener().open(storeLink);
}

}  // namespace eng::platform
