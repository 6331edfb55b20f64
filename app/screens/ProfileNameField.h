#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class InputField;
class Text;
}  // namespace eng::ui

namespace zorvik::NavigationDrawer::UI {

class Popup;

// The profile panel's one setting: the name that name captions show ("EnterName"). The field
// shows the stored name each time the panel opens; Save stores the trimmed text and closes the
// panel, and a blank name is refused with a hint so a caption is never left empty.
class ProfileNameField : public eng::Component {
  public:
    static constexpr const char* kNameKey = "EnterName";
    static constexpr const char* kNameBlank = "Please enter the name for your captions.";

    eng::Ref<eng::ui::InputField> nameInput;
    eng::Ref<eng::ui::Text> hint;
    eng::Ref<Popup> popup;

    void OnEnable() override;
    void Save();

    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::UI
