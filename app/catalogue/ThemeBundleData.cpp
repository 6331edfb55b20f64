#include "app/catalogue/ThemeBundleData.h"

#include "app/editor/FetchServerData.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"

namespace zorvik {

void ThemeBundleData::removeTexture() {
    const FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr || !controller->isStartRecord) {
        return;
    }
    if (counter < 0 || static_cast<std::size_t>(counter) >= selectImgsList.size()) {
        return;
    }
    for (const eng::Ref<eng::ui::Image>& image :
         selectImgsList[static_cast<std::size_t>(counter)].selectedImgs) {
        if (image && image->gameObject().activeSelf()) {
            image->gameObject().setActive(false);
            released_.emplace_back(image->gameObject());
        }
    }
    counter += 1;
}

void ThemeBundleData::restoreReleased() {
    for (const eng::Ref<eng::Object>& object : released_) {
        if (object) {
            object->setActive(true);
        }
    }
    released_.clear();
    counter = 0;
}

void ThemeBundleData::registerType() {
    eng::Registry::instance()
        .add<ThemeBundleData>("ThemeBundleData")
        .field("selectImgsList", &ThemeBundleData::selectImgsList)
        .field("counter", &ThemeBundleData::counter)
        .method("removeTexture", &ThemeBundleData::removeTexture);
}

}  // namespace zorvik
