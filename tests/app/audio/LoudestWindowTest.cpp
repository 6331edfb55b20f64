// The default start of a long song: the loudest stretch, found from the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/audio/LoudestWindow.h"

namespace zorvik {
namespace {

// Stereo samples at 1 kHz rate: a quiet tone with a loud stretch [loudFrom, loudTo) seconds.
std::vector<float> songWithLoudStretch(double seconds, double loudFrom, double loudTo,
                                       int channels) {
    const int rate = 1000;
    std::vector<float> samples;
    for (int n = 0; n < static_cast<int>(seconds * rate); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double level = t >= loudFrom && t < loudTo ? 0.8 : 0.1;
        const auto value = static_cast<float>(level * std::sin(2 * std::numbers::pi * 50 * t));
        for (int c = 0; c < channels; ++c) {
            samples.push_back(value);
        }
    }
    return samples;
}

TEST(LoudestWindow, StartsWhereTheSongIsLoudestForTheWholeWindow) {
    struct Case {
        const char* what;
        double seconds, loudFrom, loudTo;
        int channels;
        double window, start;
    };
    for (const Case& c : {
             Case{"a chorus in the middle", 240, 100, 130, 2, 30, 100},
             Case{"a chorus at the end", 180, 150, 180, 1, 30, 150},
             // Every window holding the whole burst is as loud: the first of them is taken.
             Case{"a short loud burst inside a long window", 120, 60, 62, 2, 30, 32.1},
             Case{"a song no longer than the window", 25, 10, 15, 2, 30, 0},
         }) {
        SCOPED_TRACE(c.what);
        const auto samples = songWithLoudStretch(c.seconds, c.loudFrom, c.loudTo, c.channels);
        const double start = LoudestWindow::start(samples, c.channels, 1000, c.window);
        EXPECT_NEAR(start, c.start, 0.15);
    }
}

}  // namespace
}  // namespace zorvik
