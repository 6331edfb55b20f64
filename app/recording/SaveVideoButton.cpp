#include "app/recording/SaveVideoButton.h"

#include "app/editor/FetchServerData.h"
#include "engine/core/Registry.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"

namespace zorvik {

bool SaveVideoButton::hasPhoto() {
    const FetchServerData* controller = FetchServerData::_instance.get();
    return controller != nullptr && !controller->seletecPhotoImage.empty();
}

void SaveVideoButton::Update() {
    if (button) {
        button->interactable = hasPhoto();
    }
}

void SaveVideoButton::OnPointerClick(eng::ui::PointerEventData&) {
    // The button itself starts the recording when it can; this only answers a tap it ignores.
    if (!hasPhoto()) {
        eng::platform::Services::toast().show(kNeedsPhoto);
    }
}

void SaveVideoButton::registerType() {
    eng::Registry::instance()
        .add<SaveVideoButton>("SaveVideoButton")
        .field("button", &SaveVideoButton::button);
}

}  // namespace zorvik
