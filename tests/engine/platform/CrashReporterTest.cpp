#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ThreadSignalStack.h"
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

// A stack overflow: each call takes a frame's worth of stack, and the recursion ends only
// where no stack is (the limit is never reached).
volatile int recursionLimit = 1 << 30;
[[gnu::noinline]] int zorvikCrashReporterTestRecurses(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionLimit) {
        return frame[0];
    }
    return zorvikCrashReporterTestRecurses(depth + 1) + frame[0];
}

[[gnu::noinline]] void zorvikCrashReporterTestWorker(int signal) {
    eng::ThreadSignalStack::ensureForThisThread();  // as the engine's worker threads do
    if (signal == 0) {
        zorvikCrashReporterTestRecurses(0);
    }
    zorvikCrashReporterTestDiesOf(signal);
}

namespace {

// No dynamic symbol: only the program's own symbols name it.
[[gnu::noinline]] void crashInAnAnonymousNamespace(int signal) {
    eng::Log::log("about to fail where only the program's symbols say");
    ::raise(signal);
    eng::Log::log("not reached");
}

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

// On a worker thread, by a signal or by overflowing its stack: the report is written all the
// same, naming the function that failed. (0 stands for the overflow, which dies of SIGSEGV.)
TEST_F(CrashReporterTest, AWorkerThreadsCrashLeavesAReportToo) {
#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
    constexpr bool kOverflowReported = false;  // the sanitizer takes a stack overflow itself
#else
    constexpr bool kOverflowReported = true;
#endif
    for (const int signal : {SIGABRT, SIGSEGV, 0}) {
        if (signal == 0 && !kOverflowReported) {
            continue;
        }
        SCOPED_TRACE(signal == 0 ? "stack overflow" : strsignal(signal));
        fs::remove_all(folder);
        EXPECT_EXIT(
            {
                CrashReporter::install(folder.string(), "9.8.7");
                eng::Log::log("a worker is about to fail");
                std::thread([signal] { zorvikCrashReporterTestWorker(signal); }).join();
            },
            ::testing::KilledBySignal(signal == 0 ? SIGSEGV : signal), "");
        const std::string text = readFile(onlyReport());
        EXPECT_THAT(text, HasSubstr(signal == 0 ? "zorvikCrashReporterTestRecurses"
                                                : "zorvikCrashReporterTestDiesOf"));
        EXPECT_THAT(text, HasSubstr("a worker is about to fail"));
    }
}

// Two threads crashing at the same moment: two whole reports, none written over the other, and
// no ".part" left behind. A thread that a busy machine keeps from its handler until the first
// report is done finds the process gone, so the crash is tried a few times: every try leaves only
// whole reports, and one of them leaves two.
TEST_F(CrashReporterTest, ThreadsCrashingAtOnceEachLeaveTheirOwnWholeReport) {
    bool twoReports = false;
    for (int attempt = 0; attempt < 5 && !twoReports; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        fs::remove_all(folder);
        EXPECT_EXIT(
            {
                CrashReporter::install(folder.string(), "9.8.7");
                std::atomic<int> ready{0};
                const auto crash = [&ready] {
                    eng::ThreadSignalStack::ensureForThisThread();
                    ready.fetch_add(1);
                    while (ready.load() < 2) {
                    }
                    zorvikCrashReporterTestDiesOf(SIGSEGV);
                };
                std::thread first(crash);
                std::thread second(crash);
                first.join();
                second.join();
            },
            ::testing::KilledBySignal(SIGSEGV), "");
        std::vector<fs::path> reports;
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
            reports.push_back(entry.path());
        }
        ASSERT_GE(reports.size(), 1u);
        ASSERT_LE(reports.size(), 2u);
        twoReports = reports.size() == 2;
        for (const fs::path& report : reports) {
            const std::string text = readFile(report);
            EXPECT_EQ(text.rfind("Zorvik crash report\n", 0), 0u) << report;
            // Once each: one thread's report does not hold the other's.
            EXPECT_EQ(text.find("backtrace:"), text.rfind("backtrace:")) << report;
            EXPECT_THAT(text, HasSubstr("last log lines:"));
        }
    }
    EXPECT_TRUE(twoReports) << "two threads crashing at once never left two reports";
}

// A run that died while writing its report left a ".part-" file: the next start removes it and
// announces only the whole reports.
TEST_F(CrashReporterTest, ATornReportIsRemovedAtTheNextStart) {
    fs::create_directories(folder);
    const fs::path torn = folder / "zorvik-2026_01_02_03_04_05_006.txt.part-4242";
    std::ofstream(torn) << "Zorvik crash report\nversion: 1";
    EXPECT_TRUE(CrashReporter::takeNewReports(folder.string()).empty());
    EXPECT_FALSE(fs::exists(torn));
}

// A function of an anonymous namespace has no dynamic symbol, so the backtrace holds only its
// offset; the next start names it from the program's own symbols.
TEST_F(CrashReporterTest, TheNextStartNamesFunctionsWithoutADynamicSymbolToo) {
    EXPECT_EXIT(
        {
            CrashReporter::install(folder.string(), "9.8.7");
            crashInAnAnonymousNamespace(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const fs::path report = onlyReport();
    EXPECT_THAT(readFile(report), Not(HasSubstr("crashInAnAnonymousNamespace")));
    EXPECT_THAT(readFile(report), HasSubstr("build: "));
    ASSERT_EQ(CrashReporter::takeNewReports(folder.string()).size(), 1u);
    EXPECT_THAT(readFile(report),
                HasSubstr("(anonymous namespace)::crashInAnAnonymousNamespace(int)"));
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
