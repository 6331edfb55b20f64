#pragma once

#include <string>

namespace eng::platform {

// The store's rating prompt for this app. storeLink is the app's store page, for platforms that
// can only open it rather than show an in-app prompt.
class StoreReviewService {
  public:
    virtual ~StoreReviewService() = default;
    virtual void requestReview(const std::string& storeLink) = 0;
};

}  // namespace eng::platform
