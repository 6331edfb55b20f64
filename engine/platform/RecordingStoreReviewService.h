#pragma once

#include <string>
#include <vector>

#include "engine/platform/StoreReviewService.h"

namespace eng::platform {

// Keeps the store link of every review request.
class RecordingStoreReviewService : public StoreReviewService {
  public:
    void requestReview(const std::string& storeLink) override;
    const std::vector<std::string>& history() const { return history_; }

  private:
    std::vector<std::string> history_;
};

}  // namespace eng::platform
