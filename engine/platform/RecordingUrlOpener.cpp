#include "engine/platform/RecordingUrlOpener.h"

#include "engine/core/Log.h"

namespace eng::platform {

bool RecordingUrlOpener::launch(const std::string& url) {
    Log::log("open url: " + url);
    history_.push_back(url);
    return true;
}

}  // namespace eng::platform
