#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace eng {

class Object;
class Component;

// The properties a set of clips animates on one object's subtree, found once, and the pose being
// built from them each frame. Curves of different clips on the same property share one slot, so
// blending is a sum over slots. Nothing here allocates once constructed.
//
// A frame: beginPose(); per layer beginLayer(), add() for each playing clip with its weight,
// mergeLayer(); then write().
class AnimationBindings {
  public:
    // Binds every curve of the clips below root. Throws std::runtime_error naming the clip file,
    // the curve's JSON path and the reason (no such object, type or property).
    AnimationBindings(Object& root, const std::vector<const AnimationClip*>& clips);

    // Checks that every curve of a clip finds its property below root (what the constructor
    // would throw), without binding anything.
    static void check(Object& root, const AnimationClip& clip);

    int clipCount() const { return static_cast<int>(clipCurves_.size()); }
    // Index of a bound clip; -1 when it is not one of them.
    int indexOf(const AnimationClip* clip) const;
    // The property slots a clip animates.
    const std::vector<int>& slotsOf(int clip) const {
        return clipSlots_[static_cast<std::size_t>(clip)];
    }
    int slotCount() const { return static_cast<int>(slots_.size()); }

    void beginPose();
    void beginLayer();
    // Adds clip `clip` sampled at `time` (seconds within the clip) with `weight`.
    void add(int clip, float time, float weight);
    // Folds the layer into the pose over `slots` (null: the slots the layer reached). With
    // fillWithRest, weight the layer's clips leave over goes to each property's rest value
    // (the value it had when bound); otherwise the layer's values are normalised by their weight.
    void mergeLayer(const std::vector<int>* slots, float layerWeight, bool fillWithRest);
    // Writes every property the pose holds to its object.
    void write();

  private:
    enum class Kind {
        LocalPosition,
        AnchoredPosition,
        SizeDelta,
        AnchorMin,
        AnchorMax,
        Pivot,
        LocalScale,
        LocalEuler,
        Active,
        GroupAlpha,
        GraphicColor,
        FillAmount,
        MaterialFloat,
        FloatField,
    };
    struct Slot {
        Kind kind;
        int axis = 0;
        Ref<Object> object;
        Ref<Component> component;
        const Registry::Field* field = nullptr;
        std::string materialProperty;
        float rest = 0.0f;
    };
    struct BoundCurve {
        const AnimationCurve* curve;
        int slot;
    };

    static Slot resolve(Object& root, const AnimationClip& clip, const CurveBinding& binding);
    static float read(const Slot& slot);
    static void apply(Slot& slot, float value);
    int slotFor(Slot slot);

    std::vector<Slot> slots_;
    std::vector<const AnimationClip*> clips_;
    std::vector<std::vector<BoundCurve>> clipCurves_;
    std::vector<std::vector<int>> clipSlots_;
    std::vector<float> layerValue_;
    std::vector<float> layerWeight_;
    std::vector<int> layerReached_;  // slots the current layer added to, in order
    std::vector<float> pose_;
    std::vector<unsigned char> posed_;
};

}  // namespace eng
