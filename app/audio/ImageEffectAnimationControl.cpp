/*
 * Registers the component type by name, with no fields or methods to set.
 */
#include "app/audio/ImageEffectAnimationControl.h"

#include "engine/core/Registry.h"

namespace zorvik {

void ImageEffectAnimationControl::registerType() {
    eng::Registry::instance().add<ImageEffectAnimationControl>("ImageEffectAnimationControl");
}

}  // namespace zorvik
