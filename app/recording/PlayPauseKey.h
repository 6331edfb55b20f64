#pragma once

namespace zorvik {

// The keyboard's play and pause key (Space), as the players and the editor's preview read it:
// pressed this frame, and not typed into a text field.
class PlayPauseKey {
  public:
    static bool pressed();
};

}  // namespace zorvik
