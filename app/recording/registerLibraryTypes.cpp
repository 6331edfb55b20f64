/*
 * Gathers the type registrations of the video library into one call, the engine's media components
 * first and then the app's own. It keeps no state itself; each class hands over its own type.
 */
#include "app/recording/registerLibraryTypes.h"

#include "app/recording/ChromaKeyBridge.h"
#include "app/recording/ControlsFade.h"
#include "app/recording/MediaPlayerControler.h"
#include "app/recording/MediaPlayerView.h"
#include "app/recording/PreviewVideoPlayer.h"
#include "app/recording/VideoControl.h"
#include "app/recording/VideoDetails.h"
#include "app/recording/VideoPreviewControl.h"
#include "app/recording/VideoProgressBar.h"
#include "engine/media/registerMediaComponents.h"

namespace zorvik {

void registerLibraryTypes() {
    // The app's player classes build on these engine components, so both sets are registered by
    // the same call.
    eng::media::registerMediaComponents();
    ChromaKeyBridge::registerType();
    ControlsFade::registerType();
    MediaPlayerControler::registerType();
    MediaPlayerView::registerType();
    PreviewVideoPlayer::registerType();
    VideoControl::registerType();
    VideoDetails::registerType();
    VideoPreviewControl::registerType();
    VideoProgressBar::registerType();
}

}  // namespace zorvik
