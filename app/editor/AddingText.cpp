#include "app/editor/AddingText.h"

#include "app/editor/FetchServerData.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

std::string AddingText::trimmedName(const std::string& typed) {
    const auto first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = typed.find_last_not_of(" \t\r\n");
    return typed.substr(first, last - first + 1);
}

void AddingText::Awake() {
    if (!button) {
        // The caption's own object takes the taps when the theme gave it no button.
        eng::Object& captionObject = text ? text->gameObject() : gameObject();
        button = captionObject.getComponent<eng::ui::Button>();
        if (!button) {
            button = captionObject.addComponent<eng::ui::Button>();
        }
    }
    if (text) {
        text->raycastTarget = true;
    }
    clickToken_ = button->onClick.addListener([this] { OnButtonClicked(); });
}

void AddingText::OnEnable() {
    if (text) {
        text->setText(eng::PlayerPrefs::GetString(kNameKey, kDefaultName));
    }
}

bool AddingText::showsPlaceholder() const {
    return text && text->text == kDefaultName &&
           eng::PlayerPrefs::GetString(kNameKey, kDefaultName) == kDefaultName;
}

void AddingText::LateUpdate() {
    if (!text) {
        return;
    }
    const FetchServerData* controller = FetchServerData::_instance.get();
    const bool recording = controller != nullptr && controller->isStartRecord;
    text->setEnabled(!(recording && showsPlaceholder()));
}

void AddingText::OnDestroy() {
    if (button) {
        button->onClick.removeListener(clickToken_);
    }
}

void AddingText::OnButtonClicked() {
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->EditText();
    }
}

void AddingText::registerType() {
    eng::Registry::instance()
        .add<AddingText>("AddingText")
        .field("text", &AddingText::text)
        .field("button", &AddingText::button)
        .method("OnButtonClicked", &AddingText::OnButtonClicked);
}

}  // namespace zorvik
