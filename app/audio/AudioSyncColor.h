#pragma once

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

// A beat-coloured element (the editor's overlay): on beats it takes one of its beat colours and
// between them it returns to its rest colour. The theme loader sets the colours; the beat motion
// itself joins with the other beat-driven members.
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

    static void registerType();

  private:
    int m_randomIndx = 0;
};

}  // namespace zorvik
