#include "app/recording/WindowExport.h"

#include "app/recording/VideoRecord.h"
#include "engine/audio/AudioEngine.h"
#include "engine/host/WindowHost.h"

namespace zorvik {

void WindowExport::install(eng::host::WindowHost& host) {
    VideoRecord::exportMode = [&host](bool exporting) {
        // The backends cannot run side by side; the song is stopped at both switches.
        eng::audio::AudioEngine::shutdown();
        if (exporting) {
            eng::audio::AudioEngine::startOffline(VideoRecord::kFramesPerSecond);
        } else {
            eng::audio::AudioEngine::startDevice();
        }
        host.setFixedStepFrames(exporting);
    };
}

void WindowExport::uninstall() {
    VideoRecord::exportMode = nullptr;
}

}  // namespace zorvik
