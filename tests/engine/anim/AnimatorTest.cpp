/*
 * Drives the Animator's state machine through its public calls and reads the result mostly from
 * the x position of object A. A helper builds each theme from layer and parameter JSON around
 * three fixed clips, whose distinct x values show which state, or which mix of states, wrote the
 * pose. Tests set parameters or call Play, step quarter-second frames and compare. The order of
 * calls matters: a transition is tested during a frame, so parameters must be set before the frame
 * that should react to them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/anim/AnimTestScene.h"

namespace eng::testing {
namespace {

// Clips that hold A's x at 0 ("Rest"), at 100 ("Up"), and move it 0 -> 100 over 2 s ("Ramp").
std::string holdClip(const char* name, float x, float length = 1.0f) {
    // A single key gives the curve the same value at every time, so x tells the state's weight and
    // not its progress.
    return std::string(R"({"name": ")") + name + R"(", "length": )" + std::to_string(length) +
           R"(, "curves": [{"path": "A", "type": "RectTransform", "property": "anchoredPosition.x",
               "keys": [[0, )" +
           std::to_string(x) + "]]}]}";
}

// Both arguments are pasted in as raw JSON arrays. The clips are written inside the controller
// instead of being listed by file name, and their order Rest, Up, Ramp is what the clip listing
// test expects.
AnimTestScene::Files machine(const std::string& layers, const std::string& parameters = "[]") {
    return {{"prefab.json", animatorPrefab()},
            {"theme.controller.json",
             R"({"parameters": )" + parameters + R"(, "clips": [)" + holdClip("Rest", 0) + "," +
                 holdClip("Up", 100) + R"(, {"name": "Ramp", "length": 2, "curves": [{"path": "A",
                 "type": "RectTransform", "property": "anchoredPosition.x",
                 "keys": [[0, 0], [2, 100]]}]}], "layers": )" +
                 layers + "}"}};
}

float x(Object& theme) {
    return theme.find("A")->rectTransform().anchoredPosition().x;
}

// With a duration of 1 s a fade gains 0.25 per frame. The frame that sees the trigger starts it at
// 0, the next gives 0.75 * 0 + 0.25 * 100 = 25, and three more complete it.
TEST(Animator, TriggerCrossFadesOverTheTransitionDuration) {
    AnimTestScene scene;
    Object& theme = scene.load(machine(R"([{"states": [{"name": "Rest", "clip": "Rest"},
        {"name": "Up", "clip": "Up"}], "transitions": [{"from": "any", "to": "Up",
        "conditions": [{"parameter": "Go"}], "duration": 1}]}])",
                                       R"([{"name": "Go", "type": "trigger"}])"));
    Animator& animator = *theme.getComponent<Animator>();
    scene.frame();
    EXPECT_EQ(x(theme), 0.0f);
    animator.SetTrigger("Go");
    scene.frame();  // the transition starts this frame: nothing faded yet
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).name, "Up");
    scene.frame();
    EXPECT_NEAR(x(theme), 25.0f, 1e-3f);
    // During a fade the list holds the clip being left first and the one being entered second,
    // with weights that add up to 1.
    const auto clips = animator.GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].clip->name(), "Rest");
    EXPECT_NEAR(clips[0].weight, 0.75f, 1e-4f);
    EXPECT_EQ(clips[1].clip->name(), "Up");
    EXPECT_NEAR(clips[1].weight, 0.25f, 1e-4f);
    scene.frames(3);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Up");
    EXPECT_EQ(x(theme), 100.0f);
    // The trigger was used up: the any-state transition does not start again.
    scene.frames(4);
    EXPECT_FALSE(animator.IsInTransition(0));
}

TEST(Animator, TransitionsTestTheirConditionsAndExitTimes) {
    struct Case {
        const char* name;
        const char* transition;
        void (*set)(Animator&);
        int frames;
        const char* expectedState;
    };
    // Rest lasts 1 s, so an exit time of 1 is reached by the fourth frame, while three frames get
    // only to 0.75. These transitions give no duration and switch within the frame that finds them
    // ready, which is why one frame is enough for the conditions that hold. Cases that must stay
    // in Rest without an exit time run longer, to show that nothing starts later either.
    const Case cases[] = {
        {"exit time alone leaves after one pass", R"({"from": "Rest", "to": "Up", "exitTime": 1})",
         [](Animator&) {}, 4, "Up"},
        {"exit time not reached yet", R"({"from": "Rest", "to": "Up", "exitTime": 1})",
         [](Animator&) {}, 3, "Rest"},
        {"bool condition holds",
         R"({"from": "Rest", "to": "Up", "conditions": [{"parameter": "On", "is": true}]})",
         [](Animator& a) { a.SetBool("On", true); }, 1, "Up"},
        {"bool condition fails",
         R"({"from": "Rest", "to": "Up", "conditions": [{"parameter": "On", "is": true}]})",
         [](Animator&) {}, 4, "Rest"},
        {"float above the threshold",
         R"({"from": "Rest", "to": "Up", "conditions": [{"parameter": "Level", "greater": 0.5}]})",
         [](Animator& a) { a.SetFloat("Level", 0.75f); }, 1, "Up"},
        {"float below the threshold",
         R"({"from": "Rest", "to": "Up", "conditions": [{"parameter": "Level", "greater": 0.5}]})",
         [](Animator& a) { a.SetFloat("Level", 0.25f); }, 4, "Rest"},
        {"condition and exit time wait for both",
         R"({"from": "Rest", "to": "Up", "exitTime": 1, "conditions": [{"parameter": "On", "is": true}]})",
         [](Animator& a) { a.SetBool("On", true); }, 3, "Rest"},
        {"a reset trigger starts nothing",
         R"({"from": "Rest", "to": "Up", "conditions": [{"parameter": "Go"}]})",
         [](Animator& a) {
             // The reset comes before any frame has looked at the trigger, so no transition can
             // use it.
             a.SetTrigger("Go");
             a.ResetTrigger("Go");
         },
         2, "Rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimTestScene scene;
        // All three parameters are declared for every case, so a case only supplies its transition
        // and the calls that set values. Rest loops so that it keeps playing while a transition
        // waits.
        Object& theme = scene.load(
            machine(std::string(R"([{"states": [{"name": "Rest", "clip": "Rest", "loop": true},
                {"name": "Up", "clip": "Up"}], "transitions": [)") +
                        c.transition + "]}]",
                    R"([{"name": "On", "type": "bool"}, {"name": "Level", "type": "float"},
                {"name": "Go", "type": "trigger"}])"));
        Animator& animator = *theme.getComponent<Animator>();
        // Runs before the first frame, so the values already count when that frame tests the
        // transitions.
        c.set(animator);
        scene.frames(c.frames);
        EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, c.expectedState);
    }
}

// Each step adds 0.25 s to the 2 s ramp, or 12.5 to x. From 1 s the frames give 62.5 and then 75,
// since Play without a time leaves a playing state alone; an explicit time of 0 restarts it and
// gives 12.5.
TEST(Animator, PlayJumpsToANormalizedTimeOrKeepsThePlayingState) {
    AnimTestScene scene;
    Object& theme = scene.load(machine(R"([{"states": [{"name": "Ramp", "clip": "Ramp"},
        {"name": "Rest", "clip": "Rest"}]}])"));
    Animator& animator = *theme.getComponent<Animator>();
    animator.Play("Ramp", 0, 0.5f);  // 1 s into the 2 s ramp
    scene.frame();
    EXPECT_NEAR(x(theme), 62.5f, 1e-3f);
    animator.Play("Ramp");  // already playing: goes on
    scene.frame();
    EXPECT_NEAR(x(theme), 75.0f, 1e-3f);
    animator.Play("Ramp", -1, 0.0f);  // restart from the beginning
    scene.frame();
    EXPECT_NEAR(x(theme), 12.5f, 1e-3f);
    animator.Play("Rest");
    scene.frame();
    EXPECT_EQ(x(theme), 0.0f);
    // Rest began at 0 when Play switched to it, and one frame is a quarter of its 1 s length.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-4f);
    animator.Play("Missing");  // a warning, nothing changes
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Rest");
}

TEST(Animator, SpeedScalesTimeAndDisablingFreezesThePose) {
    AnimTestScene scene;
    Object& theme = scene.load(machine(R"([{"states": [{"name": "Ramp", "clip": "Ramp",
        "speed": 2}]}])"));
    Animator& animator = *theme.getComponent<Animator>();
    animator.speed = 0.5f;  // with the state's 2: clip time runs like game time
    scene.frames(2);
    // Speeds multiply: 0.5 * 2 = 1, so two frames cover 0.5 s of the 2 s ramp, a quarter of the
    // way to 100.
    EXPECT_NEAR(x(theme), 25.0f, 1e-3f);
    animator.setEnabled(false);
    // Moved by hand to a value the ramp never produces, so any write by the disabled animator
    // would show.
    theme.find("A")->rectTransform().setAnchoredPosition({-5.0f, 0.0f});
    scene.frames(4);
    EXPECT_EQ(x(theme), -5.0f) << "a disabled animator writes nothing";
    animator.setEnabled(true);
    scene.frame();
    // The clip goes from 0.5 s to 0.75 s, giving 37.5. Had the four disabled frames counted, it
    // would be at 1.75 s and x at 87.5.
    EXPECT_NEAR(x(theme), 37.5f, 1e-3f) << "and goes on from where it stopped";
    animator.speed = 0.0f;
    scene.frames(3);
    EXPECT_NEAR(x(theme), 37.5f, 1e-3f);
}

// The lyrics player switches to a closing state and turns the animator off at once.
TEST(Animator, PlayThenDisableFreezesOnTheNewState) {
    AnimTestScene scene;
    Object& theme = scene.load(machine(R"([{"states": [{"name": "Rest", "clip": "Rest"},
        {"name": "Up", "clip": "Up"}]}])"));
    Animator& animator = *theme.getComponent<Animator>();
    scene.frame();
    animator.Play("Up");
    animator.setEnabled(false);
    // Checked before another frame runs: the new state's pose must be in place by the time the
    // animator is off, because later frames no longer write it.
    EXPECT_EQ(x(theme), 100.0f);
    scene.frames(2);
    EXPECT_EQ(x(theme), 100.0f);
}

// The upper layer blends over the result of the one below: 0 * 0.5 + 100 * 0.5 = 50. At weight 1
// it replaces that result completely.
TEST(Animator, UpperLayersOverrideByWeightOnWhatTheyAnimate) {
    AnimTestScene scene;
    auto files = machine(R"([{"states": [{"name": "Rest", "clip": "Rest"}]},
        {"name": "Top", "weight": 0.5, "states": [{"name": "Up", "clip": "Up"}]}])");
    Object& theme = scene.load(files);
    Animator& animator = *theme.getComponent<Animator>();
    scene.frame();
    EXPECT_NEAR(x(theme), 50.0f, 1e-3f);
    animator.SetLayerWeight(1, 1.0f);
    scene.frame();
    EXPECT_NEAR(x(theme), 100.0f, 1e-3f);
    EXPECT_EQ(animator.layerCount(), 2);
    EXPECT_EQ(animator.GetCurrentAnimatorClipInfo(1).at(0).clip->name(), "Up");
}

TEST(Animator, ListsTheControllersClipsInItsOrder) {
    AnimTestScene scene;
    Object& theme = scene.load(machine(R"([{"states": [{"name": "Ramp", "clip": "Ramp"}]}])"));
    const auto& clips =
        theme.getComponent<Animator>()->runtimeAnimatorController()->animationClips();
    // A fatal check, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0]->name(), "Rest");
    EXPECT_EQ(clips[1]->name(), "Up");
    EXPECT_EQ(clips[2]->name(), "Ramp");
    EXPECT_FLOAT_EQ(clips[2]->length(), 2.0f);
    // No frame has run yet, so the first layer must be in its starting state at full weight as
    // soon as the theme is loaded.
    const auto current = theme.getComponent<Animator>()->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].clip->name(), "Ramp");
    EXPECT_EQ(current[0].weight, 1.0f);
}

// A property only the fading-out state animates returns to its value at load as the fade ends.
TEST(Animator, CrossFadeBlendsTowardsTheRestValueOfWhatTheNewStateLeavesAlone) {
    AnimTestScene scene;
    // An exit time of 0.25 is reached in the first frame, which starts the fade at 0. At 0.5 s the
    // fade takes two more frames.
    auto files = machine(R"([{"states": [{"name": "Up", "clip": "Up"}, {"name": "Empty"}],
        "transitions": [{"from": "Up", "to": "Empty", "exitTime": 0.25, "duration": 0.5}]}])");
    // Replaces the usual prefab so that A loads at x = 20. A blend towards 0 would give 50 half
    // way, so the expected 60 proves that the loaded value is the target.
    files["prefab.json"] = R"({"name": "Theme", "components": [{"type": "Animator",
        "fields": {"controller": "theme.controller.json"}}],
        "children": [{"name": "A", "rect": {"anchoredPosition": [20, 0]}}]})";
    Object& theme = scene.load(files);
    scene.frame();  // Up; the transition starts
    EXPECT_NEAR(x(theme), 100.0f, 1e-3f);
    scene.frame();
    EXPECT_NEAR(x(theme), 60.0f, 1e-3f);  // half way from 100 to the rest value 20
    scene.frame();
    EXPECT_NEAR(x(theme), 20.0f, 1e-3f);
}

}  // namespace
}  // namespace eng::testing
