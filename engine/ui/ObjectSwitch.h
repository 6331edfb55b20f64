#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng::ui {

// Shows or hides an object from a button binding, the way a screen's close control hides its
// popup without a script of its own. The target defaults to the switch's own object.
class ObjectSwitch : public Component {
  public:
    Ref<Object> target;

    void show() { setTargetActive(true); }
    void hide() { setTargetActive(false); }
    void toggle();

  private:
    Object* targetObject() const;
    void setTargetActive(bool active);
};

}  // namespace eng::ui
