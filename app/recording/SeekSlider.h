#pragma once

namespace eng::media {
class MediaPlayer;
}
namespace eng::ui {
class Slider;
}

namespace zorvik {

// The seek rules both seekable players share: a slider value other than the one the code last
// wrote is the user's seek; a press pauses a playing video for the drag and the release resumes
// it only when it was playing at the press.
class SeekSlider {
  public:
    static void applyChange(eng::media::MediaPlayer* player, const eng::ui::Slider* slider,
                            float lastWritten);
    static void press(eng::media::MediaPlayer* player, const eng::ui::Slider* slider,
                      float lastWritten, bool& wasPlayingOnScrub);
    static void release(eng::media::MediaPlayer* player, bool& wasPlayingOnScrub);
};

}  // namespace zorvik
