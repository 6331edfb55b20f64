#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEvent.h"

namespace eng::ui {
class InputField;
class Text;
}  // namespace eng::ui

namespace zorvik {

// The name editor popup the name caption opens. Each time it opens, its field holds the name the
// caption shows, or the name kept in the profile while the caption still shows the placeholder
// (an empty field shows the placeholder "Name"), and editing starts. Enter or the confirm control
// stores the name through FetchServerData::addName and closes the popup; Back (Esc) closes it and
// changes nothing. A name holds at most kMaxCharacters characters of any script.
class NameEditor : public eng::Component {
  public:
    static constexpr int kMaxCharacters = 40;
    static constexpr const char* kLimitHint = "A name holds at most 40 characters.";

    eng::Ref<eng::ui::InputField> inputName;
    // Says why typing stopped at the limit; empty otherwise.
    eng::Ref<eng::ui::Text> hint;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // The confirm control and Enter.
    void Confirm();
    // Back and the cancel control.
    void Cancel();

    // The text the field starts with: the caption's name, else the profile's, else empty.
    static std::string initialName();

    static void registerType();

  private:
    void close();

    eng::ui::UIEvent<std::string>::Token submitToken_{};
    eng::ui::UIEvent<int>::Token limitToken_{};
};

}  // namespace zorvik
