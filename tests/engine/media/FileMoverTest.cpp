// Putting a finished video into the public folder when that folder is on another file system:
// what the user is told when the copy cannot be made, and that nothing half-copied stays.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/media/FileMover.h"

namespace eng::media {
namespace {

namespace fs = std::filesystem;

// A small file system of its own (tmpfs) at a fresh folder; needs the right to mount.
class SmallFileSystem {
  public:
    SmallFileSystem(const fs::path& at, const std::string& options) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

  private:
    fs::path at_;
    bool mounted_ = false;
};

TEST(FileMoverTest, ACopyThatCannotBeMadeSaysWhyAndLeavesNothingBehind) {
    const fs::path root =
        fs::temp_directory_path() /
        ("zorvik-mover-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root);
    struct Case {
        const char* what;
        const char* options;
        const char* reason;  // nullptr: the move succeeds
    };
    const Case cases[] = {
        {"a full disk", "size=64k", "No space left on device"},
        {"a read-only folder", "ro,size=1m", "Read-only file system"},
        {"room enough", "size=4m", nullptr},
    };
    // The videos' folder is there (made at start) except where the disk takes no writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / c.what;
        const SmallFileSystem small(folder, c.options);
        if (!small.mounted()) {
            GTEST_SKIP() << "cannot mount a small file system here";
        }
        const fs::path source = root / "recording.mp4";
        std::ofstream(source, std::ios::binary) << std::string(1 << 20, 'v');
        const fs::path target = folder / "Zorvik - Quenlo Video" / "Zorvik_a.mp4";
        std::error_code readOnly;
        fs::create_directories(target.parent_path(), readOnly);
        if (c.reason == nullptr) {
            FileMover::moveIntoPlace(source, target);
            EXPECT_EQ(fs::file_size(target), 1u << 20);
            EXPECT_FALSE(fs::exists(source));
            continue;
        }
        try {
            FileMover::moveIntoPlace(source, target);
            ADD_FAILURE() << "the move succeeded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::exists(source)) << "the recording is kept";
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(!fs::exists(target.parent_path()) || fs::is_empty(target.parent_path()))
            << "no half copy";
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace eng::media
