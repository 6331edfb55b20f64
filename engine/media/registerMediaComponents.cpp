#include "engine/media/registerMediaComponents.h"

#include <memory>

#include "engine/core/Registry.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/ChromaKeyShader.h"
#include "engine/render/Shader.h"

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
    render::Shader::add(std::make_shared<render::ChromaKeyShader>());
}

}  // namespace eng::media
