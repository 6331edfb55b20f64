#include "engine/platform/RecordingStoreReviewService.h"

#include "engine/core/Log.h"

namespace eng::platform {

void RecordingStoreReviewService::requestReview(const std::string& storeLink) {
    Log::log("store review: " + storeLink);
    history_.push_back(storeLink);
}

}  // namespace eng::platform
