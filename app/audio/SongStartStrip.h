#pragma once

#include <memory>

#include "app/audio/LocalSong.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::render {
class Texture;
}
namespace eng::ui {
class Image;
class Slider;
class Text;
}  // namespace eng::ui

namespace zorvik {

// Where a long song from this computer starts: its loudness outline across the strip, the 30 s
// the video will use marked on it, and a slider that moves that stretch (it starts on the
// loudest one). "Use from here" uses the song from there; the lyrics follow the start.
class SongStartStrip : public eng::Component {
  public:
    eng::Ref<eng::ui::Image> waveform;
    eng::Ref<eng::Object> window;  // the stretch the video uses, a child of the waveform
    eng::Ref<eng::ui::Slider> slider;
    eng::Ref<eng::ui::Text> startLabel;

    // Shows the strip for a song made ready by LocalSong::import.
    void show(LocalSong::Imported song);
    // Bound to the slider.
    void onStartChanged();
    // "Use from here": the song replaces the preview's from the chosen start.
    void useFromHere();
    void cancel();

    double start() const;
    // "Starts at 1:23".
    static std::string startText(double seconds);

    static void registerType();

  private:
    void drawOutline();
    void placeWindow();

    LocalSong::Imported song_;
    std::shared_ptr<eng::render::Texture> picture_;
};

}  // namespace zorvik
