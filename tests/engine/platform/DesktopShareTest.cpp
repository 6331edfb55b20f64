// The desktop's side of sharing a file: the file on the clipboard through the desktop's clipboard
// tool (argument vector, list on standard input), the real xclip on a virtual X display, and the
// file manager asked over a private session bus where a stand-in FileManager1 answers.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "engine/platform/FileManagerReveal.h"
#include "engine/platform/ProgramRun.h"
#include "engine/platform/UriListClipboard.h"
#include "tests/support/StandInFileManager.h"

namespace eng::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The random suffix keeps apart folders made for the same purpose by different tests or runs.
// Nothing here removes the folder: the caller does that when it is done.
fs::path scratchFolder(const std::string& what) {
    std::random_device seed;
    const fs::path path =
        fs::temp_directory_path() / ("zorvik-" + what + "-" + std::to_string(seed()));
    fs::create_directories(path);
    return path;
}

// Reads byte for byte, so the carriage return and line feed of a URI list survive. A file that
// cannot be opened reads as an empty string, without an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an environment variable for the test's lifetime.
class ScopedEnvironment {
  public:
    // A null value unsets the variable. Only the pointer to the name is kept, so the name must
    // outlive the object, as a literal does. The old value is copied before the change, because
    // setenv may invalidate what getenv returned.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old_ stands for a variable that was not set, which is removed again. Nested objects
    // for one variable unwind in reverse order, so each puts back what it found.
    ~ScopedEnvironment() { old_.empty() ? ::unsetenv(name_) : ::setenv(name_, old_.c_str(), 1); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::string old_;
};

class ClipboardTool : public ::testing::Test {
  protected:
    void TearDown() override { fs::remove_all(scratch); }

    // A stand-in for the clipboard tool: writes its arguments (NUL-terminated) and its standard
    // input beside itself, says something on standard error and exits with the given status.
    fs::path standIn(const std::string& name, int exitStatus = 0) const {
        const fs::path program = scratch / name;
        // The stream is a temporary, closed at the end of this statement. That matters: Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream(program)
            << "#!/bin/sh\n"
            << "dir=\"$(dirname \"$0\")\"\n"
            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/argv\"\n"
            << "cat > \"$dir/stdin\"\n"
            << "echo 'Error: no owner here' >&2\n"
            << "exit " << exitStatus << "\n";
        // A file made by a stream has no execute permission; owner_all adds it.
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }
    std::vector<std::string> arguments() const {
        std::ifstream in(scratch / "argv", std::ios::binary);
        std::vector<std::string> result;
        for (std::string a; std::getline(in, a, '\0');) {
            result.push_back(a);
        }
        return result;
    }

    const fs::path scratch = scratchFolder("clipboard");
};

TEST_F(ClipboardTool, TheListReachesTheToolOnItsInputAndNothingInANameIsRun) {
    const fs::path xclip = standIn("xclip");
    const fs::path wlCopy = standIn("wl-copy");
    // A name a shell would act on, were there one.
    const fs::path odd = scratch / "My video #1 50% $(touch pwned) 'a'.mp4";
    // The expected form is written out by hand: a space becomes %20, # %23, % %25, $ %24, brackets
    // %28 and %29 and the quote %27, while slashes stay and the line ends in CR LF. The scratch
    // path goes in as it is, which holds as long as it has no character to escape.
    const std::string list =
        "file://" + scratch.string() +
        "/My%20video%20%231%2050%25%20%24%28touch%20pwned%29%20%27a%27.mp4\r\n";
    EXPECT_EQ(UriListClipboard::uriList({odd}), list);

    struct Case {
        const char* display;
        const char* wayland;
        std::vector<std::string> argv;
    };
    // With only DISPLAY set the X tool is expected; with both set the Wayland tool wins, though
    // xclip would be there too.
    const Case cases[] = {
        {":5",
         nullptr,
         {xclip.string(), "-selection", "clipboard", "-target", "text/uri-list", "-in"}},
        {":5", "wayland-0", {wlCopy.string(), "--type", "text/uri-list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.front());
        const ScopedEnvironment display("DISPLAY", c.display);
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        const UriListClipboard clipboard({wlCopy.string(), xclip.string()});
        EXPECT_EQ(clipboard.copy({odd}), std::nullopt);
        // The first element is the tool itself, which the recorded arguments do not hold.
        EXPECT_EQ(arguments(), std::vector<std::string>(c.argv.begin() + 1, c.argv.end()));
        EXPECT_EQ(readFile(scratch / "stdin"), list);
        // A shell that expanded the name would create pwned in its working directory, so both
        // likely places are looked at.
        EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
        EXPECT_FALSE(fs::exists(scratch / "pwned"));
    }
}

TEST_F(ClipboardTool, AToolThatFailsOrIsMissingGivesItsReason) {
    const ScopedEnvironment display("DISPLAY", ":5");
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    // The reason must join the exit status to what the tool wrote on standard error.
    const auto failed =
        UriListClipboard({"wl-copy", standIn("xclip", 1).string()}).copy({"/a.mp4"});
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("exited with status 1: Error: no owner here"), std::string::npos)
        << *failed;

    const auto missing =
        UriListClipboard({"wl-copy", (scratch / "no-such-xclip").string()}).copy({"/a.mp4"});
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("did not run"), std::string::npos) << *missing;

    // Hides the :5 set above until the end of the test. With WAYLAND_DISPLAY unset too, no display
    // is left to copy to.
    const ScopedEnvironment noDisplay("DISPLAY", nullptr);
    const auto headless = UriListClipboard().copy({"/a.mp4"});
    ASSERT_TRUE(headless);
    EXPECT_NE(headless->find("no display"), std::string::npos) << *headless;
}

TEST(ProgramRunTest, AProgramThatDoesNotFinishIsStoppedAtTheTimeout) {
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun::Outcome outcome = ProgramRun::run({"sleep", "30"}, "", 200ms);
    EXPECT_FALSE(outcome.ran);
    EXPECT_NE(outcome.errorText.find("did not finish"), std::string::npos) << outcome.errorText;
    // Ten seconds leaves room for a slow machine and is still far below the 30 that the sleep
    // would take if it were waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// The real xclip on a virtual display: what it owns is what another program pastes.
TEST(RealClipboard, XclipOffersTheFilesAsAUriList) {
    const fs::path xvfb = zorvik::e2e::findInPath("Xvfb");
    if (xvfb.empty() || zorvik::e2e::findInPath("xclip").empty()) {
        GTEST_SKIP() << "Xvfb or xclip is not installed; scripts/install-deps installs both";
    }
    const fs::path scratch = scratchFolder("real-clipboard");
    {
        zorvik::e2e::VirtualDisplay server(xvfb, scratch, 270, 64, 64);
        ASSERT_FALSE(server.display().empty());
        const ScopedEnvironment display("DISPLAY", server.display().c_str());
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        // Neither file is created: only the paths go into the list.
        const std::vector<fs::path> files{scratch / "Zorvik_1.mp4", scratch / "a b.png"};
        ASSERT_EQ(UriListClipboard().copy(files), std::nullopt);

        const fs::path pasted = scratch / "pasted";
        // xclip takes the selection in a child it leaves running; on a busy machine that child
        // may own it a moment after the copy returned, so the paste is tried for a few seconds.
        const auto paste = [&] {
            // The path is passed as $0 and not spliced into the script, so it needs no quoting.
            // The redirection empties the file at each attempt, so nothing from an earlier one
            // remains.
            return ProgramRun::run(
                {"sh", "-c", "xclip -out -selection clipboard -target text/uri-list > \"$0\"",
                 pasted.string()},
                "", 5s);
        };
        ProgramRun::Outcome pasting = paste();
        // Up to 30 more attempts, 100 ms apart: about three seconds of waiting besides the time
        // the pastes take.
        for (int attempt = 0; attempt < 30 && !pasting.succeeded(); ++attempt) {
            std::this_thread::sleep_for(100ms);
            pasting = paste();
        }
        EXPECT_TRUE(pasting.succeeded()) << pasting.describe("xclip -out");
        EXPECT_EQ(readFile(pasted), UriListClipboard::uriList(files));
    }
    fs::remove_all(scratch);
}

TEST(FileManager, IsAskedToShowTheFileSelected) {
    if (zorvik::e2e::findInPath("dbus-daemon").empty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    eng::testing::StandInFileManager manager;
    ASSERT_TRUE(manager.ready()) << "no private session bus";
    // The bus must be up before this line, since its address is known only then.
    const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", manager.address().c_str());
    const fs::path file = "/videos/Zorvik - Quenlo Video/Zorvik_2027 #1.mp4";
    EXPECT_EQ(FileManagerReveal::showItem(file), std::nullopt);
    // One call gives one URI: the spaces are escaped as %20 and the # as %23, which would
    // otherwise start a fragment and cut the name short.
    EXPECT_EQ(manager.shown(),
              std::vector<std::string>{
                  "file:///videos/Zorvik%20-%20Quenlo%20Video/Zorvik_2027%20%231.mp4"});
}

TEST(FileManager, WithoutAFileManagerOrABusTheReasonIsGiven) {
    if (zorvik::e2e::findInPath("dbus-daemon").empty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    {
        // The bus itself works, as ready() confirms, so the failure must come from the file
        // manager's name having no answer on it.
        eng::testing::StandInFileManager idle(false);
        ASSERT_TRUE(idle.ready()) << "no private session bus";
        const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", idle.address().c_str());
        const auto nobody = FileManagerReveal::showItem("/a.mp4", 2s);
        ASSERT_TRUE(nobody);
        EXPECT_NE(nobody->find("org.freedesktop.FileManager1"), std::string::npos) << *nobody;
    }
    const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // Without an address GDBus looks for a socket named bus in XDG_RUNTIME_DIR, so that is led
    // astray too; otherwise the developer's own session bus could answer.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/nonexistent");
    const auto noBus = FileManagerReveal::showItem("/a.mp4");
    ASSERT_TRUE(noBus);
    EXPECT_NE(noBus->find("no session bus"), std::string::npos) << *noBus;
}

}  // namespace
}  // namespace eng::platform
