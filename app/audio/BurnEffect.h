#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/EventBinding.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class Object;
namespace render {
class Material;
}  // namespace render
}  // namespace eng

namespace zorvik::UI {

// Burns its object's image away through a dissolve material and brings it back: the cutoff
// climbs from 0 to 1 in one step per frame of the target rate over EffectLength, with the
// object's children hidden meanwhile; then the image and the children come back at once and
// the caller's callback and onBurnComplete run, once.
class BurnEffect : public eng::Component {
  public:
    static constexpr const char* kRoutineName = "BurnRoutine";
    static constexpr int kDefaultFramesPerSecond = 60;

    // The dissolve material of the scene; every burn draws through a private copy of it.
    std::shared_ptr<eng::render::Material> BurnoffShader;
    eng::Color TintColor = eng::Color::white();
    eng::Color BoarderColor{1.0f, 0.0f, 0.0f, 1.0f};
    float EffectLength = 0.75f;
    eng::EventBinding onBurnComplete;

    std::shared_ptr<eng::render::Material> ShaderInstance;
    std::function<void()> BurnCompleteCallback;
    std::vector<eng::Ref<eng::Object>> DisabledChildren;

    // Starts a burn; ignored while one runs.
    void Begin(std::function<void()> callbackFunction);
    // Begin without a callback, for animation events.
    void statanim() { Begin({}); }
    bool isBurning() const { return burning_; }

    void Start() override;
    void OnDisable() override;

    static void registerType();

  private:
    eng::Routine burn();
    void restore();

    bool burning_ = false;
};

}  // namespace zorvik::UI
