/*
 * Plays clips by name through the Animation component and checks the pose of object A, the play
 * state and the fired event after a set number of quarter-second frames. Both tests load the same
 * theme, which differs only in whether it starts playing by itself. Slide runs once for 1 s and
 * Spin loops over 2 s, so each expected value follows from the frame count.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/anim/AnimTestScene.h"

namespace eng::testing {
namespace {

// Slide is given both as the default clip and in the list, yet the component counts two clips, not
// three.
AnimTestScene::Files legacy(bool playAutomatically) {
    return {{"prefab.json",
             themePrefab(std::string(R"({"type": "EventProbe"}, {"type": "Animation", "fields": {
                 "clip": "slide.anim.json", "clips": ["slide.anim.json", "spin.anim.json"],
                 "playAutomatically": )") +
                         (playAutomatically ? "true" : "false") + "}}")},
            {"slide.anim.json", R"({"name": "Slide", "length": 1, "curves": [{"path": "A",
                "type": "RectTransform", "property": "anchoredPosition.x", "keys": [[0, 0], [1, 100]]}],
                "events": [{"time": 1, "method": "Hit", "string": "slid"}]})"},
            {"spin.anim.json", R"({"name": "Spin", "length": 2, "wrapMode": "loop", "curves": [
                {"path": "A", "type": "RectTransform", "property": "rotation",
                 "keys": [[0, 0], [2, 360]]}]})"}};
}

TEST(Animation, PlaysNamedClipsAndStopsThoseThatDoNotRepeatAtTheirEnd) {
    AnimTestScene scene;
    Object& theme = scene.load(legacy(true));
    Animation& animation = *theme.getComponent<Animation>();
    RectTransform& a = theme.find("A")->rectTransform();
    EXPECT_TRUE(animation.IsPlaying("Slide"));
    scene.frames(2);
    EXPECT_NEAR(a.anchoredPosition().x, 50.0f, 1e-3f);
    EXPECT_NEAR(animation.state("Slide")->normalizedTime(), 0.5f, 1e-4f);
    // Reaches 1 s, the clip's end: the final pose is written and the event at time 1 fires before
    // the clip counts as stopped.
    scene.frames(2);
    EXPECT_NEAR(a.anchoredPosition().x, 100.0f, 1e-3f);
    EXPECT_FALSE(animation.IsPlaying("Slide"));
    EXPECT_EQ(theme.getComponent<EventProbe>()->count("Hit", "slid"), 1);
    scene.frames(2);
    EXPECT_NEAR(a.anchoredPosition().x, 100.0f, 1e-3f) << "a stopped clip leaves its last pose";

    ASSERT_TRUE(animation.Play("Spin"));
    // Three frames are 0.75 s, doubled to 1.5 s of clip time: 1.5 / 2 * 360 = 270 degrees.
    animation["Spin"]->speed = 2.0f;
    scene.frames(3);  // 1.5 s of a 2 s loop
    EXPECT_NEAR(a.localEulerAngles().z, 270.0f, 1e-2f);
    EXPECT_TRUE(animation.IsPlaying("Spin"));
    EXPECT_FALSE(animation.IsPlaying("Slide"));
    EXPECT_FALSE(animation.Play("Missing"));
}

TEST(Animation, PlayGoesOnStopRewindsAndTimeCanBeSet) {
    AnimTestScene scene;
    Object& theme = scene.load(legacy(false));
    Animation& animation = *theme.getComponent<Animation>();
    RectTransform& a = theme.find("A")->rectTransform();
    EXPECT_FALSE(animation.isPlaying());
    scene.frame();
    EXPECT_EQ(a.anchoredPosition().x, 0.0f);
    animation.Play();
    scene.frame();
    // A rewind here would leave x at 25 after the next frame instead of 50.
    animation.Play("Slide");  // already playing: no rewind
    scene.frame();
    EXPECT_NEAR(a.anchoredPosition().x, 50.0f, 1e-3f);
    animation.Stop("Slide");
    EXPECT_FALSE(animation.IsPlaying("Slide"));
    EXPECT_EQ(animation.state("Slide")->time, 0.0f);
    animation.Play("Slide");
    // Set after Play, so the next frame goes on from 0.5 s to 0.75 s and x reaches 75.
    animation.state("Slide")->setNormalizedTime(0.5f);
    scene.frame();
    EXPECT_NEAR(a.anchoredPosition().x, 75.0f, 1e-3f);
    animation.Stop();
    EXPECT_FALSE(animation.isPlaying());
    EXPECT_EQ(animation.GetClipCount(), 2);
}

}  // namespace
}  // namespace eng::testing
