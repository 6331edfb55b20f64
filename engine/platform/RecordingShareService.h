#pragma once

#include <vector>

#include "engine/platform/ShareService.h"

namespace eng::platform {

// Keeps every share request, in order, for tests and scripts.
class RecordingShareService : public ShareService {
  public:
    void share(Request request) override;
    const std::vector<Request>& history() const { return history_; }

  private:
    std::vector<Request> history_;
};

}  // namespace eng::platform
