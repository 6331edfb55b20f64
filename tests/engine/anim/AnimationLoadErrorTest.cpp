/*
 * Loads small themes that each carry one fault and checks that loading throws a PrefabError whose
 * message leads to it. A case supplies the text of a prefab, a clip and a controller, with sound
 * shared texts wherever the fault is not. One loop loads the three texts into a new scene under
 * fixed names, looks for the expected parts in the caught message and then checks that no object
 * stayed behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PrefabError.h"
#include "tests/engine/anim/AnimTestScene.h"

namespace eng::testing {
namespace {

// Sound clip for cases whose fault lies elsewhere. It is loaded as ramp.anim.json but calls itself
// Ramp: controllers list the file name under "clips", while their states refer to the clip's own
// name.
const char* kRampClip = R"({"name": "Ramp", "length": 1, "curves": [{"path": "A",
    "type": "RectTransform", "property": "anchoredPosition.x", "keys": [[0, 0], [1, 1]]}]})";
// Works only with a clip that calls itself Ramp, so the faulty clips keep that name; otherwise the
// state's lookup could fail as well and hide the fault under test.
const char* kController = R"({"clips": ["ramp.anim.json"],
    "layers": [{"states": [{"name": "S", "clip": "Ramp"}]}]})";

// Every fault names the file, the place in it and what is wrong, and nothing is left in the scene.
TEST(AnimationLoading, RefusesFaultyFilesNamingFilePlaceAndReason) {
    // The expected parts are fragments, so the wording between them may change without breaking a
    // case.
    struct Case {
        const char* name;
        std::string prefab;
        std::string clip;
        std::string controller;
        std::vector<std::string> expected;  // parts of the message
    };
    // The Animator is the second component here, hence /components/1 in the expected places; the
    // legacy case builds a prefab with a single component and expects /components/0.
    const std::string animator = animatorPrefab();
    // Places are paths into the JSON with indices from 0: /curves/0/keys/0/1 is the second entry
    // of the first key of the first curve, the "high" in [[0, "high"]]. The first case expects a
    // whole chain: the prefab's controller field, the clip reached through it, and the curve in
    // that clip.
    const Case cases[] = {
        {"a curve aims at a path that does not exist",
         animator,
         R"({"name": "Ramp", "curves": [{"path": "A/Missing", "type": "RectTransform",
             "property": "anchoredPosition.x", "keys": [[0, 0]]}]})",
         kController,
         {"theme.zip (prefab.json)", "/components/1/fields/controller", "ramp.anim.json",
          "/curves/0", "no object \"A/Missing\" under \"Theme\""}},
        {"a property the type does not have",
         animator,
         R"({"name": "Ramp", "curves": [{"path": "A", "type": "Image", "property": "wobble",
             "keys": [[0, 0]]}]})",
         kController,
         {"ramp.anim.json", "/curves/0", "Image has no animatable property \"wobble\""}},
        {"a component the object lacks",
         animator,
         R"({"name": "Ramp", "curves": [{"path": "A/B", "type": "Image", "property": "color.a",
             "keys": [[0, 0]]}]})",
         kController,
         {"ramp.anim.json", "/curves/0", "\"B\" has no Image component"}},
        {"a state names a clip the controller lacks",
         animator,
         kRampClip,
         R"({"clips": ["ramp.anim.json"], "layers": [{"states": [{"name": "S", "clip": "Outro"}]}]})",
         {"theme.controller.json", "/layers/0/states/0/clip", "no clip named \"Outro\""}},
        {"the first layer has no clip",
         animator,
         kRampClip,
         R"({"clips": ["ramp.anim.json"], "layers": [{"states": [{"name": "Idle"}]},
             {"states": [{"name": "S", "clip": "Ramp"}]}]})",
         {"/components/1/fields/controller", "the controller's first layer has no clip"}},
        {"a clip file that is missing",
         animator,
         kRampClip,
         R"({"clips": ["gone.anim.json"], "layers": [{"states": [{"name": "S"}]}]})",
         {"theme.controller.json", "/clips/0", "gone.anim.json"}},
        {"a key that is not a number",
         animator,
         R"({"name": "Ramp", "curves": [{"path": "A", "type": "RectTransform",
             "property": "anchoredPosition.x", "keys": [[0, "high"]]}]})",
         kController,
         {"ramp.anim.json", "/curves/0/keys/0/1", "expected a number"}},
        {"an unknown wrap mode",
         animator,
         R"({"name": "Ramp", "wrapMode": "bounce"})",
         kController,
         {"ramp.anim.json", "/wrapMode", "\"bounce\""}},
        {"malformed JSON",
         animator,
         R"({"name": "Ramp", )",
         kController,
         {"ramp.anim.json", "malformed JSON"}},
        {"a transition to a state that does not exist",
         animator,
         kRampClip,
         R"({"clips": ["ramp.anim.json"], "layers": [{"states": [{"name": "S", "clip": "Ramp"}],
             "transitions": [{"from": "S", "to": "T", "exitTime": 1}]}]})",
         {"theme.controller.json", "/layers/0/transitions/0/to", "no state named \"T\""}},
        {"a condition on an unknown parameter",
         animator,
         kRampClip,
         R"({"clips": ["ramp.anim.json"], "layers": [{"states": [{"name": "S", "clip": "Ramp"}],
             "transitions": [{"from": "any", "to": "S", "conditions": [{"parameter": "Go"}]}]}]})",
         {"/layers/0/transitions/0/conditions/0/parameter", "no parameter named \"Go\""}},
        {"a legacy clip aiming at a missing path",
         themePrefab(R"({"type": "Animation", "fields": {"clips": ["ramp.anim.json"]}})"),
         R"({"name": "Ramp", "curves": [{"path": "Nowhere", "type": "GameObject",
             "property": "active", "keys": [[0, 1]]}]})",
         kController,
         {"/components/0/fields/clips", "ramp.anim.json", "no object \"Nowhere\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case keeps one load's leftovers out of the next case's child count.
        AnimTestScene scene;
        try {
            scene.load({{"prefab.json", c.prefab},
                        {"ramp.anim.json", c.clip},
                        {"theme.controller.json", c.controller}});
            // Reached only when load returns without throwing. ADD_FAILURE does not leave the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const PrefabError& e) {
            const std::string message = e.what();
            // Each part is searched from the start of the message, so the order of the list does
            // not matter.
            for (const std::string& part : c.expected) {
                EXPECT_NE(message.find(part), std::string::npos) << message << "\nlacks: " << part;
            }
        }
        // Also checked after a throw: a load that fails half way must take back the objects it had
        // already put under the root.
        EXPECT_EQ(scene.scene.root().childCount(), 0);
    }
}

}  // namespace
}  // namespace eng::testing
