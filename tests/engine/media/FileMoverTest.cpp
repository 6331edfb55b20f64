// A finished file goes into place whole and never over another file: a taken name gives the next
// free one, on one file system and across two; a copy that cannot be made says why and leaves
// nothing half-copied.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/FileMover.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Compares device numbers, and answers false too when either path cannot be read.
bool sameDevice(const fs::path& a, const fs::path& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

class FileMoverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders. A later process can get the same id, hence the removal of leftovers
        // below.
        const std::string name = "zorvik-mover-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        work_ = fs::temp_directory_path() / name;
        target_ = fs::temp_directory_path() / (name + "-public");
        fs::remove_all(work_);
        fs::remove_all(target_);
        fs::create_directories(work_);
        fs::create_directories(target_);
    }
    void TearDown() override {
        fs::remove_all(work_);
        fs::remove_all(target_);
    }
    // Directory order is unspecified, so the names are sorted for comparison. Hidden names are
    // listed as well, which is how a forgotten partial copy would be noticed.
    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The source lies in work_ and the destination is target_. Both are under the temporary
    // folder, so a move between them stays on one file system.
    fs::path work_;
    fs::path target_;
};

TEST_F(FileMoverTest, ATakenNameGivesTheNextFreeOneAndTheOtherFilesStayAsTheyWere) {
    struct Case {
        std::vector<std::string> there;  // in the folder before the move
        std::string placed;
    };
    const std::vector<Case> cases = {
        {{}, "Zorvik_1.mp4"},
        {{"Zorvik_1.mp4"}, "Zorvik_1-2.mp4"},
        {{"Zorvik_1.mp4", "Zorvik_1-2.mp4"}, "Zorvik_1-3.mp4"},
        // A gap is used: the name only has to be free.
        {{"Zorvik_1.mp4", "Zorvik_1-3.mp4"}, "Zorvik_1-2.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed);
        // A fresh folder per case, since files placed by the case before would count as taken
        // names.
        fs::remove_all(target_);
        fs::create_directories(target_);
        for (const std::string& name : c.there) {
            // The text names its own file, so an older file that was overwritten or swapped with
            // another is recognised below.
            write(target_ / name, "older " + name);
        }
        write(work_ / "video", "new video");
        const fs::path placed =
            eng::media::FileMover::moveIntoPlace(work_ / "video", target_ / "Zorvik_1.mp4");
        EXPECT_EQ(placed, target_ / c.placed);
        EXPECT_EQ(contents(placed), "new video");
        EXPECT_FALSE(fs::exists(work_ / "video"));
        for (const std::string& name : c.there) {
            EXPECT_EQ(contents(target_ / name), "older " + name);
        }
        // Exactly one file more than before: the moved one, with no partial copy beside it.
        EXPECT_EQ(namesIn(target_).size(), c.there.size() + 1);
    }
}

// /dev/shm is a file system of its own on Linux: the copy goes through a hidden name of this
// process, which is gone afterwards, and a taken name is not replaced there either.
TEST_F(FileMoverTest, AcrossFileSystemsTheCopyIsPlacedWholeUnderAFreeName) {
    const fs::path elsewhere = fs::path("/dev/shm") / work_.filename();
    fs::create_directories(elsewhere);
    // On one file system the copying path would not be exercised. The folder is removed first
    // because the skip leaves the function, and TearDown() does not know about it.
    if (sameDevice(elsewhere, target_)) {
        fs::remove_all(elsewhere);
        GTEST_SKIP() << "/dev/shm and " << target_ << " are one file system here";
    }
    write(target_ / "Zorvik_1.mp4", "older");
    write(elsewhere / "video", "new video");
    const fs::path placed =
        eng::media::FileMover::moveIntoPlace(elsewhere / "video", target_ / "Zorvik_1.mp4");
    EXPECT_EQ(placed, target_ / "Zorvik_1-2.mp4");
    EXPECT_EQ(contents(placed), "new video");
    EXPECT_EQ(contents(target_ / "Zorvik_1.mp4"), "older");
    EXPECT_FALSE(fs::exists(elsewhere / "video"));
    // The hyphen sorts before the full stop, so the -2 name comes first. Comparing the full list
    // also shows that the hidden copy is gone.
    EXPECT_EQ(namesIn(target_), (std::vector<std::string>{"Zorvik_1-2.mp4", "Zorvik_1.mp4"}));
    fs::remove_all(elsewhere);
}

TEST_F(FileMoverTest, TheHiddenCopyNamesItsProcess) {
    const fs::path part = eng::media::FileMover::partPath(target_ / "Zorvik_1.mp4");
    long owner = 0;
    ASSERT_TRUE(eng::media::FileMover::isPart(part.filename().string(), owner));
    EXPECT_EQ(owner, ::getpid());
    // Near misses of the pattern: no suffix at all, no process number, nothing after the hyphen, a
    // letter behind the digits, and no leading dot.
    for (const char* other : {"Zorvik_1.mp4", ".Zorvik_1.mp4.part", ".Zorvik_1.mp4.part-",
                              ".Zorvik_1.mp4.part-12x", "Zorvik_1.mp4.part-12"}) {
        EXPECT_FALSE(eng::media::FileMover::isPart(other, owner)) << other;
    }
}

// A small file system of its own (tmpfs) at a fresh folder; needs the right to mount.
class SmallFileSystem {
  public:
    // A refused mount, as for an ordinary user, is remembered and not thrown; the caller asks
    // mounted() and skips.
    SmallFileSystem(const fs::path& at, const std::string& options) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // Must run before the folder above is deleted. MNT_DETACH takes the mount out of the tree at
    // once, even if something still holds it open.
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

  private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(FileMoverTest, ACopyThatCannotBeMadeSaysWhyAndLeavesNothingBehind) {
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
    // The file to move is 1 MiB. It cannot fit into 64 KiB and fits easily into 4 MiB; on the
    // read-only mount the size plays no part.
    const Case cases[] = {
        {"a full disk", "size=64k", "No space left on device"},
        {"a read-only folder", "ro,size=1m", "Read-only file system"},
        {"room enough", "size=4m", nullptr},
    };
    // The videos' folder is there (made at start) except where the disk takes no writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / c.what;
        // Lives for one pass of the loop, so the mount is gone before the next case and before
        // root is removed.
        const SmallFileSystem small(folder, c.options);
        if (!small.mounted()) {
            GTEST_SKIP() << "cannot mount a small file system here";
        }
        const fs::path source = root / "recording.mp4";
        std::ofstream(source, std::ios::binary) << std::string(1 << 20, 'v');
        const fs::path target = folder / "Zorvik - Quenlo Video" / "Zorvik_a.mp4";
        std::error_code readOnly;
        // On the read-only mount this fails, and the error code overload keeps it from throwing,
        // so the move itself gets to report the reason.
        fs::create_directories(target.parent_path(), readOnly);
        if (c.reason == nullptr) {
            eng::media::FileMover::moveIntoPlace(source, target);
            EXPECT_EQ(fs::file_size(target), 1u << 20);
            EXPECT_FALSE(fs::exists(source));
            continue;
        }
        try {
            eng::media::FileMover::moveIntoPlace(source, target);
            ADD_FAILURE() << "the move succeeded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::exists(source)) << "the recording is kept";
        EXPECT_FALSE(fs::exists(target));
        // On the read-only mount the videos' folder does not exist; on the full one it exists and
        // must be empty, hidden names included.
        EXPECT_TRUE(!fs::exists(target.parent_path()) || fs::is_empty(target.parent_path()))
            << "no half copy";
    }
    fs::remove_all(root);
}

}  // namespace
