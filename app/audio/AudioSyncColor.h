#pragma once

#include <random>
#include <vector>

#include "app/audio/AudioSyncer.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Image;
class RawImage;
class Text;
}  // namespace eng::ui

namespace zorvik {

// A beat-coloured element (the editor's overlay): on a beat its raw image, image and/or text move
// to one of its beat colours within timeToBeat ("MoveToColor"); between beats they return to the
// rest colour at restSmoothTime. The theme loader sets the colours.
class AudioSyncColor : public AudioSyncer {
  public:
    std::vector<eng::Color> beatColors;
    eng::Color restColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool isImage = true;
    bool isText = false;
    eng::Ref<eng::ui::RawImage> m_img;
    eng::Ref<eng::ui::Image> m_img_image;
    eng::Ref<eng::ui::Text> m_txt;

    // The colour for the next beat: white without beat colours, else one drawn at random.
    eng::Color RandomColor();

    void Start() override;
    void OnBeat() override;
    void OnUpdate() override;

    eng::Routine MoveToColor(eng::Color target);

    // The colour the pulse has reached; kept between beats.
    eng::Color _curr{0.0f, 0.0f, 0.0f, 0.0f};
    int randomIndex() const { return m_randomIndx; }

    static void registerType();

  private:
    // A fixed seed keeps the colour sequence the same in every export of the same song.
    std::minstd_rand random_{0xc0104u};
    void applyColor(eng::Color color);

    int m_randomIndx = 0;
};

}  // namespace zorvik
