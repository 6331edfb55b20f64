#pragma once

#include <string>

namespace zorvik {

// One line of lyrics in memory: its text and how long it shows, in seconds.
struct lyricalData_1 {
    std::string lyrical;
    float lyricalTime = 0.0f;
};

}  // namespace zorvik
