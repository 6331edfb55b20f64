/*
 * Holds no state of its own: the caller passes in the last written value and keeps the scrub flag
 * between press and release.
 */
#include "app/recording/SeekSlider.h"

#include "engine/media/MediaPlayer.h"
#include "engine/ui/Slider.h"

namespace zorvik {

void SeekSlider::applyChange(eng::media::MediaPlayer* player, const eng::ui::Slider* slider,
                             float lastWritten) {
    if (player == nullptr || slider == nullptr || slider->value() == lastWritten) {
        return;
    }
    // The slider value is a fraction of the duration: 0.25 of 200000 ms seeks to 50000 ms.
    player->seek(static_cast<double>(slider->value()) * player->durationMs());
}

void SeekSlider::press(eng::media::MediaPlayer* player, const eng::ui::Slider* slider,
                       float lastWritten, bool& wasPlayingOnScrub) {
    if (player == nullptr) {
        return;
    }
    wasPlayingOnScrub = player->isPlaying();
    if (wasPlayingOnScrub) {
        player->pause();
    }
    // A press that moves the handle seeks at once.
    applyChange(player, slider, lastWritten);
}

void SeekSlider::release(eng::media::MediaPlayer* player, bool& wasPlayingOnScrub) {
    if (player != nullptr && wasPlayingOnScrub) {
        player->play();
        // Cleared so that a repeated release does not start the player again.
        wasPlayingOnScrub = false;
    }
}

}  // namespace zorvik
