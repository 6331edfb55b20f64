#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace eng::platform {

// The headless opener: keeps every URL that passed the check (folders as file: URLs) instead of
// launching anything.
class RecordingUrlOpener : public UrlOpener {
  public:
    const std::vector<std::string>& history() const { return history_; }

  protected:
    bool launch(const std::string& url) override;

  private:
    std::vector<std::string> history_;
};

}  // namespace eng::platform
