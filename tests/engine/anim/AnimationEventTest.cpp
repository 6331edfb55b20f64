#include <gtest/gtest.h>

#include <string>

#include "tests/engine/anim/AnimTestScene.h"

namespace eng::testing {
namespace {

AnimTestScene::Files eventClip(const std::string& wrap, float stateSpeed) {
    return {{"prefab.json", animatorPrefab()},
            {"clip.anim.json", R"({"name": "Clip", "length": 1, "wrapMode": ")" + wrap + R"(",
               "events": [{"time": 0, "method": "Hit", "string": "start"},
                          {"time": 0.3, "method": "Hit", "string": "early"},
                          {"time": 0.35, "method": "Hit", "string": "close"},
                          {"time": 1, "method": "Hit", "string": "end"},
                          {"time": 0.6, "method": "Beat"}]})"},
            {"theme.controller.json",
             R"({"clips": ["clip.anim.json"], "layers": [{"states": [{"name": "S", "clip": "Clip",
                 "speed": )" +
                 std::to_string(stateSpeed) + "}]}]}"}};
}

// Each event fires once per crossing of its time, however many a frame steps over and across
// the wraps of a looping clip.
TEST(AnimationEvents, FireOncePerCrossingAlsoWhenFramesSkipThem) {
    struct Case {
        const char* name;
        const char* wrap;
        float speed;  // clip seconds per game second; a frame is a quarter second
        int frames;
        int start, early, close, end, beat;
    };
    const Case cases[] = {
        // 0..2 s of a clip that plays once: every event once, the last one at the very end.
        {"once, small steps", "once", 1.0f, 8, 1, 1, 1, 1, 1},
        // 1.5 s per frame: one frame passes every event.
        {"once, one frame over all", "once", 6.0f, 1, 1, 1, 1, 1, 1},
        // 0..3 s looping: starts at 0, 1, 2; ends at 1, 2 (3 is the next frame's).
        {"loop", "loop", 1.0f, 12, 3, 3, 3, 2, 3},
        // 0.75 s per frame over 3 s: same crossings though frames skip events and wraps.
        {"loop, skipping frames", "loop", 3.0f, 4, 3, 3, 3, 2, 3},
        // 0..2 s there and back: 0.3 at 0.3 and 1.7, the turning point once, 0 only at the start.
        {"ping-pong", "pingPong", 1.0f, 8, 1, 2, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimTestScene scene;
        Object& theme = scene.load(eventClip(c.wrap, c.speed));
        scene.frames(c.frames);
        const EventProbe& probe = *theme.getComponent<EventProbe>();
        EXPECT_EQ(probe.count("Hit", "start"), c.start);
        EXPECT_EQ(probe.count("Hit", "early"), c.early);
        EXPECT_EQ(probe.count("Hit", "close"), c.close);
        EXPECT_EQ(probe.count("Hit", "end"), c.end);
        EXPECT_EQ(probe.count("Beat"), c.beat);
    }
}

TEST(AnimationEvents, FireInClipOrderWithinOneFrame) {
    AnimTestScene scene;
    Object& theme = scene.load(eventClip("once", 6.0f));
    scene.frame();
    std::string order;
    for (const auto& call : theme.getComponent<EventProbe>()->calls) {
        order += (call.text.empty() ? call.method : call.text) + " ";
    }
    EXPECT_EQ(order, "start early close Beat end ");
}

// Jumping with Play does not fire what lies in between; a paused animator fires nothing.
TEST(AnimationEvents, JumpsAndPausesFireNothing) {
    AnimTestScene scene;
    Object& theme = scene.load(eventClip("once", 1.0f));
    Animator& animator = *theme.getComponent<Animator>();
    const EventProbe& probe = *theme.getComponent<EventProbe>();
    animator.Play("S", 0, 0.5f);
    scene.frame();  // 0.5 .. 0.75: the Beat at 0.6
    EXPECT_EQ(probe.count("Hit"), 0);
    EXPECT_EQ(probe.count("Beat"), 1);
    animator.speed = 0.0f;
    scene.frames(8);
    EXPECT_EQ(probe.count("Hit", "end"), 0);
    animator.setEnabled(false);
    animator.speed = 1.0f;
    scene.frames(8);
    EXPECT_EQ(probe.count("Hit", "end"), 0);
    animator.setEnabled(true);
    scene.frame();
    EXPECT_EQ(probe.count("Hit", "end"), 1);
}

// A handler that destroys the animated object ends the frame's events there.
TEST(AnimationEvents, AHandlerMayDestroyTheAnimatedObject) {
    AnimTestScene scene;
    auto files = eventClip("loop", 6.0f);
    files["clip.anim.json"] = R"({"name": "Clip", "length": 1, "wrapMode": "loop",
        "curves": [{"path": "A", "type": "RectTransform", "property": "anchoredPosition.x",
                    "keys": [[0, 0], [1, 1]]}],
        "events": [{"time": 0.2, "method": "Vanish"}, {"time": 0.4, "method": "Beat"}]})";
    Object& theme = scene.load(files);
    const Ref<Object> alive(theme);
    scene.frame();
    EXPECT_FALSE(alive);
    scene.frames(3);
    EXPECT_EQ(scene.scene.root().childCount(), 0);
}

}  // namespace
}  // namespace eng::testing
