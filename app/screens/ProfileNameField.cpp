/*
 * Loads the saved name into the field whenever the panel is enabled and writes it back on Save.
 * Both directions use the key defined in AddingText, so the caption editor and this panel share
 * one value.
 */
#include "app/screens/ProfileNameField.h"

#include <string>

#include "app/editor/AddingText.h"
#include "app/screens/Popup.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Registry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik::NavigationDrawer::UI {

void ProfileNameField::OnEnable() {
    if (nameInput) {
        // Set without notifying, so filling the field does not count as the user's edit.
        nameInput->setTextWithoutNotify(eng::PlayerPrefs::GetString(AddingText::kProfileNameKey));
    }
    if (hint) {
        hint->setText("");
    }
}

void ProfileNameField::Save() {
    // A missing input field gives an empty name and is refused like a blank one, leaving the
    // stored names untouched.
    const std::string name = nameInput ? AddingText::trimmedName(nameInput->text()) : std::string();
    if (name.empty()) {
        if (hint) {
            hint->setText(kNameBlank);
        }
        return;
    }
    eng::PlayerPrefs::SetString(AddingText::kProfileNameKey, name);
    eng::PlayerPrefs::SetString(kNameKey, name);
    if (popup) {
        popup->CloseWindow();
    }
}

void ProfileNameField::registerType() {
    eng::Registry::instance()
        .add<ProfileNameField>("ProfileNameField")
        .field("nameInput", &ProfileNameField::nameInput)
        .field("hint", &ProfileNameField::hint)
        .field("popup", &ProfileNameField::popup)
        .method("Save", &ProfileNameField::Save);
}

}  // namespace zorvik::NavigationDrawer::UI
