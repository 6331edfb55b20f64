#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/XdgUrlOpener.h"

namespace eng::platform {
namespace {

using namespace std::chrono_literals;

// A fresh folder under the system temp folder, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("zorvik-platform-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct SchemeCase {
    const char* url;
    bool allowed;
};

void PrintTo(const SchemeCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class UrlSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(UrlSchemes, OnlyWebAndMailLinksAreOpened) {
    const SchemeCase& c = GetParam();
    EXPECT_EQ(UrlOpener::isAllowed(c.url), c.allowed);

    Log::Capture log;
    RecordingUrlOpener opener;
    EXPECT_EQ(opener.open(c.url), c.allowed);
    if (c.allowed) {
        EXPECT_EQ(opener.history(), std::vector<std::string>{c.url});
    } else {
        EXPECT_TRUE(opener.history().empty());
        EXPECT_TRUE(log.contains(Log::Level::Error, "refusing to open \"" + std::string(c.url)))
            << "the error names the URL";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlSchemes,
    ::testing::Values(SchemeCase{"http://example.com", true},
                      SchemeCase{"https://zorvik.app/get?ref=share", true},
                      SchemeCase{"HTTPS://EXAMPLE.COM/", true},
                      SchemeCase{"mailto:songs@zorvik.app?subject=Song%20Request&body=a%20b", true},
                      SchemeCase{"file:///etc/passwd", false},
                      SchemeCase{"javascript:alert(1)", false}, SchemeCase{"", false},
                      SchemeCase{"-a", false}, SchemeCase{"--help", false},
                      SchemeCase{"ftp://example.com/file", false}, SchemeCase{"https", false},
                      SchemeCase{"httpsx://example.com", false},
                      SchemeCase{" https://example.com", false},
                      SchemeCase{"/home/user/video.mp4", false},
                      SchemeCase{"https://example.com/\nfile:///etc/passwd", false},
                      SchemeCase{"data:text/html,<b>hi</b>", false}));

TEST(UrlOpener, FoldersOpenAsEncodedFileUrlsAndMustExist) {
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path() / "My Videos #1%";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "clip.mp4") << "x";
    // The scratch folder's own name needs no encoding.
    const std::string scratchPath = std::filesystem::canonical(scratch.path()).string();

    Log::Capture log;
    RecordingUrlOpener opener;
    EXPECT_TRUE(opener.openFolder(folder));
    EXPECT_FALSE(opener.openFolder(scratch.path() / "missing"));
    EXPECT_FALSE(opener.openFolder(folder / "clip.mp4"));
    ASSERT_EQ(opener.history().size(), 1u);
    EXPECT_EQ(opener.history()[0], "file://" + scratchPath + "/My%20Videos%20%231%25");
    EXPECT_TRUE(log.contains(Log::Level::Error, (scratch.path() / "missing").string()));
    EXPECT_TRUE(log.contains(Log::Level::Error, "clip.mp4: it is not a folder"));
}

// An opener program that writes how many arguments it got and each one, NUL-terminated, beside
// itself, then exits with the given status.
class XdgUrlOpenerTest : public ::testing::Test {
  protected:
    std::filesystem::path writeLauncher(int exitStatus = 0) {
        const std::filesystem::path program = scratch.path() / "fake-open";
        std::ofstream(program) << "#!/bin/sh\n"
                               << "out=\"$(dirname \"$0\")/argv\"\n"
                               << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' "
                                  "\"$a\"; done; } > \"$out\"\n"
                               << "exit " << exitStatus << "\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        return program;
    }

    // The arguments the launcher received, or nothing when it never ran.
    std::vector<std::string> receivedArguments() const {
        std::ifstream in(scratch.path() / "argv", std::ios::binary);
        if (!in) {
            return {};
        }
        std::string count;
        std::getline(in, count);
        std::vector<std::string> arguments;
        std::string argument;
        while (std::getline(in, argument, '\0')) {
            arguments.push_back(argument);
        }
        EXPECT_EQ(std::to_string(arguments.size()), count);
        return arguments;
    }

    ScratchFolder scratch;
};

TEST_F(XdgUrlOpenerTest, TheUrlReachesTheLauncherAsOneArgumentWithoutAShell) {
    const std::string planted = (scratch.path() / "planted").string();
    const std::vector<std::string> urls{
        "https://example.com/a b;$(touch " + planted + ")&x='1'`touch " + planted + "`",
        "mailto:songs@zorvik.app?subject=Song%20Request&body=Hello%20there"};
    for (const std::string& url : urls) {
        XdgUrlOpener opener(writeLauncher().string());
        ASSERT_TRUE(opener.open(url));
        ASSERT_TRUE(opener.waitForLaunches(10s)) << "the launcher was not reaped";
        EXPECT_EQ(receivedArguments(), std::vector<std::string>{url});
    }
    EXPECT_FALSE(std::filesystem::exists(planted)) << "something interpreted the URL";
}

TEST_F(XdgUrlOpenerTest, RefusedUrlsNeverStartTheLauncher) {
    XdgUrlOpener opener(writeLauncher().string());
    EXPECT_FALSE(opener.open("--help"));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_TRUE(opener.waitForLaunches(0ms));
    EXPECT_TRUE(receivedArguments().empty());
}

TEST_F(XdgUrlOpenerTest, FoldersReachTheLauncherAsFileUrls) {
    XdgUrlOpener opener(writeLauncher().string());
    ASSERT_TRUE(opener.openFolder(scratch.path()));
    ASSERT_TRUE(opener.waitForLaunches(10s));
    EXPECT_EQ(
        receivedArguments(),
        std::vector<std::string>{UrlOpener::folderUrl(std::filesystem::canonical(scratch.path()))});
}

TEST_F(XdgUrlOpenerTest, LauncherFailuresAreLoggedWithTheUrlAndLinksReachTheFailureHandler) {
    Log::Capture log;
    std::vector<std::string> failedLinks;
    const auto collect = [&](const std::string& url) { failedLinks.push_back(url); };
    XdgUrlOpener missing((scratch.path() / "no-such-opener").string());
    missing.setFailureHandler(collect);
    EXPECT_FALSE(missing.open("https://example.com/missing"));
    EXPECT_TRUE(log.contains(Log::Level::Error, "\"https://example.com/missing\""));
    EXPECT_TRUE(log.contains(Log::Level::Error, "did not start"));
    EXPECT_EQ(failedLinks, std::vector<std::string>{"https://example.com/missing"});

    XdgUrlOpener failing(writeLauncher(4).string());
    failing.setFailureHandler(collect);
    EXPECT_TRUE(failing.open("https://example.com/failing"));
    EXPECT_TRUE(failing.openFolder(scratch.path()));
    ASSERT_TRUE(failing.waitForLaunches(10s));
    EXPECT_TRUE(log.contains(Log::Level::Error, "cannot open \"https://example.com/failing\""));
    EXPECT_TRUE(log.contains(Log::Level::Error, "exited with status 4"));
    // The folder failed too, but that is logged only: it is not a link the user followed.
    EXPECT_EQ(failedLinks, (std::vector<std::string>{"https://example.com/missing",
                                                     "https://example.com/failing"}));
}

}  // namespace
}  // namespace eng::platform
