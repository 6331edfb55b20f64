#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Rotator.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng::ui {
namespace {

// A busy indicator must keep turning while the game is paused, and a long wait must not wind
// its angle up without bound.
TEST(Rotator, TurnsOnRealTimeWhilePausedAndStaysWithinOneTurn) {
    testing::UiTestScene ui;
    Object& arc = ui.place("Arc", 0, 0, 100, 100);
    Rotator& rotator = arc.addComponent<Rotator>();
    rotator.degreesPerSecond = 90.0f;
    Time::setTimeScale(0.0f);
    for (int i = 0; i < 30; ++i) {  // one second at 30 frames a second
        ui.frame();
    }
    EXPECT_NEAR(arc.rectTransform().localEulerAngles().z, 90.0f, 3.1f);
    for (int i = 0; i < 30 * 11; ++i) {
        ui.frame();
    }
    const float z = arc.rectTransform().localEulerAngles().z;
    EXPECT_GT(z, -360.0f);
    EXPECT_LT(z, 360.0f);
    Time::setTimeScale(1.0f);
}

}  // namespace
}  // namespace eng::ui
