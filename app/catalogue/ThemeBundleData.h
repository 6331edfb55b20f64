#pragma once

#include <cstdint>
#include <vector>

#include "app/editor/selectedImages.h"
#include "engine/core/Component.h"

namespace zorvik {

// Placed in a theme by its author: the theme's photo groups, in the order its animation shows
// them. While a recording runs, the theme's animation releases them one by one.
class ThemeBundleData : public eng::Component {
  public:
    std::vector<selectedImages> selectImgsList;
    std::int32_t counter = 0;

    // While recording: the image objects of the next group go, once each, in list order.
    // Otherwise nothing happens.
    void removeTexture();

    static void registerType();
};

}  // namespace zorvik
