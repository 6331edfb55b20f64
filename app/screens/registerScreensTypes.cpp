#include "app/screens/registerScreensTypes.h"

#include "app/screens/AboutPanel.h"
#include "app/screens/DialogKeys.h"
#include "app/screens/HelpPanel.h"
#include "app/screens/MainController.h"
#include "app/screens/NavDrawerController.h"
#include "app/screens/NavDrawerEdge.h"
#include "app/screens/NavDrawerPanel.h"
#include "app/screens/NavDrawerPanelController.h"
#include "app/screens/Popup.h"
#include "app/screens/PopupOpener.h"
#include "app/screens/ProfileNameField.h"
#include "app/screens/ProfilePanel.h"
#include "app/screens/RatingPanel.h"
#include "app/screens/RatingStars.h"
#include "app/screens/SongRequest.h"
#include "app/screens/SplaceScreen.h"
#include "app/screens/TermsPanel.h"

namespace zorvik {

void registerScreensTypes() {
    using namespace NavigationDrawer;
    SongRequest::registerType();
    DialogKeys::registerType();
    UI::NavDrawerPanel::registerType();
    UI::NavDrawerEdge::registerType();
    UI::Popup::registerType();
    UI::PopupOpener::registerType();
    UI::ProfilePanel::registerType();
    UI::RatingPanel::registerType();
    UI::RatingStars::registerType();
    UI::AboutPanel::registerType();
    UI::TermsPanel::registerType();
    UI::HelpPanel::registerType();
    UI::ProfileNameField::registerType();
    UI::SplaceScreen::registerType();
    Controller::NavDrawerPanelController::registerType();
    Controller::NavDrawerController::registerType();
    Controller::MainController::registerType();
}

}  // namespace zorvik
