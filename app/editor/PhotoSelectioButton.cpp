/*
 * Ties one photo slot to the shared FetchServerData controller. The slot's number comes from its
 * object's name and tells the controller which slot to fill or reset. Both button handlers do
 * nothing when there is no controller.
 */
#include "app/editor/PhotoSelectioButton.h"

#include <charconv>
#include <string>

#include "app/editor/FetchServerData.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

int PhotoSelectioButton::slotNumber() const {
    const std::string& name = gameObject().name();
    int value = 0;
    // The whole name must parse: "3" gives 3, while "3a", an empty name or a number too large for
    // int gives 0.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    return ec == std::errc() && end == name.data() + name.size() ? value : 0;
}

void PhotoSelectioButton::photoSelectFromGallery() {
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->PickImage(slotNumber());
    }
}

void PhotoSelectioButton::deleteSelectedPhotoBtn() {
    FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr) {
        return;
    }
    const int slot = slotNumber();
    // Fewer than two photos in the controller's collection means this may be the last one, so it
    // is kept.
    if (controller->seletecPhotoImage.size() < 2) {
        eng::Log::log("Select Atleast one Image");
    } else if (selectedPhoto && selectedPhoto->texture()) {
        const std::shared_ptr<eng::render::Texture> photo = selectedPhoto->texture();
        // The slot's effect animation is reset while the texture still exists; only then is the
        // texture destroyed and the image emptied.
        controller->resetImageEffectAnimation(slot);
        photo->destroy();
        selectedPhoto->setTexture(nullptr);
        selectedPhoto->color = eng::Color{1.0f, 1.0f, 1.0f, 0.0f};
        eng::setActive(deletePhotoBtn, false);
    }
    // Runs after a refused delete as well.
    controller->resetGalleryImageButtons();
}

void PhotoSelectioButton::registerType() {
    eng::Registry::instance()
        .add<PhotoSelectioButton>("PhotoSelectioButton")
        .field("selectedPhoto", &PhotoSelectioButton::selectedPhoto)
        .field("deletePhotoBtn", &PhotoSelectioButton::deletePhotoBtn)
        .method("photoSelectFromGallery", &PhotoSelectioButton::photoSelectFromGallery)
        .method("deleteSelectedPhotoBtn", &PhotoSelectioButton::deleteSelectedPhotoBtn);
}

}  // namespace zorvik
