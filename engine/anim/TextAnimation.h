#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/render/CharacterEffect.h"

namespace eng::ui {
class Text;
}

namespace eng {

// Makes the characters of the Text on the same object appear one after another: character i
// starts `stagger` × i seconds after the start and takes `duration` seconds to appear. The text is
// shaped once (Pango, when it changes) and each frame only draws the shaped glyphs with their own
// alpha, scale and offset, so animating costs no layout. Runs on game time; starts when enabled
// (playOnEnable) or on Restart(). When every character has appeared the text draws as usual.
class TextAnimation : public Component, public render::CharacterEffect {
  public:
    enum class Effect {
        Fade,        // alpha 0 -> 1
        ScaleIn,     // scale 0 -> 1 around the character's centre, fading in
        SlideUp,     // from slideDistance below, fading in
        Typewriter,  // appears at once when its turn comes
    };

    Effect effect = Effect::Fade;
    float duration = 0.3f;        // seconds each character takes
    float stagger = 0.05f;        // seconds between the starts of neighbouring characters
    float slideDistance = 24.0f;  // reference units (SlideUp)
    bool playOnEnable = true;

    // From the beginning: every character hidden, then appearing in turn.
    void Restart();
    // Ends the animation: every character shows as usual.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds since the start.
    float elapsed() const { return elapsed_; }
    // Seconds until the last of `characterCount` characters has appeared.
    float totalDuration(int characterCount) const;

    // render::CharacterEffect
    bool animating() const override { return playing_; }
    render::CharacterLook look(int index, int count) const override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void attach(bool on);

    bool playing_ = false;
    float elapsed_ = 0.0f;
    ui::Text* text_ = nullptr;
};

}  // namespace eng
