#include "engine/host/RegisterTypes.h"

#include "engine/anim/RegisterTypes.h"
#include "engine/core/Registry.h"
#include "engine/host/GalleryActions.h"
#include "engine/host/GalleryListSource.h"
#include "engine/ui/RegisterTypes.h"
#include "engine/ui/UiFieldCodecs.h"

namespace eng::host {

void registerTypes() {
    ui::registerTypes();
    anim::registerTypes();
    Registry& r = Registry::instance();
    r.add<GalleryListSource>("GalleryListSource")
        .field("list", &GalleryListSource::list)
        .field("cellTemplate", &GalleryListSource::cellTemplate)
        .field("count", &GalleryListSource::count)
        .field("rowHeight", &GalleryListSource::rowHeight);
    r.add<GalleryActions>("GalleryActions")
        .field("status", &GalleryActions::status)
        .method("showDialog", &GalleryActions::showDialog)
        .method("showToast", &GalleryActions::showToast)
        .method("sliderChanged", &GalleryActions::sliderChanged)
        .method("toggleChanged", &GalleryActions::toggleChanged)
        .method("textEdited", &GalleryActions::textEdited);
}

}  // namespace eng::host
