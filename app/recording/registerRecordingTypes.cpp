/*
 * Gathers the registrations for recording into one call that keeps no state of its own.
 */
#include "app/recording/registerRecordingTypes.h"

#include "app/editor/FetchServerData.h"
#include "app/recording/CreateThumbnail.h"
#include "app/recording/RecordingAreaLayout.h"
#include "app/recording/RecordingProgress.h"
#include "app/recording/SaveVideoButton.h"
#include "app/recording/VideoRecord.h"

namespace zorvik {

void registerRecordingTypes() {
    // Unlike the calls below, this one is named for the recording part of its class alone.
    FetchServerData::registerRecording();
    VideoRecord::registerType();
    RecordingAreaLayout::registerType();
    RecordingProgress::registerType();
    SaveVideoButton::registerType();
    CreateThumbnail::registerType();
}

}  // namespace zorvik
