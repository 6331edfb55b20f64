#include "engine/media/AudioInput.h"

#include "engine/media/MediaClock.h"
#include "engine/media/Mp4Recorder.h"

namespace eng::media {

AudioInput::AudioInput(Mp4Recorder& recorder, const MediaClock& clock,
                       audio::AudioListener& listener)
    : recorder_(recorder), clock_(clock), listener_(listener) {
    // The tap runs on the mixing thread only, so the origin needs no lock.
    tap_ = listener.addTap([this](const audio::AudioListener::Block& block) {
        if (!haveOrigin_) {
            offset_ = clock_.now() - block.timestamp;
            haveOrigin_ = true;
        }
        recorder_.commitSamples(block.interleaved, block.timestamp + offset_);
    });
}

AudioInput::~AudioInput() {
    dispose();
}

void AudioInput::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    if (listener_) {
        listener_->removeTap(tap_);
    }
}

}  // namespace eng::media
