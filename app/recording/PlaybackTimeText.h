#pragma once

#include <string>

namespace zorvik {

// "m:ss" for a position in milliseconds, rounded to whole seconds: 65 s reads "1:05".
std::string minutesAndSeconds(double milliseconds);

}  // namespace zorvik
