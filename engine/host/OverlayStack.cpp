#include "engine/host/OverlayStack.h"

#include "engine/host/OverlayDialogService.h"
#include "engine/host/OverlayToastService.h"

namespace eng::host {

bool OverlayStack::showsAnything(const OverlayDialogService* dialogs, OverlayToastService* toasts) {
    return (dialogs != nullptr && dialogs->current() != nullptr) ||
           (toasts != nullptr && toasts->currentText());
}

void OverlayStack::draw(cairo_t* cr, const OverlayDialogService* dialogs,
                        OverlayToastService* toasts, int width, int height) {
    if (dialogs != nullptr) {
        dialogs->draw(cr, width, height);
    }
    if (toasts != nullptr) {
        toasts->draw(cr, width, height);
    }
}

}  // namespace eng::host
