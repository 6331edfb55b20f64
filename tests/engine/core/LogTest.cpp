#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

// Runs body with nothing but standard error behind the log and returns what it printed.
template <typename Body>
std::string consoleOutput(Body body) {
    const Log::Sink previous = Log::setSink({});
    ::testing::internal::CaptureStderr();
    body();
    std::string printed = ::testing::internal::GetCapturedStderr();
    Log::setSink(previous);
    return printed;
}

TEST(Log, TheConsoleHidesDebugLinesByDefaultAndShowsTheRest) {
    ASSERT_EQ(Log::consoleLevel(), Log::Level::Log) << "ZORVIK_LOG_LEVEL is not set for tests";
    const std::string printed = consoleOutput([] {
        Log::debug("tracing line");
        Log::log("plain line");
        Log::warning("careful");
        Log::error("broken");
    });
    EXPECT_EQ(printed, "plain line\nwarning: careful\nerror: broken\n");
}

TEST(Log, DebugLinesReachTheConsoleWhenItsLevelIsLowered) {
    const std::string printed = consoleOutput([] {
        Log::setConsoleLevel(Log::Level::Debug);
        Log::debug("tracing line");
        Log::setConsoleLevel(Log::Level::Log);
    });
    EXPECT_EQ(printed, "debug: tracing line\n");
}

TEST(Log, CapturesSeeDebugLinesWithTheirLevel) {
    Log::Capture log;
    Log::debug("tracing line");
    EXPECT_TRUE(log.contains(Log::Level::Debug, "tracing line"));
    EXPECT_FALSE(log.contains(Log::Level::Log, "tracing line"));
}

}  // namespace
}  // namespace eng
