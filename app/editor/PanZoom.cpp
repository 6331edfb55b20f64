/*
 * Scales an image by a two-finger pinch and loads a gallery photo into it. Update() keeps the last
 * two-finger touches in t1 and t2, and the start of a pinch records the finger distance and scale
 * that later frames are measured against. Scrolling is switched off when a pinch starts and back
 * on when a finger lifts. A picked path goes from selectImg() to showPicked(), which sets the
 * texture and then calls setTransform() to fit it.
 */
#include "app/editor/PanZoom.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/GalleryPicker.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageFileLoader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

using eng::ui::Input;
using eng::ui::TouchPhase;

bool PanZoom::ended(const eng::ui::Touch& touch) {
    return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
}

void PanZoom::setScrolling(bool enabled) {
    if (auto* scroll = gameObject().getComponent<eng::ui::ScrollRect>()) {
        if (!enabled) {
            scroll->stopMovement();
        }
        scroll->setEnabled(enabled);
    }
}

void PanZoom::Update() {
    const int count = Input::touchCount();
    if (count == 0 || !imageToZoom) {
        return;
    }
    if (count == 2) {
        t1 = Input::getTouch(0);
        t2 = Input::getTouch(1);
        eng::RectTransform& photo = imageToZoom->rectTransform();
        // A finger that has just landed sets a new baseline, and scaling waits for a later frame.
        if (t1.phase == TouchPhase::Began || t2.phase == TouchPhase::Began) {
            setScrolling(false);
            initialFingersDistance = eng::Vector2::distance(t1.position, t2.position);
            initialScale = photo.localScale();
            return;
        }
        if (t1.phase == TouchPhase::Moved || t2.phase == TouchPhase::Moved) {
            isZomming = true;
            if (initialFingersDistance > 0.0f) {
                // Measured from the start of the pinch, not from the previous frame, so rounding
                // does not pile up: fingers 200 apart at first and 300 now give 1.5, and a
                // starting scale of 2 becomes 3.
                const float factor =
                    eng::Vector2::distance(t1.position, t2.position) / initialFingersDistance;
                photo.setLocalScale(initialScale * factor);
            }
            return;
        }
    }
    // With a count other than two, t1 and t2 still hold the touches of the last two-finger frame.
    if (ended(t1) || ended(t2)) {
        isZomming = false;
        eng::RectTransform& photo = imageToZoom->rectTransform();
        if (photo.localScale().x < 1.0f) {
            photo.setLocalScale(eng::Vector3::one());
        }
        setScrolling(true);
    }
}

void PanZoom::setTransform(float ImgHight, float ImgWidth) {
    if (refrenceImg) {
        const eng::Vector2 frame = refrenceImg->rectTransform().size();
        width = frame.x;
        height = frame.y;
    }
    if (imageToZoom && ImgHight > 0.0f) {
        // Axis 0 is the width and axis 1 the height. A photo 900 wide and 1200 tall in a frame 600
        // tall becomes 450 by 600, which keeps its proportions.
        eng::RectTransform& rect = imageToZoom->rectTransform();
        rect.setSizeWithCurrentAnchors(0, height / ImgHight * ImgWidth);
        rect.setSizeWithCurrentAnchors(1, height / ImgHight * ImgHight);
    }
}

void PanZoom::selectImg() {
    try {
        // The answer can come after this component is gone, so the callback holds a Ref and tests
        // it before use. An empty path changes nothing.
        eng::platform::Services::galleryPicker().pickImage(
            {"Select a photo", "image/*", -1},
            [self = eng::Ref<PanZoom>(this)](const std::string& path) {
                if (self && !path.empty()) {
                    // Stops a decode still running for an earlier pick, so it cannot replace the
                    // newer photo.
                    self->stopRoutine("showPicked");
                    self->startRoutine("showPicked", self->showPicked(path));
                }
            });
    } catch (const std::exception&) {
        eng::Log::log("error");
    }
}

// The path is taken by value because the routine outlives the callback that passes it.
eng::Routine PanZoom::showPicked(std::string path) {
    eng::render::DecodeOptions options;
    options.maxSize = -1;
    options.readable = false;
    options.mipmap = true;
    const auto load = eng::render::ImageFileLoader::load(path, options);
    while (!load->isDone()) {
        co_await eng::nextFrame();
    }
    if (!load->succeeded()) {
        eng::Log::warning("picked photo not opened: " + load->error());
        co_return;
    }
    const std::shared_ptr<eng::render::Texture> photo = load->texture();
    if (imageToZoom) {
        imageToZoom->setTexture(photo);
        setTransform(static_cast<float>(photo->height()), static_cast<float>(photo->width()));
    }
}

void PanZoom::registerType() {
    eng::Registry::instance()
        .add<PanZoom>("PanZoom")
        .field("imageToZoom", &PanZoom::imageToZoom)
        .field("refrenceImg", &PanZoom::refrenceImg)
        .method("selectImg", &PanZoom::selectImg);
}

}  // namespace zorvik
