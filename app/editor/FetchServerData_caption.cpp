// The name caption's side of the editor controller: opening the name editor and confirming it.
#include "app/editor/AddingText.h"
#include "app/editor/FetchServerData.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace zorvik {

void FetchServerData::EditText() {
    stopAllVideoActivity();
    if (!TextEditPopup) {
        eng::Log::warning("the name caption was tapped, but this scene has no name editor");
        return;
    }
    TextEditPopup->setActive(true);
}

void FetchServerData::addName() {
    if (!currentThemeBundleObject && themeBundleParent && themeBundleParent->childCount() > 0) {
        currentThemeBundleObject = &themeBundleParent->child(0);
    }
    AddingText* caption =
        currentThemeBundleObject ? currentThemeBundleObject->getComponent<AddingText>() : nullptr;
    if (caption == nullptr) {
        eng::setActive(TextEditPopup, false);
        return;
    }
    const std::string typed = inputName ? inputName->text() : std::string();
    std::string name = typed;
    if (typed.empty()) {
        if (eng::PlayerPrefs::GetString(AddingText::kNameKey, AddingText::kDefaultName) !=
            AddingText::kDefaultName) {
            inputName->setText("");  // a stored name stays as it is
            return;
        }
        name = AddingText::kDefaultName;
    }
    eng::PlayerPrefs::SetString(AddingText::kNameKey, name);
    if (caption->text) {
        caption->text->setText(name);
    }
    if (inputName) {
        inputName->setText("");
    }
}

}  // namespace zorvik
