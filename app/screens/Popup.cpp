/*
 * Runs a popup together with its backdrop, a separate object placed beside or under another parent
 * than the popup itself, so it has to be created and removed by hand. Open and OnEnable both make
 * sure a backdrop exists, whichever comes first. CloseWindow starts a named routine that fades the
 * backdrop and then hides the popup; that routine's running state is what isClosing reports. The
 * _background reference is the shared state: set while a backdrop exists and cleared as soon as it
 * is given up.
 */
#include "app/screens/Popup.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/FieldContext.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace zorvik::NavigationDrawer::UI {

namespace {

constexpr const char* kCloseRoutine = "CloseWindow";

// The scene writes the backdrop material as {"shader": "UI/Blur", "floats": {"_Size": 14}}.
void readMaterial(Popup& popup, const nlohmann::json& j, eng::FieldContext& ctx) {
    // An explicit null in the scene clears the material.
    if (j.is_null()) {
        popup.Blur.reset();
        return;
    }
    // The lines below read the shader name as a string without another check, so they count on
    // fail not returning.
    if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) {
        ctx.fail("expected {\"shader\": name, \"floats\": {...}}, found " + j.dump());
    }
    auto material = std::make_shared<eng::render::Material>(j["shader"].get<std::string>());
    material->setName(j["shader"].get<std::string>());
    if (j.contains("floats")) {
        if (!j["floats"].is_object()) {
            ctx.fail("expected \"floats\" to map names to numbers, found " + j["floats"].dump());
        }
        for (const auto& [name, value] : j["floats"].items()) {
            if (!value.is_number()) {
                ctx.fail("material parameter " + name + " is not a number: " + value.dump());
            }
            material->setFloat(name, value.get<float>());
        }
    }
    // Assigned last, so the popup receives the material only with all its parameters set.
    popup.Blur = std::move(material);
}

}  // namespace

void Popup::Open() {
    // Shown again while closing: a fresh, fully opaque backdrop; shown already: keep its own.
    const bool wasClosing = isClosing();
    // wasClosing has to be read before this stop, since afterwards isClosing would no longer tell.
    // Stopping the routine also keeps the old fade from hiding the popup that is being reopened.
    stopRoutine(kCloseRoutine);
    if (wasClosing || !_background) {
        AddBackground();
    }
    if (auto* animator = getComponent<eng::Animator>()) {
        animator->Play("Open", -1, 0.0f);
    }
}

void Popup::AddBackground() {
    // Dropping any earlier backdrop first means that a popup never holds two.
    removeBackgroundNow();
    eng::Object* canvas = backdropParent();
    if (canvas == nullptr) {
        eng::Log::error("popup " + gameObject().path() + ": no \"" + std::string(kCanvasName) +
                        "\" object to put its backdrop under; shown without one");
        return;
    }
    // Read before the backdrop joins the same parent. With the popup at index 3 of 5 children, the
    // backdrop is moved to 3 and the popup shifts to 4, so it draws on top. The clamp matters for
    // a popup without a parent, whose index is not a position in the canvas.
    const int index = gameObject().siblingIndex();
    eng::Object& backdrop = eng::Object::create(kBackgroundName, canvas);
    eng::RectTransform& rect = backdrop.rectTransform();
    rect.setLocalScale(eng::Vector3::one());
    // Stretched over the canvas rather than sized once, so it still covers after a resize.
    rect.setAnchorMin({0.0f, 0.0f});
    rect.setAnchorMax({1.0f, 1.0f});
    rect.setOffsetMin({0.0f, 0.0f});
    rect.setOffsetMax({0.0f, 0.0f});
    auto& image = backdrop.addComponent<eng::ui::Image>();
    image.sprite = PopupBackground;
    image.material = Blur;
    image.raycastTarget = true;
    auto& tapOutside = backdrop.addComponent<eng::ui::Button>();
    tapOutside.targetGraphic = &image;
    tapOutside.transition = eng::ui::Selectable::Transition::None;
    // The listener holds a checked reference rather than a bare pointer, in case the popup is gone
    // when the tap comes. Taps during the fade are ignored, as each would start it over.
    tapOutside.onClick.addListener([self = eng::Ref<Popup>(this)] {
        if (self && !self->isClosing()) {
            self->CloseWindow();
        }
    });
    // At the popup's own index among the canvas's children: directly behind the popup.
    backdrop.setSiblingIndex(std::min(index, canvas->childCount() - 1));
    _background = &backdrop;
}

// Returns null only when the popup has no parent and the scene has no canvas of that name; a popup
// under any other parent needs no canvas.
eng::Object* Popup::backdropParent() const {
    eng::Scene* scene = gameObject().scene();
    eng::Object* canvas = scene != nullptr ? scene->findByName(kCanvasName) : nullptr;
    // A popup that lives elsewhere (a form beside the screens it belongs to) gets its backdrop
    // beside itself, or it would sit in front of or far behind the popup.
    eng::Object* parent = gameObject().parent();
    if (parent != nullptr && parent != canvas) {
        return parent;
    }
    return canvas;
}

bool Popup::isClosing() const {
    return isRoutineRunning(kCloseRoutine);
}

void Popup::CloseWindow() {
    if (auto* animator = getComponent<eng::Animator>()) {
        // Only a popup in its "Open" state plays "Close", so a repeated call does not restart the
        // animation.
        if (animator->GetCurrentAnimatorStateInfo(0).IsName("Open")) {
            animator->Play("Close", -1, 0.0f);
        }
    }
    stopRoutine(kCloseRoutine);
    // A popup that is not active in the hierarchy has nothing to fade, so its backdrop goes at
    // once and no routine starts.
    if (!gameObject().activeInHierarchy()) {
        removeBackgroundNow();
        return;
    }
    startRoutine(kCloseRoutine, closeAfterFade());
}

// Fades from the backdrop's current opacity, so a restarted close does not jump back to opaque.
// From 1.0 with frames of 0.05 s, the alpha goes through about 0.75, 0.5 and 0.25 to 0. Without a
// backdrop the wait is the same, which leaves time for the animation.
eng::Routine Popup::closeAfterFade() {
    eng::ui::Image* image = _background ? _background->getComponent<eng::ui::Image>() : nullptr;
    const float startAlpha = image != nullptr ? image->color.a : 0.0f;
    float elapsed = 0.0f;
    while (elapsed < kCloseSeconds) {
        co_await eng::nextFrame();
        elapsed += eng::Time::deltaTime();
        // The backdrop can be removed between frames, and image would then dangle; _background is
        // tested first for that reason. The inner clamp keeps a long last frame from giving a
        // negative alpha.
        if (_background && image != nullptr) {
            image->color.a = startAlpha * (1.0f - std::min(elapsed / kCloseSeconds, 1.0f));
        }
    }
    removeBackgroundNow();
    gameObject().setActive(false);
}

void Popup::removeBackgroundNow() {
    if (_background) {
        eng::destroy(*_background);
        // Clearing the reference makes further calls do nothing, so the fade, OnDisable and
        // OnDestroy may all call this.
        _background.reset();
    }
}

void Popup::OnEnable() {
    // Shown by plain activation (a form switched on by its controller): frosted all the same.
    if (!_background) {
        AddBackground();
    }
}

void Popup::OnDisable() {
    removeBackgroundNow();
}

void Popup::OnDestroy() {
    removeBackgroundNow();
}

void Popup::registerType() {
    eng::Registry::instance()
        .add<Popup>("Popup")
        .field("PopupBackground", &Popup::PopupBackground)
        .reader("Blur", readMaterial)
        .method("Open", &Popup::Open)
        .method("CloseWindow", &Popup::CloseWindow);
}

}  // namespace zorvik::NavigationDrawer::UI
