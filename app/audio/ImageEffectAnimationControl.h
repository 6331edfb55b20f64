#pragma once

#include "engine/core/Component.h"

namespace zorvik {

// A marker that theme bundles place on animated image effects; it does nothing by itself.
class ImageEffectAnimationControl : public eng::Component {
  public:
    static void registerType();
};

}  // namespace zorvik
