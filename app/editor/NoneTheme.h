#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace zorvik {

// The "None" button of the lyrics theme list: hides the lyrics layer as the finger goes down.
// The lyrics theme stays in its layer; applying any lyrics theme shows the layer again.
class NoneTheme : public eng::Component, public eng::ui::IPointerDownHandler {
  public:
    eng::Ref<eng::Object> lyricsThemeHolder;

    void OnPointerDown(eng::ui::PointerEventData& data) override;

    static void registerType();
};

}  // namespace zorvik
