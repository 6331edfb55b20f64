/*
 * Keeps a list of the enabled popups in the order they were shown and sends a key's answer to one
 * of them. OnEnable and OnDisable maintain the list, and the confirm and cancel entry points share
 * one search that differs only in the button member it reads.
 */
#include "app/screens/DialogKeys.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

namespace zorvik {

std::vector<DialogKeys*>& DialogKeys::shown() {
    static std::vector<DialogKeys*> popups;
    return popups;
}

bool DialogKeys::pressTopmost(eng::Ref<eng::ui::Button> DialogKeys::*which) {
    // The popup shown last is on top (popups are shown one over another, not reordered).
    for (auto it = shown().rbegin(); it != shown().rend(); ++it) {
        eng::ui::Button* button = ((*it)->*which).get();
        if (button != nullptr && button->gameObject().activeInHierarchy() &&
            button->isInteractable()) {
            // The press may hide the popup, and OnDisable then erases it from the list being
            // walked, so the loop must return without touching the iterator again.
            button->press();
            return true;
        }
    }
    return false;
}

bool DialogKeys::confirmTopmost() {
    return pressTopmost(&DialogKeys::confirmButton);
}

bool DialogKeys::cancelTopmost() {
    return pressTopmost(&DialogKeys::cancelButton);
}

void DialogKeys::OnEnable() {
    shown().push_back(this);
}

void DialogKeys::OnDisable() {
    std::erase(shown(), this);
}

void DialogKeys::registerType() {
    eng::Registry::instance()
        .add<DialogKeys>("DialogKeys")
        .field("confirmButton", &DialogKeys::confirmButton)
        .field("cancelButton", &DialogKeys::cancelButton);
}

}  // namespace zorvik
