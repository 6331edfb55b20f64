/*
 * Loads a category's icon once at the start and switches the category's song list with its toggle.
 * The icon arrives through a routine that waits for the fetch, while the toggle handler works
 * independently of it. Destroying the button cancels the fetch.
 */
#include "app/audio/Audio_cat_button.h"

#include "app/audio/AudioManager.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace zorvik {

void Audio_cat_button::Start() {
    if (image && !catImg_path.empty()) {
        startRoutine("iconFetch", showIcon());
    }
}

eng::Routine Audio_cat_button::showIcon() {
    co_await iconFetch.run(catImg_path, image);
    // The icon's place stays clear until there is a picture to show in it.
    if (image && image->texture()) {
        image->color = eng::Color::white();
    }
}

void Audio_cat_button::OnDestroy() {
    // The fetch was given this button's image and is itself a member, so it must not run on past
    // the button.
    iconFetch.cancel();
}

void Audio_cat_button::onChangeToggleValue() {
    // The search is reset before the toggle is read, so this happens when it goes off as well as
    // on.
    if (AudioManager* library = AudioManager::_instance.get()) {
        library->resetInputSearch();
    }
    if (cat_ScrollerObject && theToggle) {
        cat_ScrollerObject->setActive(theToggle->isOn());
    }
}

void Audio_cat_button::registerType() {
    eng::Registry::instance()
        .add<Audio_cat_button>("Audio_cat_button")
        .field("catImg_path", &Audio_cat_button::catImg_path)
        .field("cat_ScrollerObject", &Audio_cat_button::cat_ScrollerObject)
        .field("image", &Audio_cat_button::image)
        .field("theToggle", &Audio_cat_button::theToggle)
        .method("onChangeToggleValue", &Audio_cat_button::onChangeToggleValue);
}

}  // namespace zorvik
