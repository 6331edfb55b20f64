#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::render {

// Which draws of a pass end up entirely under a later opaque one, so the drawing pass can leave
// them out, or draw only the band of them that shows: a full-screen picture over a backdrop
// hides it, and each of those is a full-frame resample. A recording painter fills the plan (every
// draw with the pixels it can reach and the pixels it covers opaquely, the clip boxes, the layers);
// the drawing painter of the same frame asks it draw by draw.
//
// A draw is identified by its place in the pass and by the painter's signature after it, which
// folds in everything drawn so far: a pass that goes any other way than the planned one (a
// picture changed in between, a layer that fell back) leaves everything in from there on.
class OcclusionPlan {
  public:
    struct Box {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };

    // Starts a plan for a target of this size.
    void begin(int width, int height);

    void save();
    void restore();
    // Narrows the clip to a shape with these bounds; exact when the shape is the box itself.
    void clip(Box bounds, bool exact);
    // Draws between these go into a layer, not onto the target: they hide nothing there.
    void enterLayer();
    void leaveLayer();

    // A draw that may reach the pixels of `bounds` and covers `opaque` (empty: nothing)
    // completely with opaque pixels; left out when it ends up hidden.
    void draw(std::uint64_t signature, Box bounds, Box opaque);
    // A step that writes onto the target but must run (a layer composed, corners blended back).
    void keep(std::uint64_t signature);
    // A step after which the target's pixels are read back (a mask that keeps what lay under
    // its corners): nothing drawn after it hides anything drawn before it.
    void fence(std::uint64_t signature);

    // Works out the hidden draws, once the pass is recorded.
    void finish();

    // For the drawing pass: what shows of the step at this place, with this signature. Null:
    // all of it (or nothing is known); an empty box: nothing (leave it out); else the pixel box
    // it can be clipped to, the rest being hidden.
    const Box* visible(std::size_t index, std::uint64_t signature) const;
    std::size_t size() const { return steps_.size(); }

  private:
    enum class Kind : std::uint8_t { Draw, Keep, Fence };
    struct Step {
        std::uint64_t signature = 0;
        Kind kind = Kind::Draw;
        bool narrowed = false;  // visible is less than reach
        Box visible;
        Box reach;
        Box opaque;
    };
    struct Clip {
        Box box;
        bool exact = true;
    };

    Clip clip_;
    std::vector<Clip> saved_;
    int layers_ = 0;
    std::vector<Step> steps_;
};

}  // namespace eng::render
