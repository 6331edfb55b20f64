// A recording camera leaves out what later opaque pictures hide, or draws only the band of it
// that shows; its frames must be those of drawing everything.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/CairoHandles.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng::ui {
namespace {

std::shared_ptr<render::Texture> picture(int w, int h, bool holes) {
    auto t = render::Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool hole = holes && std::hypot(x - w / 2.0f, y - h / 2.0f) < w / 4.0f;
            t->setPixel(x, y,
                        hole ? Color::clear()
                             : Color{static_cast<float>(x) / static_cast<float>(w),
                                     static_cast<float>(y) / static_cast<float>(h),
                                     (x / 7 + y / 5) % 2 == 0 ? 0.2f : 0.8f, 1});
        }
    }
    t->apply();
    return t;
}

int largestChannelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

// Every draw, nothing left out.
std::shared_ptr<render::Texture> drawnInFull(testing::UiTestScene& ui) {
    auto target = render::Texture::create(720, 1280);
    target->fill(Color::black());
    {
        render::CairoContextPtr cr(cairo_create(target->surface()));
        render::Renderer::renderSubtree(*ui.canvasObject, cr.get(),
                                        ui.camera->worldToTarget({720, 1280}));
    }
    target->apply();
    return target;
}

struct Case {
    const char* name;
    Rect photo;  // x, y from the top-left, width, height (as min and size)
    float alpha;
    bool holes;        // the photo has transparent pixels
    bool roundedMask;  // everything sits in a mask with rounded corners
    float turn;        // degrees
    bool band;         // part of what lies under the photo shows
};

// The scene of a case: a backdrop, a decoration with holes, the photo and a translucent caption.
void build(testing::UiTestScene& ui, const Case& c) {
    Object* parent = ui.canvasObject;
    if (c.roundedMask) {
        Object& frame = ui.place("Frame", 0, 0, 720, 1280);
        Image& shape = frame.addComponent<Image>();
        shape.color = Color::black();
        shape.cornerRadius = 40;
        frame.addComponent<Mask>();
        parent = &frame;
    }
    Object& backdrop = ui.place("Backdrop", 0, 0, 720, 1280, parent);
    backdrop.addComponent<Image>().setTexture(picture(90, 160, false));
    Object& decoration = ui.place("Decoration", 10.5f, -25.2f, 700, 1330, parent);
    Image& art = decoration.addComponent<Image>();
    art.setTexture(picture(70, 133, true));
    Object& photoObject =
        ui.place("Photo", c.photo.min.x, c.photo.min.y, c.photo.max.x, c.photo.max.y, parent);
    photoObject.rectTransform().setLocalEulerAngles({0, 0, c.turn});
    Image& photo = photoObject.addComponent<Image>();
    photo.setTexture(picture(54, 96, c.holes));
    photo.color = Color{1, 1, 1, c.alpha};
    Object& caption = ui.place("Caption", 100, 1150, 520, 60, parent);
    caption.addComponent<Image>().color = Color{1, 0.8f, 0.1f, 0.7f};
}

TEST(HiddenDrawTest, FramesAreThoseOfDrawingEverything) {
    const Case cases[] = {
        // name, photo, alpha, holes, rounded mask, turn, band
        {"an opaque photo over the whole frame", {{0, 0}, {720, 1280}}, 1, false, false, 0, false},
        {"a larger one at a fraction", {{-40.4f, -60.7f}, {800, 1400}}, 1, false, false, 0, false},
        {"a band of the backdrop shows below",
         {{-30, -20}, {780, 1100.6f}},
         1,
         false,
         false,
         0,
         true},
        {"a band shows on the right", {{0, 0}, {500.5f, 1280}}, 1, false, false, 0, true},
        {"in a rounded mask", {{-20, -20}, {760, 1320}}, 1, false, true, 0, false},
        {"a translucent photo", {{0, 0}, {720, 1280}}, 0.6f, false, false, 0, false},
        {"a photo with a hole", {{0, 0}, {720, 1280}}, 1, true, false, 0, false},
        {"a turned photo", {{-200, -200}, {1120, 1680}}, 1, false, false, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two scenes alike, each drawn once: what an element caches after a draw stays out.
        std::shared_ptr<render::Texture> reference;
        {
            testing::UiTestScene ui;
            build(ui, c);
            reference = drawnInFull(ui);
        }
        testing::UiTestScene ui;
        build(ui, c);
        auto framed = render::Texture::create(720, 1280);
        ui.camera->render(*framed, true);
        // Exactly, but for the band of a picture that a cover leaves showing: Cairo samples a
        // clipped picture from another starting point, a level or two apart at most.
        int worst = 0;
        for (int y = 0; y < 1280; ++y) {
            for (int x = 0; x < 720; ++x) {
                worst = std::max(worst,
                                 largestChannelDifference(framed->row(y)[x], reference->row(y)[x]));
            }
        }
        EXPECT_LE(worst, c.band ? 2 : 0);
    }
}

}  // namespace
}  // namespace eng::ui
