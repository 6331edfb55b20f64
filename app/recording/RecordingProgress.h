#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::audio {
class AudioSource;
}  // namespace eng::audio
namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace zorvik {

// The recording screen's progress: how much of the song has been recorded, as a filled bar and
// a percentage.
class RecordingProgress : public eng::Component {
  public:
    eng::Ref<eng::audio::AudioSource> song;
    eng::Ref<eng::ui::Image> fill;
    eng::Ref<eng::ui::Text> percentage;

    // Part of the song played, 0..1 (0 without a song).
    float ratio() const;

    void Update() override;

    static void registerType();
};

}  // namespace zorvik
