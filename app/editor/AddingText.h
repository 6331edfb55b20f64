#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

namespace zorvik {

// The name caption of a theme: shows the stored "EnterName" whenever it is shown, and a tap on it
// opens the name editor (FetchServerData::EditText). The placeholder "Name" is a prompt to the
// user, not part of the video: a recording does not draw a caption that still shows it.
class AddingText : public eng::Component {
  public:
    eng::Ref<eng::ui::Text> text;
    eng::Ref<eng::ui::Button> button;

    // The stored name, "Name" until the user gives one.
    static constexpr const char* kNameKey = "EnterName";
    static constexpr const char* kDefaultName = "Name";
    // The name the user keeps in the profile across starts; it pre-fills the name editor.
    static constexpr const char* kProfileNameKey = "ProfileName";

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void OnButtonClicked();

    // True while the caption shows the placeholder, not a name the user gave.
    bool showsPlaceholder() const;
    // A typed name without the spaces around it (a slip of the keyboard); spaces only are no name.
    static std::string trimmedName(const std::string& typed);

    static void registerType();

  private:
    eng::Event<>::Token clickToken_{};
};

}  // namespace zorvik
