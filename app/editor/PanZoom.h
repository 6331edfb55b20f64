#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "engine/ui/Input.h"

namespace eng::ui {
class Image;
}  // namespace eng::ui

namespace zorvik {

// The crop view's pinch zoom. The crop view is a scroll view, so one finger pans the photo; two
// fingers scale it by how far they spread. There is no upper limit; a photo pinched smaller than
// the crop frame's scale 1 snaps back to 1 only when a finger lifts, so the pinch itself feels
// free.
class PanZoom : public eng::Component {
  public:
    eng::Ref<eng::ui::Image> imageToZoom;
    eng::Ref<eng::ui::Image> refrenceImg;
    float width = 0.0f;
    float height = 0.0f;
    float initialFingersDistance = 0.0f;
    eng::Vector3 initialScale = eng::Vector3::one();
    bool isZomming = false;
    eng::ui::Touch t1;
    eng::ui::Touch t2;

    void Update() override;

    // Opens the gallery and shows the picked photo in this view.
    void selectImg();
    // Records the crop frame's size and makes the photo as tall as the frame.
    void setTransform(float ImgHight, float ImgWidth);

    static void registerType();

  private:
    void setScrolling(bool enabled);
    // Decodes a picked photo off the main thread and shows it.
    eng::Routine showPicked(std::string path);
    static bool ended(const eng::ui::Touch& touch);
};

}  // namespace zorvik
