#include "app/audio/logoVisual.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/audio/AudioSyncColor.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Registry.h"
#include "engine/render/Graphic.h"

namespace zorvik {

namespace {

// The bar's own image and the image of its first child carry the colour.
void setGraphicColor(eng::Object& object, eng::Color color) {
    if (auto* graphic = object.getComponent<eng::render::Graphic>()) {
        graphic->color = color;
    }
}

}  // namespace

int logoVisual::roundedSoundBars(int quantity) {
    const int remainder = quantity % 4;
    if (remainder > 0) {
        quantity += remainder;
    }
    return std::clamp(quantity, 32, kMaxBars);
}

void logoVisual::Start() {
    bars.fill({});
    visualList.clear();
    usedSoundBars = roundedSoundBars(soundBarsQuantity);
    soundBarsQuantity = usedSoundBars;
    if (amnVisual > kMaxBars) {
        eng::Log::warning("logoVisual on " + gameObject().path() + ": amnVisual " +
                          std::to_string(amnVisual) + " is above " + std::to_string(kMaxBars) +
                          "; only " + std::to_string(kMaxBars) + " bars are made");
    }
    barCount_ = std::clamp(amnVisual, 0, kMaxBars);
    spectrum.assign(kSpectrumBins, 0.0f);
    if (!bar) {
        eng::Log::error("logoVisual on " + gameObject().path() + " has no bar template; no bars");
        barCount_ = 0;
        return;
    }
    if (isLine) {
        SpawnLine();
    } else {
        SpawnCircle();
    }
}

void logoVisual::Update() {
    AnalyzeSound();
    UpdateVisual();
}

eng::Object* logoVisual::makeBar(int index) {
    eng::Object* parent = barParent ? barParent.get() : &gameObject();
    eng::Object& made = eng::instantiate(*bar, parent);
    made.setName(bar->name() + " " + std::to_string(index));
    made.setActive(true);
    bars[static_cast<std::size_t>(index)] = &made;
    eng::RectTransform& rect = made.rectTransform();
    rect.setLocalPosition(eng::Vector3::zero());
    rect.setLocalEulerAngles(eng::Vector3::zero());
    rect.setLocalScale(eng::Vector3::one());
    return &made;
}

void logoVisual::colourBar(eng::Object& made, eng::Color color) {
    setGraphicColor(made, color);
    if (made.childCount() > 0) {
        setGraphicColor(made.child(0), color);
    }
}

float logoVisual::parentWorldRotation() const {
    float degrees = 0.0f;
    for (const eng::Object* o = barParent ? barParent.get() : &gameObject(); o != nullptr;
         o = o->parent()) {
        degrees += o->rectTransform().localEulerAngles().z;
    }
    return degrees;
}

void logoVisual::SpawnLine() {
    const auto divisor = static_cast<float>(usedSoundBars);
    for (int i = 0; i < barCount_; ++i) {
        eng::Object* made = makeBar(i);
        if (isGradient) {
            colourBar(*made, gradient.evaluate(static_cast<float>(i + colorRange) / divisor));
        }
        made->rectTransform().setLocalPosition(
            {defaultScale * 100.0f * static_cast<float>(i), transPosY, 0.0f});
    }
}

void logoVisual::SpawnCircle() {
    const auto divisor = static_cast<float>(usedSoundBars);
    const float parentRotation = parentWorldRotation();
    visualList.assign(static_cast<std::size_t>(barCount_), nullptr);
    for (int i = 0; i < barCount_; ++i) {
        const float angle = static_cast<float>(i) / static_cast<float>(barCount_) * 2.0f *
                            std::numbers::pi_v<float>;
        eng::Object* made = makeBar(i);
        if (isGradient) {
            colourBar(*made, gradient.evaluate(static_cast<float>(i + 1) / divisor));
        }
        eng::RectTransform& rect = made->rectTransform();
        rect.setLocalPosition({std::cos(angle) * radius, std::sin(angle) * radius, 0.0f});
        // The bar's up axis points along its position from the centre: outwards.
        const float outwards = angle * 180.0f / std::numbers::pi_v<float> - 90.0f;
        rect.setLocalEulerAngles({0.0f, 0.0f, outwards - parentRotation});
        visualList[static_cast<std::size_t>(i)] = &rect;
    }
}

void logoVisual::AnalyzeSound() {
    if (spectrum.size() != kSpectrumBins) {
        return;
    }
    eng::audio::AudioListener::GetSpectrumData(spectrum, 0, eng::audio::FFTWindow::Hamming);
}

void logoVisual::UpdateVisual() {
    const eng::render::Graphic* pulse =
        (SyncColor && !isGradient) ? SyncColor->gameObject().getComponent<eng::render::Graphic>()
                                   : nullptr;
    for (int i = 0; i < barCount_; ++i) {
        eng::Object* made = bars[static_cast<std::size_t>(i)].get();
        if (made == nullptr) {
            continue;
        }
        const float height = (5.0f + spectrum[static_cast<std::size_t>(i)] * 300.0f) / sclaingY;
        made->rectTransform().setLocalScale({defaultScale, height, defaultScale});
        if (pulse != nullptr) {
            colourBar(*made, pulse->color);
        }
    }
}

void logoVisual::registerType() {
    eng::Registry::instance()
        .add<logoVisual>("logoVisual")
        .field("amnVisual", &logoVisual::amnVisual)
        .field("isLine", &logoVisual::isLine)
        .field("bar", &logoVisual::bar)
        .field("barParent", &logoVisual::barParent)
        .field("defaultScale", &logoVisual::defaultScale)
        .field("transPosY", &logoVisual::transPosY)
        .field("radius", &logoVisual::radius)
        .field("sclaingY", &logoVisual::sclaingY)
        .field("isGradient", &logoVisual::isGradient)
        .field("gradient", &logoVisual::gradient)
        .field("colorRange", &logoVisual::colorRange)
        .field("soundBarsQuantity", &logoVisual::soundBarsQuantity)
        .field("SyncColor", &logoVisual::SyncColor);
}

}  // namespace zorvik
