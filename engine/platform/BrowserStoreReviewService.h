#pragma once

#include "engine/platform/StoreReviewService.h"

namespace eng::platform {

// The desktop has no rating prompt: the store page opens with the host's URL opener instead.
class BrowserStoreReviewService : public StoreReviewService {
  public:
    void requestReview(const std::string& storeLink) override;
};

}  // namespace eng::platform
