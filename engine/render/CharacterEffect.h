#pragma once

#include "engine/core/Vector2.h"

namespace eng::render {

// How one character of a text is drawn this frame, relative to its shaped place.
struct CharacterLook {
    float alpha = 1.0f;
    float scale = 1.0f;  // around the character's centre
    Vector2 offset;      // reference units, y up
};

// Something that animates the characters of a text one by one (a text's appear animation). The
// text asks it while animating() is true; otherwise the text draws as a whole.
class CharacterEffect {
  public:
    virtual ~CharacterEffect() = default;
    virtual bool animating() const = 0;
    // Look of character `index` of `count` (characters in text order).
    virtual CharacterLook look(int index, int count) const = 0;
};

}  // namespace eng::render
