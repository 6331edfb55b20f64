#include "app/recording/VideoCreation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/editor/FetchServerData.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zorvik {

void VideoCreation::Start() {
    if (!scanned_ && FetchServerData::_instance) {
        DirCount(FetchServerData::_instance->GetAndroidExternalStoragePath() +
                 "/Zorvik - Quenlo Video/");
    }
}

void VideoCreation::DirCount(const std::string& myPath) {
    scanned_ = true;
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(myPath, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".mp4") {
            found.push_back(entry.path().string());
        }
    }
    if (error) {
        eng::Log::warning("created videos: cannot list " + myPath + ": " + error.message());
    }
    std::sort(found.begin(), found.end());
    for (const std::string& path : found) {
        AddFile(path);
    }
}

void VideoCreation::AddFile(const std::string& newPath) {
    listedPaths_.push_back(newPath);
    eng::setActive(emptyBg, false);
}

void VideoCreation::registerType() {
    eng::Registry::instance()
        .add<VideoCreation>("VideoCreation")
        .field("createdVideo", &VideoCreation::createdVideo)
        .field("createdVideParent", &VideoCreation::createdVideParent)
        .field("PreviewCretion", &VideoCreation::PreviewCretion)
        .field("emptyBg", &VideoCreation::emptyBg);
}

}  // namespace zorvik
