#pragma once

#include <string>

#include "app/catalogue/SizeVerifiedFetch.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::ui {
class Image;
class Toggle;
}  // namespace eng::ui

namespace zorvik {

// One category toggle of the music library: while it is on, its song list shows. Its icon comes
// through the size-verified fetch, as the home screen's category icons do.
class Audio_cat_button : public eng::Component {
  public:
    std::string catImg_path;
    eng::Ref<eng::Object> cat_ScrollerObject;
    eng::Ref<eng::ui::Image> image;
    eng::Ref<eng::ui::Toggle> theToggle;
    SizeVerifiedFetch iconFetch;

    void Start() override;
    void OnDestroy() override;

    // Bound to the toggle: clears the search, then shows the list while the toggle is on.
    void onChangeToggleValue();

    static void registerType();

  private:
    eng::Routine showIcon();
};

}  // namespace zorvik
