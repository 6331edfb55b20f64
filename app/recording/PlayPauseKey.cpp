/*
 * Reports a Space press only while no input field has the focus.
 */
#include "app/recording/PlayPauseKey.h"

#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"

namespace zorvik {

bool PlayPauseKey::pressed() {
    return eng::ui::Input::GetKeyDown(eng::ui::Key::Space) && !eng::ui::InputField::anyFocused();
}

}  // namespace zorvik
