#include "engine/platform/RecordingShareService.h"

#include <utility>

#include "engine/core/Log.h"

namespace eng::platform {

void RecordingShareService::share(Request request) {
    Log::log("share: " + request.text + (request.file ? " [" + request.file->string() + "]" : ""));
    history_.push_back(std::move(request));
}

}  // namespace eng::platform
