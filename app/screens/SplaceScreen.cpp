#include "app/screens/SplaceScreen.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace zorvik::NavigationDrawer::UI {

namespace {

bool hasActiveChild(const eng::Object& object) {
    for (const auto& child : object.children()) {
        if (child->activeSelf()) {
            return true;
        }
    }
    return false;
}

bool anyShown(const std::vector<eng::Ref<eng::Object>>& screens) {
    for (const auto& screen : screens) {
        if (screen && screen->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void SplaceScreen::Awake() {
    shownSince_ = eng::Time::realtimeSinceStartup();
}

void SplaceScreen::Update() {
    const bool homeReady = homeContent && hasActiveChild(*homeContent);
    const bool timeUp = eng::Time::realtimeSinceStartup() - shownSince_ >= maxSeconds;
    if (homeReady || timeUp || anyShown(clearedByScreens)) {
        Remove();
    }
}

void SplaceScreen::Remove() {
    // Destruction waits for the end of the frame; hidden now, the splash is not drawn over the
    // screen that cleared it, nor over a capture of it, in this frame's render.
    gameObject().setActive(false);
    eng::destroy(gameObject());
}

void SplaceScreen::registerType() {
    eng::Registry::instance()
        .add<SplaceScreen>("SplaceScreen")
        .field("homeContent", &SplaceScreen::homeContent)
        .field("clearedByScreens", &SplaceScreen::clearedByScreens)
        .field("maxSeconds", &SplaceScreen::maxSeconds)
        .method("Remove", &SplaceScreen::Remove);
}

}  // namespace zorvik::NavigationDrawer::UI
