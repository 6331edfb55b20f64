/*
 * Turns a millisecond position into minutes and two-digit seconds.
 */
#include "app/recording/PlaybackTimeText.h"

#include <cmath>
#include <cstdio>

namespace zorvik {

std::string minutesAndSeconds(double milliseconds) {
    // Negative or non-finite input gives "0:00"; 59600 ms rounds to 60 s and reads "1:00".
    const long long seconds =
        std::isfinite(milliseconds) && milliseconds > 0 ? std::llround(milliseconds / 1000.0) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace zorvik
