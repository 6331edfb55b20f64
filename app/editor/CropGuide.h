#pragma once

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/render/Graphic.h"

namespace eng::ui {
class Text;
}  // namespace eng::ui

namespace zorvik {

// Draws, over the crop frame, the parts of the cropped photo that the template's photo places
// will show. A place that fills its own shape with the middle of the photo (most themes frame a
// band of it) shows less than the whole frame; what falls outside the guide never reaches the
// video. The guide sits in the crop mask, so it is never part of the captured crop.
//
// The object's rect must cover the crop frame exactly; the shapes follow the photo groups of the
// editor controller whenever the crop screen is shown.
class CropGuide : public eng::render::Graphic {
  public:
    // Laid over the parts of the frame that no place shows.
    eng::Color shade{0.0f, 0.0f, 0.0f, 0.55f};
    float lineWidth = 3.0f;
    // Its text becomes hintWithGuide while a guide is drawn, and goes back when none is.
    eng::Ref<eng::ui::Text> hint;
    std::string hintWithGuide;

    // The part of a frame of frameAspect (width / height) that a place of placeAspect shows when
    // it covers itself with the frame's middle, in the frame's unit square (y up).
    static eng::Rect shownArea(float frameAspect, float placeAspect);

    // The distinct shown areas of the places now, in the frame's unit square; places that show
    // the whole frame add none.
    const std::vector<eng::Rect>& areas() const { return areas_; }

    void OnEnable() override;
    void Update() override;

    static void registerType();

  protected:
    void render(eng::render::Painter& painter) override;

  private:
    std::vector<eng::Rect> placeAreas() const;
    void refresh();

    std::vector<eng::Rect> areas_;
    std::string plainHint_;
    bool plainHintKept_ = false;
};

}  // namespace zorvik
