#pragma once

#include <cstdint>
#include <vector>

#include "app/editor/selectedImages.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvik {

// Placed in a theme by its author: the theme's photo groups, in the order its animation shows
// them. While a recording runs, the theme's animation releases them one by one.
class ThemeBundleData : public eng::Component {
  public:
    std::vector<selectedImages> selectImgsList;
    std::int32_t counter = 0;

    // While recording: the image objects of the next group leave the picture, once each, in list
    // order. Otherwise nothing happens. They are hidden rather than destroyed, so that a
    // recording that ends without a video can give the edit back whole (restoreReleased); a
    // finished recording destroys the theme with them.
    void removeTexture();
    // After a recording that made no video: the released image objects are shown again and the
    // count starts over, so the next recording plays the theme as the first one did.
    void restoreReleased();

    static void registerType();

  private:
    std::vector<eng::Ref<eng::Object>> released_;
};

}  // namespace zorvik
