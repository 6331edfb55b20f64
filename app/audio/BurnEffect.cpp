/*
 * Dissolves an object's image step by step, then puts everything back and reports the end. Begin
 * gives the image its own material and starts the routine, which hides the active children and
 * raises the cutoff from its starting value towards 1. burning_ guards the whole run: Begin
 * ignores calls while it is set, and OnDisable uses it to tell a burn cut short from a finished
 * one. Both endings go through restore.
 */
#include "app/audio/BurnEffect.h"

#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/FieldContext.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/DissolveShader.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace zorvik::UI {

namespace {

constexpr const char* kCutoff = "_Cutoff";
// The cutoff is summed in steps of 1/fps; the last step lands on 1 within this.
constexpr float kFullyBurnt = 1.0f - 1e-4f;

// The scene writes the material as {"shader": name, "floats": {...}, "colors": {...}}.
void readMaterial(BurnEffect& burn, const nlohmann::json& j, eng::FieldContext& ctx) {
    // Null means no material of its own; Begin then builds one from the dissolve shader.
    if (j.is_null()) {
        burn.BurnoffShader.reset();
        return;
    }
    // The code below relies on fail not returning, since it reads the shader name without another
    // check.
    if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) {
        ctx.fail("expected {\"shader\": name, \"floats\": {...}, \"colors\": {...}}, found " +
                 j.dump());
    }
    auto material = std::make_shared<eng::render::Material>(j["shader"].get<std::string>());
    material->setName(j["shader"].get<std::string>());
    for (const auto& [key, value] : j.items()) {
        if (key == "shader") {
            continue;
        }
        if ((key != "floats" && key != "colors") || !value.is_object()) {
            // Unknown entries are refused rather than skipped, so a misspelt key does not pass
            // unnoticed.
            ctx.fail("unknown material entry \"" + key + "\": " + value.dump());
        }
        for (const auto& [name, parameter] : value.items()) {
            if (key == "floats") {
                if (!parameter.is_number()) {
                    ctx.fail("material float " + name + " is not a number: " + parameter.dump());
                }
                material->setFloat(name, parameter.get<float>());
            } else {
                eng::Color color;
                eng::FieldCodec<eng::Color>::read(color, parameter, ctx);
                material->setColor(name, color);
            }
        }
    }
    // Assigned last, so a failed read leaves the component's earlier material in place.
    burn.BurnoffShader = std::move(material);
}

}  // namespace

void BurnEffect::Start() {
    Begin({});
}

// A call during a burn is dropped together with its callback.
void BurnEffect::Begin(std::function<void()> callbackFunction) {
    if (burning_) {
        return;
    }
    auto* image = getComponent<eng::ui::Image>();
    if (image == nullptr) {
        image = &gameObject().addComponent<eng::ui::Image>();
    }
    // Each burn works on a copy, so the cutoff and colours it writes never reach the material read
    // from the scene.
    ShaderInstance = BurnoffShader ? std::make_shared<eng::render::Material>(*BurnoffShader)
                                   : std::make_shared<eng::render::Material>(
                                         std::string(eng::render::DissolveShader::kName));
    // Set after the copy, so these two colours override the ones the scene's material may carry.
    ShaderInstance->setColor("_Tint", TintColor);
    ShaderInstance->setColor("_Boarder", BoarderColor);
    image->material = ShaderInstance;
    BurnCompleteCallback = std::move(callbackFunction);
    burning_ = startRoutine(kRoutineName, burn());
    // Without a running routine nothing would ever call the callback, so it is released here.
    if (!burning_) {
        BurnCompleteCallback = {};
    }
}

eng::Routine BurnEffect::burn() {
    // Waiting first keeps the routine from ending inside startRoutine, where Begin's assignment
    // would set burning_ again afterwards.
    co_await eng::nextFrame();
    for (const auto& child : gameObject().children()) {
        // Only children that are active now are recorded, so those hidden before the burn stay
        // hidden after it.
        if (child->activeInHierarchy()) {
            child->setActive(false);
            DisabledChildren.emplace_back(child.get());
        }
    }
    const int target = eng::Application::targetFrameRate();
    const int fps = target > 0 ? target : kDefaultFramesPerSecond;
    // EffectLength stretches the waits, not the number of steps: from cutoff 0, a length of 2 at
    // 60 frames per second gives 60 steps with waits of 1/30 s.
    const double tick = EffectLength / fps;
    const float step = 1.0f / static_cast<float>(fps);
    while (ShaderInstance->getFloat(kCutoff) < kFullyBurnt) {
        ShaderInstance->setFloat(kCutoff, ShaderInstance->getFloat(kCutoff) + step);
        co_await eng::seconds(tick);
    }
    restore();
    // The callback is moved out and burning_ cleared before the call, so the callback can begin
    // another burn without losing the new callback.
    std::function<void()> callback = std::exchange(BurnCompleteCallback, {});
    burning_ = false;
    if (callback) {
        callback();
    }
    onBurnComplete.invoke();
}

void BurnEffect::restore() {
    if (ShaderInstance) {
        ShaderInstance->setFloat(kCutoff, 0.0f);
    }
    for (const eng::Ref<eng::Object>& child : DisabledChildren) {
        if (child) {
            child->setActive(true);
        }
    }
    // Emptied so that the next burn does not reactivate children recorded by this one.
    DisabledChildren.clear();
}

// A burn cut short (the object went inactive, which ends its routines) must not leave the
// children hidden or the image half burnt; its callback does not run.
void BurnEffect::OnDisable() {
    if (burning_) {
        restore();
        BurnCompleteCallback = {};
        burning_ = false;
    }
}

// BurnoffShader has a reader instead of a plain field because the scene's JSON must first be built
// into a material.
void BurnEffect::registerType() {
    eng::Registry::instance()
        .add<BurnEffect>("BurnEffect")
        .reader("BurnoffShader", readMaterial)
        .field("TintColor", &BurnEffect::TintColor)
        .field("BoarderColor", &BurnEffect::BoarderColor)
        .field("EffectLength", &BurnEffect::EffectLength)
        .field("onBurnComplete", &BurnEffect::onBurnComplete)
        .method("statanim", &BurnEffect::statanim);
}

}  // namespace zorvik::UI
