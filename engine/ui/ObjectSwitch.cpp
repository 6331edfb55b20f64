#include "engine/ui/ObjectSwitch.h"

namespace eng::ui {

void ObjectSwitch::toggle() {
    if (Object* object = targetObject()) {
        setTargetActive(!object->activeSelf());
    }
}

Object* ObjectSwitch::targetObject() const {
    return target ? target.get() : &gameObject();
}

void ObjectSwitch::setTargetActive(bool active) {
    if (Object* object = targetObject()) {
        object->setActive(active);
    }
}

}  // namespace eng::ui
