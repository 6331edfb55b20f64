#pragma once

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Text;
}  // namespace eng::ui

namespace zorvik {

class VideoCreation;

// A plain list of the created videos' file names, one a line, for the library screen until its
// items are drawn.
class CreatedVideoNames : public eng::Component {
  public:
    eng::Ref<VideoCreation> library;
    eng::Ref<eng::ui::Text> names;

    void Update() override;

    static void registerType();

  private:
    std::size_t shown_ = static_cast<std::size_t>(-1);
};

}  // namespace zorvik
