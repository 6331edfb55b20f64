#include "app/audio/AudioSyncColor.h"

#include <random>

#include "app/audio/BeatLerp.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace zorvik {

void AudioSyncColor::Start() {
    if (isImage) {
        if (!m_img) {
            m_img = getComponent<eng::ui::RawImage>();
        }
        if (!m_img_image) {
            m_img_image = getComponent<eng::ui::Image>();
        }
    }
    if (isText && !m_txt) {
        m_txt = getComponent<eng::ui::Text>();
    }
}

void AudioSyncColor::OnBeat() {
    AudioSyncer::OnBeat();
    stopRoutine("MoveToColor");
    startRoutine("MoveToColor", MoveToColor(RandomColor()));
}

void AudioSyncColor::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (m_isBeat) {
        return;
    }
    const float t = restSmoothTime * eng::Time::unscaledDeltaTime();
    if (isImage) {
        if (eng::ui::RawImage* raw = m_img.get()) {
            raw->color = beat::lerp(raw->color, restColor, t);
        }
        if (eng::ui::Image* image = m_img_image.get()) {
            image->color = beat::lerp(image->color, restColor, t);
        }
    }
    if (isText) {
        if (eng::ui::Text* text = m_txt.get()) {
            text->color = beat::lerp(text->color, restColor, t);
        }
    }
}

eng::Routine AudioSyncColor::MoveToColor(eng::Color target) {
    // The last colour read wins; with nothing to read, the pulse goes on from where it was.
    if (isImage && m_img) {
        _curr = m_img->color;
    }
    if (isImage && m_img_image) {
        _curr = m_img_image->color;
    }
    if (isText && m_txt) {
        _curr = m_txt->color;
    }
    const eng::Color initial = _curr;
    eng::Color current = initial;
    float timer = 0.0f;
    const float duration = beatMotionTime();
    while (!beat::equal(current, target)) {
        current = beat::lerp(initial, target, timer / duration);
        timer += eng::Time::unscaledDeltaTime();
        _curr = current;
        applyColor(current);
        co_await eng::nextFrame();
    }
    m_isBeat = false;
}

void AudioSyncColor::applyColor(eng::Color color) {
    if (isImage) {
        if (eng::ui::RawImage* raw = m_img.get()) {
            raw->color = color;
        }
        if (eng::ui::Image* image = m_img_image.get()) {
            image->color = color;
        }
    }
    if (isText) {
        if (eng::ui::Text* text = m_txt.get()) {
            text->color = color;
        }
    }
}

eng::Color AudioSyncColor::RandomColor() {
    if (beatColors.empty()) {
        return eng::Color::white();
    }
    std::uniform_int_distribution<int> pick(0, static_cast<int>(beatColors.size()) - 1);
    m_randomIndx = pick(random_);
    return beatColors[static_cast<std::size_t>(m_randomIndx)];
}

void AudioSyncColor::registerType() {
    eng::Registry::instance()
        .add<AudioSyncColor>("AudioSyncColor")
        .inherits<AudioSyncer>()
        .field("beatColors", &AudioSyncColor::beatColors)
        .field("restColor", &AudioSyncColor::restColor)
        .field("isImage", &AudioSyncColor::isImage)
        .field("isText", &AudioSyncColor::isText)
        .field("m_img", &AudioSyncColor::m_img)
        .field("m_img_image", &AudioSyncColor::m_img_image)
        .field("m_txt", &AudioSyncColor::m_txt);
}

}  // namespace zorvik
