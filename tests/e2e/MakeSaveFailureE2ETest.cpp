// `zorvik make` into a videos folder that cannot take the video: a full disk and a read-only
// one. The user is told why the video could not be saved, and nothing half-copied stays.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

using MakeSaveFailureE2E = ZorvikE2ETest;

// Each case mounts a tiny tmpfs over its own folder, runs the program against it and checks the
// exit code, the message and what files remain.
TEST_F(MakeSaveFailureE2E, AVideoThatCannotBeSavedSaysWhy) {
    const std::string photo = "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg";
    if (!fs::exists(photo)) {
        GTEST_SKIP() << "the wallpaper photos are not installed";
    }
    // `what` names the mount folder and the output file as well as the trace; `options` goes to
    // mount as tmpfs data.
    struct Case {
        const char* what;
        const char* options;
        const char* says;
    };
    const Case cases[] = {
        {"full", "size=256k", "No space left on device"},
        {"read-only", "ro,size=256k", "its folder is not there and cannot be made: Read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mount point has to exist before mount is called.
        const fs::path videos = dir / c.what;
        fs::create_directories(videos);
        // Mounting needs privileges the test run may lack; the skip returns from the whole test,
        // so later cases do not run either.
        if (::mount("tmpfs", videos.c_str(), "tmpfs", 0, c.options) != 0) {
            GTEST_SKIP() << "cannot mount a small file system here";
        }
        // The output and the data folder lie outside the mount, so its limits apply only to the
        // videos folder.
        const fs::path output = dir / (std::string(c.what) + ".out");
        const int code =
            ChildProcess::run({kZorvik.string(), "make", "--template", "Golden Hour", "--photo",
                               photo, "--seconds", "2", "--quiet", "--data-dir",
                               (dir / "data").string(), "--videos-dir", videos.string()},
                              {{"ZORVIK_SERVER_URL", ""}}, output);
        const std::string said = readFile(output);
        // These are EXPECTs, not ASSERTs, so a failed check still reaches the unmount below.
        EXPECT_EQ(code, 1) << said;
        EXPECT_NE(said.find("the video could not be saved"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("stopped before the video was finished"), std::string::npos) << said;
        // Counted while still mounted: after the unmount the path shows the empty folder
        // underneath, and the check would pass whatever was left.
        std::size_t left = 0;
        for (const auto& entry : fs::recursive_directory_iterator(videos)) {
            left += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(left, 0u) << "nothing half-copied";
        ::umount2(videos.c_str(), MNT_DETACH);
    }
}

}  // namespace
}  // namespace zorvik::e2e
