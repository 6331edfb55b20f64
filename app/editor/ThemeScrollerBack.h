#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvik {

// The back control of a magic category's list: back to the category selection.
class ThemeScrollerBack : public eng::Component {
  public:
    eng::Ref<eng::Object> ownParent;
    eng::Ref<eng::Object> themeButtonParent;

    void backBtnClick();

    static void registerType();
};

}  // namespace zorvik
