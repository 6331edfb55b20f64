#pragma once

#include <memory>
#include <vector>

#include "engine/core/Affine2D.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace eng::render {

class Texture;

// Renders an object subtree into a target: the window's frame or an offscreen texture of any
// size. The view is a world rectangle: by default the screen itself (world units are screen
// pixels, which is where screen-space canvases place their content), or, with an orthographic
// size, a rectangle of that half-height centred on the camera's object. A target of another
// aspect than the view is filled (uniform scale, the overflow cropped evenly).
class Camera : public eng::Component {
  public:
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool clearBackground = true;
    // The subtree drawn; empty: everything in the camera's scene.
    Ref<Object> root;
    // Order among the cameras of a frame: lower depth draws first.
    float depth = 0.0f;
    // Half the view height in world units; 0 or below: the view follows the screen.
    float orthographicSize = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

    // The world rectangle a target of this size shows.
    Rect viewRect(Vector2 targetSize) const;
    // World coordinates -> target pixels (y down, origin top-left).
    Affine2D worldToTarget(Vector2 targetSize) const;

    // Draws the subtree over the whole target (after clearing it to the background colour).
    // leaveOutHidden: a recording pass first finds the draws that later opaque ones hide (a
    // full-frame photo over a backdrop) and leaves them out; the picture is the same, but what
    // elements cache for drawing is then made when they show, so only exports use it.
    void render(Texture& target, bool leaveOutHidden = false) const;
    std::shared_ptr<Texture> renderToTexture(int width, int height) const;

    // Screen points are in pixels of the screen with the origin at the bottom-left; z is kept.
    Vector3 worldToScreenPoint(Vector3 world) const;
    Vector3 screenToWorldPoint(Vector3 screen) const;

    // Enabled cameras, by depth then by the order they were enabled.
    static std::vector<Camera*> allCameras();
    // The same into out (cleared first); a caller that keeps out allocates nothing per frame.
    static void collectCameras(std::vector<Camera*>& out);
    // The first of allCameras(), or null.
    static Camera* main();

  private:
    const Object* subtreeRoot() const;
};

}  // namespace eng::render
