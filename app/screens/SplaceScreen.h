#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace zorvik::NavigationDrawer::UI {

// The splash over the first moments after start. It clears as soon as the home screen has its
// catalogue (homeContent has children) and at the latest after maxSeconds of real time, so a
// slow or absent network never keeps the user looking at it. It never takes a tap: whatever is
// ready under it can be used at once. A screen that opens over home (the editor, the library)
// clears it too, so it never covers their pictures or their captures.
class SplaceScreen : public eng::Component {
  public:
    static constexpr float kMaxSeconds = 8.0f;

    eng::Ref<eng::Object> homeContent;
    std::vector<eng::Ref<eng::Object>> clearedByScreens;
    float maxSeconds = kMaxSeconds;

    void Awake() override;
    void Update() override;
    void Remove();

    static void registerType();

  private:
    float shownSince_ = 0.0f;
};

}  // namespace zorvik::NavigationDrawer::UI
