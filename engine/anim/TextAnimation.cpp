#include "engine/anim/TextAnimation.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

int characterCount(const std::string& text) {
    int count = 0;
    for (const char c : text) {
        // Every UTF-8 byte that does not continue a sequence starts a character.
        count += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return count;
}

float easeOut(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

}  // namespace

void TextAnimation::attach(bool on) {
    if (on) {
        text_ = getComponent<ui::Text>();
        if (text_ != nullptr) {
            text_->setCharacterEffect(this);
        }
        return;
    }
    if (text_ != nullptr && text_->isAlive() && text_->characterEffect() == this) {
        text_->setCharacterEffect(nullptr);
    }
    text_ = nullptr;
}

void TextAnimation::Restart() {
    if (text_ == nullptr) {
        attach(true);
    }
    elapsed_ = 0.0f;
    playing_ = true;
}

void TextAnimation::Stop() {
    playing_ = false;
    elapsed_ = 0.0f;
}

float TextAnimation::totalDuration(int count) const {
    return std::max(0.0f, stagger) * static_cast<float>(std::max(0, count - 1)) +
           std::max(0.0f, duration);
}

render::CharacterLook TextAnimation::look(int index, int /*count*/) const {
    render::CharacterLook result;
    const float start = std::max(0.0f, stagger) * static_cast<float>(index);
    const float since = elapsed_ - start;
    if (effect == Effect::Typewriter) {
        result.alpha = since >= 0.0f ? 1.0f : 0.0f;
        return result;
    }
    const float t =
        duration > 0.0f ? std::clamp(since / duration, 0.0f, 1.0f) : (since >= 0 ? 1.0f : 0.0f);
    const float p = easeOut(t);
    result.alpha = p;
    switch (effect) {
        case Effect::ScaleIn:
            result.scale = p;
            break;
        case Effect::SlideUp:
            result.offset = {0.0f, -(1.0f - p) * slideDistance};
            break;
        default:
            break;
    }
    return result;
}

void TextAnimation::OnEnable() {
    attach(true);
    if (playOnEnable) {
        Restart();
    }
}

void TextAnimation::OnDisable() {
    attach(false);
}

void TextAnimation::OnDestroy() {
    attach(false);
}

void TextAnimation::Update() {
    if (!playing_) {
        return;
    }
    elapsed_ += Time::deltaTime();
    // The characters change how they look while the text itself stays the same: say so, or a
    // window that draws only on change would show the first frame of the entrance.
    RenderInvalidation::raise();
    const int count = text_ != nullptr ? characterCount(text_->text) : 0;
    if (elapsed_ >= totalDuration(count)) {
        playing_ = false;  // every character has appeared: the text draws as a whole again
    }
}

}  // namespace eng
