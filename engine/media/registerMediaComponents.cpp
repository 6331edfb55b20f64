#include "engine/media/registerMediaComponents.h"

#include "engine/core/Registry.h"
#include "engine/media/MediaPlayer.h"

namespace eng::media {

void registerMediaComponents() {
    Registry& registry = Registry::instance();
    registry.add<MediaPlayer>("MediaPlayer")
        .property("path", &MediaPlayer::setPath)
        .method("play", &MediaPlayer::play)
        .method("pause", &MediaPlayer::pause)
        .method("stop", &MediaPlayer::stop)
        .method("close", &MediaPlayer::close)
        .method("rewind", &MediaPlayer::rewind);
}

}  // namespace eng::media
