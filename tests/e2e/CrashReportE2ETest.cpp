#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CrashReportE2ETest : public ZorvikE2ETest {
  protected:
    std::vector<fs::path> reports() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir / "data" / "crash")) {
            if (entry.path().extension() == ".txt") {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

// The real app dies of a fatal signal half-way through a run; the next start says so once.
TEST_F(CrashReportE2ETest, AKilledAppLeavesAReportThatTheNextStartAnnouncesOnce) {
    const fs::path longRun = write("long.script", "wait 1000000\n");
    ChildProcess app({kZorvik.string(), "--data-dir", (dir / "data").string(), "--videos-dir",
                      (dir / "videos").string(), "--headless", "--script", longRun.string()},
                     {}, dir / "crashed.log");
    const fs::path prefs = dir / "data" / "prefs.json";
    for (int i = 0; i < 300 && !fs::exists(prefs); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(prefs)) << "the app started";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(app.pid(), SIGSEGV);
    EXPECT_EQ(app.wait(), 128 + SIGSEGV) << "the app still dies of the signal";

    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    const std::string report = readFile(found[0]);
    EXPECT_THAT(report, HasSubstr("Zorvik crash report"));
    EXPECT_THAT(report, HasSubstr("signal: SIGSEGV"));
    EXPECT_THAT(report, HasSubstr("backtrace:\n"));
    EXPECT_THAT(report, HasSubstr("last log lines:\n"));

    const fs::path announced =
        write("announced.script", "expect-toast \"A crash report was saved\"\n");
    EXPECT_EQ(runZorvik({"--headless", "--script", announced.string()}, "next.log"), 0) << log;
    EXPECT_THAT(log, HasSubstr(found[0].string()));
    EXPECT_NE(runZorvik({"--headless", "--script", announced.string()}, "after.log"), 0)
        << "the report is announced once";
}

}  // namespace zorvik::e2e
