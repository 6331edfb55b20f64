#include "app/catalogue/registerCatalogueTypes.h"

#include "app/catalogue/CellViewRow.h"
#include "app/catalogue/FeaturedTemplates.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/catalogue/InfiniteScroll.h"
#include "app/catalogue/LoadingPanel.h"
#include "app/catalogue/MultipleCellTypesDemo.h"
#include "app/catalogue/ScrollContent.h"
#include "app/catalogue/SeachContentElemetn.h"
#include "engine/ui/RegisterTypes.h"

namespace zorvik {

void registerCatalogueTypes() {
    // The home screen's scene is made of UI components; CellViewRow extends one of them.
    eng::ui::registerTypes();
    HomeContent_Cat_Button_Handler::registerType();
    Home_cat_button::registerType();
    MultipleCellTypesDemo::registerType();
    HomeVideo_Data::registerType();
    CellViewRow::registerType();
    FeaturedTemplates::registerType();
    SeachContentElemetn::registerType();
    ScrollContent::registerType();
    InfiniteScroll::registerType();
    Loading::LoadingPanel::registerType();
}

}  // namespace zorvik
