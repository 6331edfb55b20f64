/*
 * Passes the player's current texture on to the raw image in LateUpdate, assigning it only when it
 * differs.
 */
#include "app/recording/MediaPlayerView.h"

#include "engine/core/Registry.h"
#include "engine/ui/RawImage.h"

namespace zorvik {

void MediaPlayerView::LateUpdate() {
    if (!target) {
        return;
    }
    // Without a player the texture is null, which clears the image instead of leaving the last
    // picture.
    const auto& texture = mediaPlayer ? mediaPlayer->currentTexture() : nullptr;
    if (target->texture != texture) {
        target->texture = texture;
    }
}

void MediaPlayerView::registerType() {
    eng::Registry::instance()
        .add<MediaPlayerView>("MediaPlayerView")
        .field("mediaPlayer", &MediaPlayerView::mediaPlayer)
        .field("target", &MediaPlayerView::target);
}

}  // namespace zorvik
