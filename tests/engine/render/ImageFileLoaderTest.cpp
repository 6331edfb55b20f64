/*
 * Encodes small pictures, or takes bytes that are no picture, writes them to a temporary folder
 * and checks the texture or error that ImageFileLoader hands back. A source picture goes through
 * an encoder and a scratch file, then the test polls the loader until it is done. Polling gives up
 * after a deadline, so the tests check the loader's state before they use its texture. The
 * thumbnail test skips the file and decodes bytes in memory.
 */
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/render/ImageFileLoader.h"
#include "engine/render/MipPyramid.h"
#include "tests/support/LateFifo.h"

namespace eng::render {
namespace {

namespace fs = std::filesystem;

// The two colours differ fully in both r and b, so swapped channels or a mirrored picture would
// fail the colour checks.
const Color kRed{1, 0, 0}, kBlue{0, 0, 1};

// w x h, red on the left half and blue on the right, half transparent in the bottom rows.
std::shared_ptr<Texture> halves(int w, int h) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color c = x < w / 2 ? kRed : kBlue;
            // The last two rows are translucent: for h = 20 these are rows 18 and 19, well away
            // from the opaque row 5 the colour checks read.
            t->setPixel(x, y, y >= h - 2 ? c.withAlpha(0.5f) : c);
        }
    }
    t->apply();
    return t;
}

// Packs the pixels as RGBA bytes, row 0 first with no padding, which is why the stride passed to
// the encoder is width * 4. A failed encode reports size 0 and so gives an empty vector.
std::vector<std::uint8_t> webpOf(const Texture& t, bool lossless) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            const Color c = t.getPixel(x, y);
            for (float v : {c.r, c.g, c.b, c.a}) {
                rgba.push_back(static_cast<std::uint8_t>(std::lround(v * 255)));
            }
        }
    }
    std::uint8_t* out = nullptr;
    const std::size_t size =
        lossless ? WebPEncodeLosslessRGBA(rgba.data(), t.width(), t.height(), t.width() * 4, &out)
                 : WebPEncodeRGBA(rgba.data(), t.width(), t.height(), t.width() * 4, 95, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    // The encoder allocated this buffer, so it goes back through WebPFree once its bytes are
    // copied.
    WebPFree(out);
    return bytes;
}

// Owns a directory that is deleted with its contents on destruction. Tests declare it before their
// loaders, so it is destroyed after them.
class ScratchFolder {
  public:
    // The process id keeps parallel test runs apart, and the clock value keeps apart folders made
    // within one process.
    ScratchFolder()
        : path_(fs::temp_directory_path() /
                ("zorvik-loader-" + std::to_string(::getpid()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path file = path_ / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a loader can open the returned path.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    fs::path path_;
};

// Returns the loader even when the 20 seconds run out, so a caller must still check how the load
// ended.
std::shared_ptr<ImageFileLoader> waitFor(std::shared_ptr<ImageFileLoader> loader) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!loader->isDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return loader;
}

// Every format is told by its bytes: the files carry misleading names on purpose.
TEST(ImageFileLoaderTest, DecodesEachFormatByContentWithItsColoursAndAlpha) {
    ScratchFolder folder;
    auto picture = halves(40, 20);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        float tolerance;
    };
    // The tolerances follow the encoding: 0.01 leaves room for byte rounding in PNG and lossless
    // WebP, while the lossy formats also shift the colours.
    const Case cases[] = {
        {"png-named.jpg", ImageCodec::encodePng(*picture), 0.01f},
        {"jpeg-named.png", ImageCodec::encodeJpeg(*halves(40, 20), 95), 0.08f},
        {"lossless-webp.jpg", webpOf(*picture, true), 0.01f},
        {"lossy-webp", webpOf(*picture, false), 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loader = waitFor(ImageFileLoader::load(folder.write(c.name, c.bytes)));
        ASSERT_TRUE(loader->succeeded()) << loader->error();
        const auto texture = loader->texture();
        ASSERT_EQ(texture->width(), 40);
        ASSERT_EQ(texture->height(), 20);
        // The halves meet at x = 20, so columns 5 and 35 both lie 15 pixels from the seam, where
        // lossy coding mixes red and blue.
        const Color left = texture->getPixel(5, 5);
        const Color right = texture->getPixel(35, 5);
        EXPECT_NEAR(left.r, 1.0f, c.tolerance);
        EXPECT_NEAR(left.b, 0.0f, c.tolerance);
        EXPECT_NEAR(right.b, 1.0f, c.tolerance);
        EXPECT_NEAR(right.r, 0.0f, c.tolerance);
        if (std::string(c.name).find("jpeg") == std::string::npos) {  // JPEG has no alpha
            EXPECT_NEAR(texture->getPixel(5, 19).a, 0.5f, 0.02f);
        }
    }
}

TEST(ImageFileLoaderTest, WebpIsDecodedScaledForThumbnails) {
    auto bytes = webpOf(*halves(400, 200), true);
    DecodeOptions options;
    // The limit applies to the longer side: 400 x 200 shrinks by four to 100 x 50.
    options.maxSize = 100;
    const DecodeResult result = ImageCodec::decode(bytes, options);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.texture->width(), 100);
    EXPECT_EQ(result.texture->height(), 50);
    EXPECT_NEAR(result.texture->getPixel(10, 10).r, 1.0f, 0.05f);
}

TEST(ImageFileLoaderTest, UndecodableFilesGiveNoTextureAndNameTheFile) {
    ScratchFolder folder;
    auto webp = webpOf(*halves(40, 20), true);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The last entry starts with RIFF just as a WebP file does; only the WAVE tag at byte 8 tells
    // them apart.
    const Case cases[] = {
        {"notes.jpg", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'}},
        {"empty.png", {}},
        {"cut.webp", {webp.begin(), webp.begin() + 30}},
        {"riff-but-not-webp.webp", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.write(c.name, c.bytes);
        auto loader = waitFor(ImageFileLoader::load(file));
        // Separates a load that ended in failure from one that merely outlasted waitFor.
        ASSERT_TRUE(loader->isDone());
        EXPECT_FALSE(loader->succeeded());
        EXPECT_EQ(loader->texture(), nullptr);
        EXPECT_NE(loader->error().find(file.string()), std::string::npos) << loader->error();
    }
    // The file x is written only to learn the folder's path from its parent; gone.jpg is not
    // created.
    auto missing = waitFor(ImageFileLoader::load(folder.write("x", {}).parent_path() / "gone.jpg"));
    EXPECT_FALSE(missing->succeeded());
    EXPECT_NE(missing->error().find("gone.jpg"), std::string::npos);
}

// The frame that takes a photo only takes a pointer: the halvings it is drawn small from are
// already there, made from the decoded pixels.
// A picked "photo" that is a FIFO, a device or a folder ends its decode at once with the reason:
// a FIFO with no writer would hold a decode worker (and the app's exit) for ever, /dev/zero
// would fill memory.
TEST(ImageFileLoaderTest, OnlyRegularFilesAreReadSoAFifoOrADeviceCannotHoldAWorker) {
    ScratchFolder folder;
    const fs::path base = folder.write("x", {}).parent_path();
    const eng::testing::LateFifo fifo(base / "fifo.jpg");
    ASSERT_TRUE(fifo.made());
    // The link itself is an ordinary directory entry, so the loader has to judge what it points
    // to.
    fs::create_symlink("/dev/zero", base / "zero.jpg");
    fs::create_directories(base / "folder.jpg");
    for (const char* name : {"fifo.jpg", "zero.jpg", "folder.jpg"}) {
        SCOPED_TRACE(name);
        const auto started = std::chrono::steady_clock::now();
        auto loader = waitFor(ImageFileLoader::load(base / name));
        ASSERT_TRUE(loader->isDone());
        // Two seconds is far below the 20 of waitFor, so a load that hangs for a while and then
        // fails does not pass.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_FALSE(loader->succeeded());
        EXPECT_NE(loader->error().find("not a regular file"), std::string::npos) << loader->error();
    }
}

TEST(ImageFileLoaderTest, PhotosArriveWithTheirHalvingsMade) {
    ScratchFolder folder;
    auto loader = waitFor(
        ImageFileLoader::load(folder.write("photo", ImageCodec::encodePng(*halves(64, 32)))));
    ASSERT_TRUE(loader->succeeded());
    const auto texture = loader->texture();
    // Taken before mips() is called, so the comparison below shows that the pyramid belongs to the
    // pixels as they arrived.
    const auto before = texture->version();
    const auto mips = texture->mips();  // would be built here if the worker had not
    ASSERT_NE(mips, nullptr);
    EXPECT_EQ(mips->sourceVersion(), before);
    // 64 x 32 halves to 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(mips->levelCount(), 6);
    EXPECT_EQ(mips.get(), texture->mips().get());
}

// Dropping requests never waits for their decodes, and what was decoded for nobody is freed.
TEST(ImageFileLoaderTest, DroppedRequestsLeaveNothingBehind) {
    ScratchFolder folder;
    // A large picture makes it likelier that decodes are still waiting or running when their
    // loaders are dropped.
    const fs::path file = folder.write("big.png", ImageCodec::encodePng(*halves(1500, 1000)));
    std::weak_ptr<Texture> survivor;
    for (int i = 0; i < 8; ++i) {
        ImageFileLoader::load(file);  // released at once
    }
    auto kept = waitFor(ImageFileLoader::load(file));
    ASSERT_TRUE(kept->succeeded());
    // A weak pointer watches the texture without keeping it alive, so once kept is reset, expiry
    // shows that nothing else still holds a reference.
    survivor = kept->texture();
    kept.reset();
    EXPECT_TRUE(survivor.expired());
}

}  // namespace
}  // namespace eng::render
