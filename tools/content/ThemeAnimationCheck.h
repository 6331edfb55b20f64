#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace zorvik::content {

// Checks the animation of a theme folder before it is packed: the clip and controller files that
// the prefab's Animator and Animation components name parse; every curve targets an object that
// exists below the animated object and a component that object carries; every clip with "Lyric"
// in its name is also a trigger of the controller that a transition tests (the lyrics player
// fires the clip's name); a theme with a lyrics player has a "FinalOut" state. Throws
// ContentError naming the file, the JSON path and the reason.
class ThemeAnimationCheck {
  public:
    static void check(const nlohmann::json& prefab, const std::filesystem::path& prefabFile,
                      const std::filesystem::path& folder);
};

}  // namespace zorvik::content
