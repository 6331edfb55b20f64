#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace eng {
class Object;
}  // namespace eng

namespace zorvik {

// Glides after a target: a 2-second ease-out move to where the target is, begun again from the
// current position whenever the target moves, so it arrives 2 seconds after the target's last
// move.
class Follow : public eng::Component {
  public:
    static constexpr float kMoveSeconds = 2.0f;

    eng::Ref<eng::Object> target;

    void Start() override;
    void Update() override;

    eng::Vector3 moveEnd() const { return end_; }

    static void registerType();

  private:
    void beginMove(eng::Vector3 to);

    eng::Vector3 lastTargetPosition_;
    eng::Vector3 start_;
    eng::Vector3 end_;
    float elapsed_ = 0.0f;
    bool moving_ = false;
};

}  // namespace zorvik
