#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class InputField;
class Text;
}  // namespace eng::ui

namespace zorvik::NavigationDrawer::UI {

class Popup;

// The profile panel's one setting: the user's name, kept across starts ("ProfileName"), which
// pre-fills the name editor of the captions. The field shows the kept name each time the panel
// opens; Save stores the trimmed text, also as the name captions show until the editor is left
// ("EnterName"), and closes the panel; a blank name is refused with a hint so a caption is never
// left empty.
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
