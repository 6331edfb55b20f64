#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/CrashReporter.h"

namespace fs = std::filesystem;
using eng::platform::CrashReporter;
using ::testing::HasSubstr;
using ::testing::Not;

// External linkage and no inlining, so the function shows by name in the report's backtrace.
[[gnu::noinline]] void zorvikCrashReporterTestDiesOf(int signal) {
    eng::Log::log("about to fail on purpose");
    ::raise(signal);
    eng::Log::log("not reached");  // keeps raise() from being a tail call that hides this frame
}

namespace {

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashReporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("zorvik-crash-test-" + std::to_string(getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs a child that installs the reporter, logs, and dies of the signal.
    void dieOf(int signal) {
        EXPECT_EXIT(
            {
                CrashReporter::install(folder.string(), "9.8.7");
                for (int i = 0; i < 250; ++i) {
                    eng::Log::log("line " + std::to_string(i));
                }
                eng::Log::warning("the last warning");
                zorvikCrashReporterTestDiesOf(signal);
            },
            ::testing::KilledBySignal(signal), "");
    }

    fs::path onlyReport() const {
        fs::path found;
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".txt") {
                found = entry.path();
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "one report per crash";
        return found;
    }

    fs::path folder;
};

TEST_F(CrashReporterTest, AFatalSignalLeavesAReportAndStillKillsTheProcess) {
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case c : {Case{SIGSEGV, "SIGSEGV"}, Case{SIGABRT, "SIGABRT"}, Case{SIGBUS, "SIGBUS"},
                         Case{SIGFPE, "SIGFPE"}, Case{SIGILL, "SIGILL"}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        dieOf(c.signal);
        const fs::path report = onlyReport();
        EXPECT_THAT(
            report.filename().string(),
            ::testing::MatchesRegex(
                "zorvik-[0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{3}\\.txt"));
        const std::string text = readFile(report);
        EXPECT_THAT(text, HasSubstr("version: 9.8.7"));
        EXPECT_THAT(text, HasSubstr(std::string("signal: ") + c.name));
        EXPECT_THAT(text, HasSubstr("zorvikCrashReporterTestDiesOf"));
        EXPECT_THAT(text, HasSubstr("warning: the last warning"));
        EXPECT_THAT(text, HasSubstr("about to fail on purpose"));
        // The last 200 lines: 250 numbered lines, a warning and one more were logged.
        EXPECT_THAT(text, HasSubstr("line 249\n"));
        EXPECT_THAT(text, HasSubstr("line 52\n"));
        EXPECT_THAT(text, Not(HasSubstr("line 51\n")));
        EXPECT_FALSE(fs::exists(report.string() + ".part"));
    }
}

TEST_F(CrashReporterTest, TheNextStartGetsEachReportOnceSymbolised) {
    dieOf(SIGSEGV);
    const fs::path report = onlyReport();
    const auto first = CrashReporter::takeNewReports(folder.string());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(fs::path(first[0]), report);
    EXPECT_THAT(readFile(report), HasSubstr("zorvikCrashReporterTestDiesOf(int)"));
    EXPECT_TRUE(CrashReporter::takeNewReports(folder.string()).empty()) << "announced once";

    dieOf(SIGABRT);
    EXPECT_EQ(CrashReporter::takeNewReports(folder.string()).size(), 1u) << "only the new one";
}

TEST(CrashReporterDemangle, RewritesOnlyTheSymbolOfABacktraceLine) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"./zorvik(_ZN3eng6Object6createEv+0x1c) [0x55d0]",
         "./zorvik(eng::Object::create()+0x1c) [0x55d0]"},
        {"./zorvik(main+0x10) [0x55d0]", "./zorvik(main+0x10) [0x55d0]"},
        {"./zorvik(+0x1234) [0x55d0]", "./zorvik(+0x1234) [0x55d0]"},
        {"/lib/libc.so.6(+0x3c050) [0x7f00]", "/lib/libc.so.6(+0x3c050) [0x7f00]"},
        {"no parentheses here", "no parentheses here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrashReporter::demangleLine(c.line), c.expected);
    }
}

}  // namespace
