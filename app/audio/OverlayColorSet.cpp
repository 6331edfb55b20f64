#include "app/audio/OverlayColorSet.h"

#include "app/editor/FetchServerData.h"
#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"

namespace zorvik {

void OverlayColorSet::Enable(bool isPaused) {
    for (const eng::Ref<eng::Animator>& animator : animators) {
        if (!animator) {
            continue;
        }
        animator->speed = isPaused ? 0.0f : 1.0f;
        if (!isPaused) {
            animator->setEnabled(true);
        }
    }
}

void OverlayColorSet::OnEnable() {
    if (animators.empty()) {
        return;
    }
    songPausedToken_ =
        FetchServerData::SongPaused.subscribe([this](bool paused) { Enable(paused); });
    listening_ = true;
}

void OverlayColorSet::OnDisable() {
    if (listening_) {
        FetchServerData::SongPaused.unsubscribe(songPausedToken_);
        listening_ = false;
    }
}

void OverlayColorSet::registerType() {
    eng::Registry::instance()
        .add<OverlayColorSet>("OverlayColorSet")
        .field("beatColors", &OverlayColorSet::beatColors)
        .field("restColor", &OverlayColorSet::restColor)
        .field("animators", &OverlayColorSet::animators)
        .method("Enable", &OverlayColorSet::Enable);
}

}  // namespace zorvik
