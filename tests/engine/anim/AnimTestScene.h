#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RegisterTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/RegisterTypes.h"

namespace eng::testing {

// Receives animation events by name and remembers them with the game time they arrived at.
class EventProbe : public Component {
  public:
    struct Call {
        std::string method;
        std::string text;
        float time = 0.0f;
    };
    std::vector<Call> calls;
    float level = 0.0f;  // a registered float field a curve may drive

    void Hit(std::string text) { calls.push_back({"Hit", std::move(text), Time::time()}); }
    void Beat() { calls.push_back({"Beat", {}, Time::time()}); }
    // A theme releasing its own object from an event.
    void Vanish() {
        calls.push_back({"Vanish", {}, Time::time()});
        destroyImmediate(gameObject());
    }
    int count(const std::string& method, const std::string& text = {}) const {
        int n = 0;
        for (const Call& c : calls) {
            n += c.method == method && (text.empty() || c.text == text) ? 1 : 0;
        }
        return n;
    }
};

// A live scene stepped like the hosts step it (Update, routines, animation, LateUpdate, ...) on a
// fixed clock of a quarter second, with prefabs loaded from bundle-like entries.
class AnimTestScene {
  public:
    explicit AnimTestScene(double step = 0.25) : scene("anim-test"), clock(step) {
        Time::reset();
        ui::registerTypes();
        anim::registerTypes();
        Registry::instance()
            .add<EventProbe>("EventProbe")
            .field("level", &EventProbe::level)
            .method("Hit", &EventProbe::Hit)
            .method("Beat", &EventProbe::Beat)
            .method("Vanish", &EventProbe::Vanish);
    }

    // Entries of a bundle: "prefab.json" and the asset files, as text.
    using Files = std::map<std::string, std::string>;

    static Prefab prefab(const Files& files) {
        PrefabAssets::Entries entries;
        for (const auto& [name, text] : files) {
            entries[name] = PrefabAssets::Bytes(text.begin(), text.end());
        }
        return Prefab::fromEntries(std::move(entries), "theme.zip");
    }

    Object& load(const Files& files) { return prefab(files).instantiate(&scene.root()); }

    void frame() {
        clock.advanceFrame();
        Time::beginFrame(clock);
        scene.runFrame(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }

    Scene scene;
    FixedStepClock clock;
};

// A prefab with a root "Theme" holding children "A" (with an EventProbe on the root) and "A/B".
inline std::string themePrefab(const std::string& rootComponents) {
    return R"({"name": "Theme", "components": [)" + rootComponents + R"(],
      "children": [{"name": "A", "components": [{"type": "Image"}, {"type": "CanvasGroup"}],
                    "children": [{"name": "B"}]}]})";
}

inline std::string animatorPrefab(const std::string& controller = "theme.controller.json") {
    return themePrefab(
        R"({"type": "EventProbe"}, {"type": "Animator", "fields": {"controller": ")" + controller +
        R"("}})");
}

}  // namespace eng::testing
