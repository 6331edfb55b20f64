#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace zorvik {

class MultipleCellTypesDemo;

// A screen's search results list made from the scene's template: the home screen and the music
// library each keep one, built the same way.
class SearchListBuilder {
  public:
    // Copies `templateThenList` under `parent`, named `name` and active, and points
    // `templateThenList` at the copy; `grid` and `controller` get the grid and list controller
    // of the copy's SeachContentElemetn. False, with an error line naming `owner`, when a piece
    // is missing.
    static bool build(eng::Ref<eng::Object>& templateThenList, const eng::Ref<eng::Object>& parent,
                      const char* name, eng::Ref<eng::Object>& grid,
                      eng::Ref<MultipleCellTypesDemo>& controller, const std::string& owner);
};

}  // namespace zorvik
