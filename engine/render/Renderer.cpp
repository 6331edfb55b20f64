#include "engine/render/Renderer.h"

#include "engine/core/Object.h"
#include "engine/render/Graphic.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderModifier.h"

namespace eng::render {
namespace {

int drawCount = 0;

void renderObject(const Object& object, const Affine2D& parentToWorld, Painter& painter) {
    if (!object.activeSelf() || object.isDestroyed()) {
        return;
    }
    const Affine2D localToWorld = parentToWorld * object.rectTransform().localToParent();
    const auto& components = object.components();

    // Modifiers are found once per object; most objects have none.
    RenderModifier* modifiers[8];
    int modifierCount = 0;
    for (const auto& c : components) {
        if (c->isAlive() && c->enabled() && modifierCount < 8) {
            if (auto* m = dynamic_cast<RenderModifier*>(c.get())) {
                modifiers[modifierCount++] = m;
            }
        }
    }
    painter.setLocalToWorld(localToWorld);
    for (int i = 0; i < modifierCount; ++i) {
        modifiers[i]->beforeObject(painter);
    }
    for (const auto& c : components) {
        if (c->isAlive() && c->enabled()) {
            if (auto* g = dynamic_cast<Graphic*>(c.get())) {
                painter.setLocalToWorld(localToWorld);
                g->draw(painter);
                ++drawCount;
            }
        }
    }
    painter.setLocalToWorld(localToWorld);
    for (int i = 0; i < modifierCount; ++i) {
        modifiers[i]->beforeChildren(painter);
    }
    for (const auto& child : object.children()) {
        renderObject(*child, localToWorld, painter);
    }
    painter.setLocalToWorld(localToWorld);
    for (int i = modifierCount - 1; i >= 0; --i) {
        modifiers[i]->afterChildren(painter);
    }
    for (int i = modifierCount - 1; i >= 0; --i) {
        modifiers[i]->afterObject(painter);
    }
}

}  // namespace

void Renderer::renderSubtree(const Object& root, Painter& painter) {
    drawCount = 0;
    if (!root.activeInHierarchy()) {
        return;
    }
    const Object* parent = root.parent();
    const Affine2D parentToWorld =
        parent != nullptr ? parent->rectTransform().localToWorld() : Affine2D::identity();
    renderObject(root, parentToWorld, painter);
}

void Renderer::renderSubtree(const Object& root, cairo_t* cr, const Affine2D& worldToDevice) {
    Painter painter(cr, worldToDevice);
    renderSubtree(root, painter);
}

std::uint64_t Renderer::signature(const Object& root, const Affine2D& worldToDevice) {
    const int drawn = drawCount;  // the count of the last real pass stays
    Painter recorder(worldToDevice);
    renderSubtree(root, recorder);
    drawCount = drawn;
    return recorder.signature();
}

int Renderer::lastDrawCount() {
    return drawCount;
}

}  // namespace eng::render
