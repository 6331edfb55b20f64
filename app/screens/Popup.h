#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::render {
class Material;
struct Sprite;
}  // namespace eng::render

namespace zorvik::NavigationDrawer::UI {

// A popup panel shown over a frosted backdrop: Open() puts a full-screen "PopupBackground"
// (the blur material, shaded by the backdrop picture) directly behind the popup under the
// "UICanvas" object; CloseWindow() plays the popup's "Close" state, fades the backdrop out and,
// 0.2 s later, removes it and hides the popup.
//
// A popup shown by plain activation gets its backdrop too, and one hidden by any other means
// takes its backdrop with it, so no frosted layer is left over an empty screen. A popup that is
// not a child of "UICanvas" gets its backdrop directly behind it in its own parent. A tap on the
// backdrop closes the popup, as a tap outside a dialog does.
class Popup : public eng::Component {
  public:
    static constexpr const char* kBackgroundName = "PopupBackground";
    static constexpr const char* kCanvasName = "UICanvas";
    static constexpr float kCloseSeconds = 0.2f;

    std::shared_ptr<eng::render::Sprite> PopupBackground;
    std::shared_ptr<eng::render::Material> Blur;

    void Open();
    void CloseWindow();

    // The backdrop while shown (absent otherwise).
    eng::Object* background() const { return _background.get(); }
    bool isClosing() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void registerType();

  private:
    void AddBackground();
    eng::Object* backdropParent() const;
    void removeBackgroundNow();
    eng::Routine closeAfterFade();

    eng::Ref<eng::Object> _background;
};

}  // namespace zorvik::NavigationDrawer::UI
