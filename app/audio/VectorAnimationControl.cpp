#include "app/audio/VectorAnimationControl.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"

namespace zorvik {

void VectorAnimationControl::Awake() {
    if (!_instance) {
        _instance = this;
    }
}

void VectorAnimationControl::playAnimation() {
    for (const eng::Ref<eng::Animator>& animator : otherAnimator) {
        if (animator) {
            animator->speed = 1.0f;
            animator->setEnabled(true);
        }
    }
}

void VectorAnimationControl::stopAnimation() {
    for (const eng::Ref<eng::Animator>& animator : otherAnimator) {
        if (animator) {
            animator->speed = 0.0f;
        }
    }
}

void VectorAnimationControl::registerType() {
    eng::Registry::instance()
        .add<VectorAnimationControl>("VectorAnimationControl")
        .field("otherAnimator", &VectorAnimationControl::otherAnimator)
        .method("playAnimation", &VectorAnimationControl::playAnimation)
        .method("stopAnimation", &VectorAnimationControl::stopAnimation);
}

}  // namespace zorvik
