#pragma once

#include "engine/core/Ref.h"

namespace eng {
class Animator;
class Object;
}  // namespace eng

namespace zorvik {

class LyricalSync;

// The editor controller's state for the decorations a user applies over the template: the lyrics
// theme in its layer and where the preview stood when an effect's button was tapped, so that the
// effect plays on from there.
struct ThemeLayers {
    // The lyrics theme placed in the lyrics layer, its lyrics player and its own animator.
    eng::Ref<eng::Object> lyricsTheme;
    eng::Ref<LyricalSync> lyricsThemeLyrics;
    eng::Ref<eng::Animator> lyricsThemeAnimator;
    // Seconds into the song when the preview was stopped to apply an effect, and whether it was
    // playing then (a download alone gives back the preview as it was).
    float resumeAt = 0.0f;
    bool wasPlaying = false;
};

}  // namespace zorvik
