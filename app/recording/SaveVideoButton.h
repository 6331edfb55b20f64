#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace eng::ui {
class Button;
}  // namespace eng::ui

namespace zorvik {

// The editor's save button stays disabled until a photo is in the first slot, so every video
// has its thumbnail; a tap on it then says what is missing instead of doing nothing.
class SaveVideoButton : public eng::Component, public eng::ui::IPointerClickHandler {
  public:
    static constexpr const char* kNeedsPhoto = "Add at least one photo";

    eng::Ref<eng::ui::Button> button;

    // Whether the edit holds a photo (the slots the user filled).
    static bool hasPhoto();

    void Update() override;
    void OnPointerClick(eng::ui::PointerEventData& data) override;

    static void registerType();
};

}  // namespace zorvik
