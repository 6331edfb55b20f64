#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/audio/lyricalData_1.h"
#include "app/audio/textList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class Animator;
}  // namespace eng

namespace zorvik {

// The lyrics player of a theme: shows one line after another, each in the next group of text
// elements with the next entrance animation, timed from the start of playback.
//
// Lyrics file: {"_LyricalContent": [{"Lyrics": text, "LyricsTime": seconds}, ...]} where a time
// (a number, or a decimal number written as a string) is when its line ends. The theme names
// its entrance animations with "Lyric" in their clip names, each clip name also a trigger of
// `anim`, and has a state "FinalOut" that the player switches to when it stops.
class LyricalSync : public eng::Component {
  public:
    using Callback = std::function<void(bool)>;

    std::vector<lyricalData_1> lyricals;
    std::vector<textList> lyricsTxt;
    eng::Ref<eng::Animator> anim;
    std::vector<std::string> animationClips;
    int TotalLyricAnim = 0;
    int totalTheme = 0;
    int textCounter = 0;

    // Loads the lyrics file at path, then callback(true). A file that is missing or unreadable,
    // not JSON, or holds a time that is not a number leaves no lines and reports false.
    void setDetailsButtons(const std::string& path, const Callback& callback);
    // Starts the lines from the first one (nothing while the object is inactive).
    void playLyrics();
    // Starts the lines as they stand at `seconds` into the song: the line showing then, for the
    // rest of its time, and the ones after it.
    void playLyricsFrom(float seconds);
    // Stops the lines and the text animations; the animation goes to "FinalOut" and halts.
    void stopLyrics();
    bool isPlaying() const;

    void Start() override;
    void OnDisable() override;

    static void registerType();

  private:
    // Collects the clip names of anim's controller, counting the entrance animations.
    void collectClips();
    eng::Routine playLines();
    eng::Routine playLinesFrom(int first, float firstSeconds);
    void showLine(const lyricalData_1& line);
    // Stops the per-character animations of every text element.
    void stopTextAnimations();

    bool clipsCollected_ = false;
};

}  // namespace zorvik
