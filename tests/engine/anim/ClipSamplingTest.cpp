#include <gtest/gtest.h>

#include <string>

#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/engine/anim/AnimTestScene.h"

namespace eng::testing {
namespace {

// One state playing one clip; the animator's speed 0 holds the time Play put it at, so a frame
// writes the pose of exactly that time.
AnimTestScene::Files oneClip(const std::string& clip) {
    return {{"prefab.json", animatorPrefab()},
            {"clip.anim.json", clip},
            {"theme.controller.json", R"({"clips": ["clip.anim.json"],
               "layers": [{"states": [{"name": "S", "clip": "Clip"}]}]})"}};
}

float sampleAt(AnimTestScene& scene, Object& theme, float seconds, float length) {
    Animator& animator = *theme.getComponent<Animator>();
    animator.speed = 0.0f;
    animator.Play("S", 0, seconds / length);
    scene.frame();
    return theme.find("A")->rectTransform().anchoredPosition().x;
}

TEST(ClipSampling, InterpolatesConstantLinearAndCubicKeys) {
    struct Case {
        const char* name;
        const char* keys;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"linear halfway", R"([[0, 0], [2, 10]])", 1.0f, 5.0f},
        {"before the first key holds it", R"([[1, 3], [2, 10]])", 0.5f, 3.0f},
        {"after the last key holds it", R"([[0, 0], [1, 4]])", 1.5f, 4.0f},
        {"constant holds until the next key",
         R"([{"t": 0, "v": 1, "interpolation": "constant"}, [2, 9]])", 1.9f, 1.0f},
        {"two keys at one time step", R"([[0, 0], [1, 0], [1, 8], [2, 8]])", 1.0f, 8.0f},
        // Flat tangents ease in and out: smoothstep(0.25) = 0.15625.
        {"cubic with flat tangents", R"([{"t": 0, "v": 0, "interpolation": "cubic"}, [1, 1]])",
         0.25f, 0.15625f},
        // Slopes of 2 per second at both ends: 0.140625*2 + 0.15625 - 0.046875*2.
        {"cubic with tangents", R"([{"t": 0, "v": 0, "out": 2, "interpolation": "cubic"},
                                   {"t": 1, "v": 1, "in": 2}])",
         0.25f, 0.34375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimTestScene scene;
        Object& theme = scene.load(oneClip(std::string(R"({"name": "Clip", "length": 2,
            "curves": [{"path": "A", "type": "RectTransform", "property": "anchoredPosition.x",
                        "keys": )") + c.keys +
                                           "}]}"));
        EXPECT_NEAR(sampleAt(scene, theme, c.time, 2.0f), c.expected, 1e-4f);
    }
}

TEST(ClipSampling, WrapModesMapPlayedTimeIntoTheClip) {
    struct Case {
        const char* wrap;
        float played;
        float expected;
    };
    // A one-second clip moving x from 0 to 1; the animator plays at speed 1 on quarter seconds.
    const Case cases[] = {
        {"once", 1.25f, 1.0f},      {"once", 2.5f, 1.0f},       {"loop", 1.25f, 0.25f},
        {"loop", 2.5f, 0.5f},       {"pingPong", 1.25f, 0.75f}, {"pingPong", 2.5f, 0.5f},
        {"pingPong", 1.75f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " at " + std::to_string(c.played));
        AnimTestScene scene;
        Object& theme = scene.load(oneClip(std::string(R"({"name": "Clip", "wrapMode": ")") +
                                           c.wrap + R"(", "length": 1, "curves": [{"path": "A",
            "type": "RectTransform", "property": "anchoredPosition.x", "keys": [[0, 0], [1, 1]]}]})"));
        scene.frames(static_cast<int>(c.played / 0.25f));
        EXPECT_NEAR(theme.find("A")->rectTransform().anchoredPosition().x, c.expected, 1e-4f);
        EXPECT_NEAR(theme.getComponent<Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime,
                    c.played, 1e-4f);
    }
}

// The animator here is added in code, after the image got a material to animate.
TEST(ClipSampling, DrivesEveryKindOfProperty) {
    AnimTestScene scene;
    Object& theme = scene.load({{"prefab.json", themePrefab(R"({"type": "EventProbe"})")}});
    Object& a = *theme.find("A");
    auto& image = *a.getComponent<ui::Image>();
    auto shared = std::make_shared<render::Material>();
    image.material = shared;
    Object other("Other");
    auto& otherImage = other.addComponent<ui::Image>();
    otherImage.material = shared;  // another graphic with the same material
    theme.addComponent<Animator>().setController(AnimatorController::fromText(R"({
      "clips": [{"name": "Clip", "length": 1, "curves": [
        {"path": "A", "type": "RectTransform", "property": "localScale.y", "keys": [[0, 0], [1, 2]]},
        {"path": "A", "type": "RectTransform", "property": "rotation", "keys": [[0, 0], [1, 90]]},
        {"path": "A", "type": "RectTransform", "property": "sizeDelta.x", "keys": [[0, 0], [1, 300]]},
        {"path": "A", "type": "RectTransform", "property": "anchorMax.y", "keys": [[0, 0], [1, 1]]},
        {"path": "A", "type": "CanvasGroup", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"path": "A", "type": "Image", "property": "color.a", "keys": [[0, 1], [1, 0.2]]},
        {"path": "A", "type": "Image", "property": "fillAmount", "keys": [[0, 0], [1, 1]]},
        {"path": "A", "type": "Image", "property": "material._Cutoff", "keys": [[0, 0], [1, 1]]},
        {"path": "", "type": "EventProbe", "property": "level", "keys": [[0, 0], [1, 10]]},
        {"path": "A/B", "type": "GameObject", "property": "active",
         "keys": [{"t": 0, "v": 1, "interpolation": "constant"}, [0.5, 0]]}]}],
      "layers": [{"states": [{"name": "S", "clip": "Clip"}]}]})",
                                                                              "code"));

    sampleAt(scene, theme, 0.75f, 1.0f);
    EXPECT_NEAR(a.rectTransform().localScale().y, 1.5f, 1e-4f);
    EXPECT_NEAR(a.rectTransform().localEulerAngles().z, 67.5f, 1e-3f);
    EXPECT_NEAR(a.rectTransform().sizeDelta().x, 225.0f, 1e-3f);
    EXPECT_NEAR(a.rectTransform().anchorMax().y, 0.75f, 1e-4f);
    EXPECT_NEAR(a.getComponent<ui::CanvasGroup>()->alpha, 0.25f, 1e-4f);
    EXPECT_NEAR(image.color.a, 0.4f, 1e-4f);
    EXPECT_NEAR(image.fillAmount, 0.75f, 1e-4f);
    EXPECT_NEAR(image.material->getFloat("_Cutoff"), 0.75f, 1e-4f);
    EXPECT_FALSE(shared->hasFloat("_Cutoff")) << "the shared material is left alone";
    EXPECT_NEAR(theme.getComponent<EventProbe>()->level, 7.5f, 1e-4f);
    EXPECT_FALSE(theme.find("A/B")->activeSelf());
    EXPECT_EQ(a.rectTransform().anchoredPosition(), Vector2{}) << "unanimated stays as loaded";
}

// Code may move what no clip animates; the animator never writes over it.
TEST(ClipSampling, WritesOnlyTheAnimatedProperties) {
    AnimTestScene scene;
    Object& theme = scene.load(oneClip(R"({"name": "Clip", "length": 1, "wrapMode": "loop",
        "curves": [{"path": "A", "type": "RectTransform", "property": "anchoredPosition.x",
                    "keys": [[0, 0], [1, 100]]}]})"));
    RectTransform& a = theme.find("A")->rectTransform();
    scene.frame();
    a.setAnchoredPosition({a.anchoredPosition().x, 42.0f});
    a.setSizeDelta({7.0f, 8.0f});
    scene.frames(3);
    EXPECT_NEAR(a.anchoredPosition().x, 0.0f, 1e-3f);  // one second: looped back to the start
    EXPECT_EQ(a.anchoredPosition().y, 42.0f);
    EXPECT_EQ(a.sizeDelta(), (Vector2{7.0f, 8.0f}));
}

}  // namespace
}  // namespace eng::testing
