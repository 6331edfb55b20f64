#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Object;
}  // namespace eng
namespace eng::ui {
class Image;
}  // namespace eng::ui

namespace zorvik {

// One of the editor's six photo slots (a copy of the slot template named "0".."5"): a tap picks
// a photo for it, its delete control takes the photo out again.
class PhotoSelectioButton : public eng::Component {
  public:
    // Shows the slot's photo: opaque white while it holds one, transparent while empty.
    eng::Ref<eng::ui::Image> selectedPhoto;
    // Shown exactly while the slot holds a photo.
    eng::Ref<eng::Object> deletePhotoBtn;

    // The slot's tap: the gallery for this slot (or the first empty one).
    void photoSelectFromGallery();
    // The delete control: removes the slot's photo unless it is the last one.
    void deleteSelectedPhotoBtn();

    // The slot number from the object's name; 0 when the name is not a number.
    int slotNumber() const;

    static void registerType();
};

}  // namespace zorvik
