#pragma once

#include <string>
#include <string_view>

namespace eng {

// Where a layer's state stands. normalizedTime counts passes through the clip: 0.5 is half way
// through the first pass, 2.25 a quarter into the third (a state that does not loop keeps
// counting past 1 while it holds its last frame).
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.0f;
    float length = 0.0f;  // seconds of the state's clip
    float speed = 1.0f;   // the state's own speed
    bool loop = false;

    bool IsName(std::string_view stateName) const { return name == stateName; }
};

}  // namespace eng
