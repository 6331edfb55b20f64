#include "app/audio/PartileSync.h"

#include "app/audio/BeatLerp.h"
#include "app/audio/EnableParticles.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace zorvik {

void PartileSync::Awake() {
    if (!ps) {
        ps = getComponent<eng::render::ParticleSystem>();
    }
    if (getComponent<EnableParticles>() == nullptr) {
        gameObject().addComponent<EnableParticles>();
    }
}

void PartileSync::Start() {
    if (eng::render::ParticleSystem* system = ps.get()) {
        main_ = system->main();
    }
}

void PartileSync::OnBeat() {
    AudioSyncer::OnBeat();
    if (!main_.valid()) {
        m_isBeat = false;
        return;
    }
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

void PartileSync::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (!m_isBeat && main_.valid()) {
        main_.setSimulationSpeed(beat::lerp(main_.simulationSpeed(), restScale,
                                            restSmoothTime * eng::Time::unscaledDeltaTime()));
    }
}

eng::Routine PartileSync::MoveToScale(float target) {
    const float initial = main_.simulationSpeed();
    float current = initial;
    float timer = 0.0f;
    const float duration = beatMotionTime();
    while (!beat::equal(current, target) && main_.valid()) {
        current = beat::lerp(initial, target, timer / duration);
        timer += eng::Time::unscaledDeltaTime();
        main_.setSimulationSpeed(current);
        co_await eng::nextFrame();
    }
    m_isBeat = false;
}

void PartileSync::registerType() {
    eng::Registry::instance()
        .add<PartileSync>("PartileSync")
        .inherits<AudioSyncer>()
        .field("ps", &PartileSync::ps)
        .field("beatScale", &PartileSync::beatScale)
        .field("restScale", &PartileSync::restScale);
}

}  // namespace zorvik
