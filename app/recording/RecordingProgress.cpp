/*
 * Each Update takes the song's played fraction from ratio and gives the same value to the bar and
 * the percentage text, either of which may be absent.
 */
#include "app/recording/RecordingProgress.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zorvik {

float RecordingProgress::ratio() const {
    // A clip of zero length counts as no progress, which also avoids dividing by zero.
    if (!song || !song->clip() || song->clip()->length() <= 0.0f) {
        return 0.0f;
    }
    // 45 s of a 180 s clip gives 0.25, a quarter of the bar.
    return std::clamp(song->time() / song->clip()->length(), 0.0f, 1.0f);
}

void RecordingProgress::Update() {
    const float done = ratio();
    if (fill) {
        fill->fillAmount = done;
    }
    if (percentage) {
        percentage->setText(eng::DotNetFormat::format("{0:P0}", {static_cast<double>(done)}));
    }
}

void RecordingProgress::registerType() {
    eng::Registry::instance()
        .add<RecordingProgress>("RecordingProgress")
        .field("song", &RecordingProgress::song)
        .field("fill", &RecordingProgress::fill)
        .field("percentage", &RecordingProgress::percentage);
}

}  // namespace zorvik
