#include "engine/anim/RegisterTypes.h"

#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationBindings.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TextAnimation.h"
#include "engine/core/PrefabAssets.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderFieldCodecs.h"

namespace eng {
ZORVIK_NAMED_ENUM_CODEC(TextAnimation::Effect, "Fade", "ScaleIn", "SlideUp", "Typewriter");
}

namespace eng::anim {

namespace {

std::string withoutPlace(const std::string& message, const FieldContext& ctx) {
    const std::string prefix = ctx.where() + ": ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

std::shared_ptr<AnimationClip> clipAsset(const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_string()) {
        ctx.fail("expected a clip file name, found " + j.dump());
    }
    auto asset = ctx.resolveAsset(j.get<std::string>(), std::type_index(typeid(AnimationClip)));
    if (!asset) {
        ctx.fail("no clip named " + j.dump());
    }
    return std::static_pointer_cast<AnimationClip>(asset);
}

// A clip bound to the object of the component that plays it: every curve must find its target.
void checkTargets(Component& player, const AnimationClip& clip, FieldContext& ctx) {
    try {
        AnimationBindings::check(player.gameObject(), clip);
    } catch (const FieldError&) {
        throw;
    } catch (const std::exception& e) {
        ctx.fail(e.what());
    }
}

void readController(Animator& animator, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_null()) {
        animator.setController(nullptr);
        return;
    }
    if (!j.is_string()) {
        ctx.fail("expected a controller file name, found " + j.dump());
    }
    auto asset =
        ctx.resolveAsset(j.get<std::string>(), std::type_index(typeid(AnimatorController)));
    if (!asset) {
        ctx.fail("no animator controller named " + j.dump());
    }
    auto controller = std::static_pointer_cast<AnimatorController>(asset);
    try {
        controller->resolveClips([&](const std::string& name) {
            try {
                return std::static_pointer_cast<AnimationClip>(
                    ctx.resolveAsset(name, std::type_index(typeid(AnimationClip))));
            } catch (const FieldError& e) {
                throw std::runtime_error(withoutPlace(e.what(), ctx));
            }
        });
        animator.setController(controller);
    } catch (const FieldError&) {
        throw;
    } catch (const std::exception& e) {
        ctx.fail(e.what());
    }
}

std::shared_ptr<void> loadText(std::span<const std::uint8_t> bytes, const std::string& name,
                               bool controller) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (controller) {
        return AnimatorController::fromText(text, name);
    }
    return AnimationClip::fromText(text, name);
}

}  // namespace

void registerTypes() {
    Registry& r = Registry::instance();
    r.add<Animator>("Animator")
        .reader("controller", readController)
        .field("speed", &Animator::speed);
    r.add<Animation>("Animation")
        .reader("clip",
                [](Animation& animation, const nlohmann::json& j, FieldContext& ctx) {
                    if (j.is_null()) {
                        animation.clip.reset();
                        return;
                    }
                    auto clip = clipAsset(j, ctx);
                    checkTargets(animation, *clip, ctx);
                    animation.clip = std::move(clip);
                })
        .reader("clips",
                [](Animation& animation, const nlohmann::json& j, FieldContext& ctx) {
                    if (!j.is_array()) {
                        ctx.fail("expected a list of clip file names, found " + j.dump());
                    }
                    animation.clips.clear();
                    for (const auto& name : j) {
                        auto clip = clipAsset(name, ctx);
                        checkTargets(animation, *clip, ctx);
                        animation.clips.push_back(std::move(clip));
                    }
                })
        .field("playAutomatically", &Animation::playAutomatically);
    r.add<TextAnimation>("TextAnimation")
        .field("effect", &TextAnimation::effect)
        .field("duration", &TextAnimation::duration)
        .field("stagger", &TextAnimation::stagger)
        .field("slideDistance", &TextAnimation::slideDistance)
        .field("playOnEnable", &TextAnimation::playOnEnable)
        .method("Restart", &TextAnimation::Restart)
        .method("Stop", &TextAnimation::Stop);

    PrefabAssets::registerLoader<AnimationClip>(
        "json", [](std::span<const std::uint8_t> bytes, const std::string& name) {
            return std::static_pointer_cast<AnimationClip>(loadText(bytes, name, false));
        });
    PrefabAssets::registerLoader<AnimatorController>(
        "json", [](std::span<const std::uint8_t> bytes, const std::string& name) {
            return std::static_pointer_cast<AnimatorController>(loadText(bytes, name, true));
        });
}

}  // namespace eng::anim
