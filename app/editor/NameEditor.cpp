/*
 * Runs a small popup around one input field. Awake() wires the field's events once, OnEnable()
 * refills the field at each showing, and Confirm() and Cancel() both end in close(), which
 * deactivates the object. The two listener tokens link Awake() to OnDestroy(), where the listeners
 * that capture this are taken off again.
 */
#include "app/editor/NameEditor.h"

#include "app/editor/AddingText.h"
#include "app/editor/FetchServerData.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Registry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

void NameEditor::Awake() {
    if (!inputName) {
        return;
    }
    inputName->setCharacterLimit(kMaxCharacters);
    submitToken_ = inputName->onSubmit.addListener([this](const std::string&) { Confirm(); });
    limitToken_ = inputName->onCharacterLimitReached.addListener([this](int) {
        if (hint) {
            hint->setText(kLimitHint);
        }
    });
}

void NameEditor::OnEnable() {
    if (hint) {
        // Clears a limit message left from the previous showing.
        hint->setText("");
    }
    if (!inputName) {
        return;
    }
    inputName->setTextWithoutNotify(initialName());
    inputName->activateInputField();
    inputName->selectAll();
}

void NameEditor::OnDestroy() {
    if (inputName) {
        inputName->onSubmit.removeListener(submitToken_);
        inputName->onCharacterLimitReached.removeListener(limitToken_);
    }
}

std::string NameEditor::initialName() {
    // The stored caption wins unless it equals the default. A stored name identical to the default
    // therefore counts as no name, and the profile key is read instead.
    const std::string shown =
        eng::PlayerPrefs::GetString(AddingText::kNameKey, AddingText::kDefaultName);
    if (shown != AddingText::kDefaultName) {
        return shown;
    }
    return eng::PlayerPrefs::GetString(AddingText::kProfileNameKey);
}

void NameEditor::Confirm() {
    if (!gameObject().activeInHierarchy()) {
        return;  // Enter in a field of a popup already closed
    }
    FetchServerData* controller = FetchServerData::_instance.get();
    // Without a controller the name cannot be stored, but the popup still closes.
    if (controller == nullptr) {
        close();
        return;
    }
    if (inputName) {
        // The field gets the trimmed text before addName() runs, because that call is passed no
        // name.
        inputName->setTextWithoutNotify(AddingText::trimmedName(inputName->text()));
    }
    controller->addName();
    close();
}

void NameEditor::Cancel() {
    if (inputName) {
        inputName->setTextWithoutNotify("");
    }
    close();
}

void NameEditor::close() {
    if (inputName) {
        inputName->deactivateInputField();
    }
    gameObject().setActive(false);
}

void NameEditor::registerType() {
    eng::Registry::instance()
        .add<NameEditor>("NameEditor")
        .field("inputName", &NameEditor::inputName)
        .field("hint", &NameEditor::hint)
        .method("Confirm", &NameEditor::Confirm)
        .method("Cancel", &NameEditor::Cancel);
}

}  // namespace zorvik
