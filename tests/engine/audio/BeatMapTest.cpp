#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/BeatAnalyzer.h"
#include "engine/audio/BeatMap.h"

namespace {

using eng::audio::BeatAnalyzer;
using eng::audio::BeatMap;

// Noise at a level per stretch of seconds.
std::vector<float> stretches(const std::vector<std::pair<double, float>>& levels) {
    std::vector<float> out;
    std::uint32_t state = 1;
    for (const auto& [seconds, level] : levels) {
        for (int i = 0; i < static_cast<int>(seconds * 48000); ++i) {
            state = state * 1664525u + 1013904223u;
            const float v = level * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
            out.push_back(v);
            out.push_back(v);
        }
    }
    return out;
}

// The music library's question: where is the loudest stretch of a given length?
TEST(BeatMap, TheLoudestStretchOfASong) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, float>> levels;
        double seconds;
        double start;  // expected, within a hop
    };
    const Case cases[] = {
        {"a loud middle", {{10, 0.05f}, {8, 0.5f}, {12, 0.05f}}, 8.0, 10.0},
        {"loud at the end", {{20, 0.05f}, {5, 0.6f}}, 5.0, 20.0},
        {"loud at the start", {{4, 0.6f}, {20, 0.1f}}, 4.0, 0.0},
        {"no longer than the stretch", {{6, 0.3f}}, 30.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BeatMap map = BeatAnalyzer::analyze(stretches(c.levels), 2, 48000);
        EXPECT_NEAR(map.loudestStart(c.seconds), c.start, 0.02);
    }
}

TEST(BeatMap, TheStrongestBeatOfASpanCountsFromItsStartUpToItsEnd) {
    const BeatMap map({{0.5, 2.0f}, {1.0, 0.7f}, {1.02, 1.5f}}, 120.0, 0.01, {});
    EXPECT_EQ(map.strongestIn(0.0, 0.5), 0.0f) << "the end is not in the span";
    EXPECT_EQ(map.strongestIn(0.5, 0.6), 2.0f) << "the start is";
    EXPECT_EQ(map.strongestIn(0.99, 1.03), 1.5f);
    EXPECT_EQ(map.strongestIn(1.03, 9.0), 0.0f);
}

// Nothing a listener would tap: no samples, silence, a rate the analysis cannot hear.
TEST(BeatAnalyzer, NothingToTapGivesNoBeats) {
    EXPECT_TRUE(BeatAnalyzer::analyze({}, 2, 48000).beats().empty());
    EXPECT_TRUE(BeatAnalyzer::analyze(std::vector<float>(96000, 0.0f), 2, 48000).beats().empty());
    EXPECT_TRUE(BeatAnalyzer::analyze(std::vector<float>(8000, 0.5f), 1, 4000).beats().empty());
    EXPECT_EQ(BeatAnalyzer::analyze(std::vector<float>(96000, 0.0f), 2, 48000).tempo(), 0.0);
}

}  // namespace
