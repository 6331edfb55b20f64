/*
 * Checks how encoded pictures become textures and back: orientation, damaged input, round trips,
 * shrinking and pixel limits. Most tests start from one small four-colour picture, whose corners
 * reveal any turn or mirroring, and pass it through the encoders or a JPEG built here with an EXIF
 * block. The limit tests use files that only claim their size, so huge dimensions cost a few
 * kilobytes. Decoding reports failure in its result, whereas encoding throws.
 */
#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "tests/engine/render/HostileImages.h"

namespace eng::render {
namespace {

using test::jpegClaiming;
using test::pngClaiming;

const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};

// 32 x 16 with a colour per quadrant: red top-left, green top-right, blue bottom-left, white
// bottom-right. Quadrants are whole 8 x 8 blocks, so JPEG keeps their colours.
std::shared_ptr<Texture> quadrants() {
    auto t = Texture::create(32, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            t->setPixel(x, y, y < 8 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite));
        }
    }
    t->apply();
    return t;
}

// A JPEG of the quadrants (full chroma) with an EXIF block carrying the orientation tag.
std::vector<std::uint8_t> jpegWithOrientation(int orientation) {
    auto t = quadrants();
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Color c = t->getPixel(x, y);
            // Rounded, not truncated, so a channel value just below a whole byte step does not
            // drop by one.
            for (float v : {c.r, c.g, c.b}) {
                rgb.push_back(static_cast<std::uint8_t>(std::lround(v * 255)));
            }
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // 96 is the row stride, 32 pixels of 3 bytes. Without chroma subsampling each 8 x 8 block
    // keeps its own colour; halved chroma would make one block span 16 rows and blend the upper
    // quadrants with the lower ones.
    EXPECT_EQ(
        tjCompress2(handle, rgb.data(), 32, 96, 16, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);

    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    // The entry has to join its directory before it is initialized, because libexif finds the byte
    // order through the entry's parent. Initializing also allocates the data that exif_set_short
    // then writes to.
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(orientation));
    unsigned char* block = nullptr;
    unsigned int blockSize = 0;
    exif_data_save_data(exif, &block, &blockSize);
    // The directory holds its own reference to the entry, so this gives up only the one from
    // exif_entry_new. The entry itself goes with exif_data_unref, after the block has been saved.
    exif_entry_unref(entry);
    exif_data_unref(exif);
    // APP1 right after the start-of-image marker.
    const unsigned length = blockSize + 2;
    // The segment length counts its own two bytes but not the marker, hence blockSize + 2. It is
    // written high byte first, as JPEG requires, even though the EXIF data inside is
    // little-endian.
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length & 0xFF)};
    app1.insert(app1.end(), block, block + blockSize);
    std::free(block);
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    return bytes;
}

::testing::AssertionResult near(Color got, Color want) {
    // Allows about 20 of 255 steps per channel, room for JPEG loss but far less than the gap
    // between any two quadrant colours. Alpha is not compared.
    if (std::abs(got.r - want.r) > 0.08f || std::abs(got.g - want.g) > 0.08f ||
        std::abs(got.b - want.b) > 0.08f) {
        return ::testing::AssertionFailure()
               << "(" << got.r << ", " << got.g << ", " << got.b << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(ImageCodecTest, JpegOrientationTurnsPhotosUpright) {
    struct Case {
        int orientation;
        int width, height;
        Color topLeft, topRight;
    };
    // What a viewer shows for each EXIF orientation of the same stored picture.
    const Case cases[] = {
        {1, 32, 16, kRed, kGreen},   {2, 32, 16, kGreen, kRed},   {3, 32, 16, kWhite, kBlue},
        {4, 32, 16, kBlue, kWhite},  {5, 16, 32, kRed, kBlue},    {6, 16, 32, kBlue, kRed},
        {7, 16, 32, kWhite, kGreen}, {8, 16, 32, kGreen, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const auto bytes = jpegWithOrientation(c.orientation);
        EXPECT_EQ(ImageCodec::exifOrientation(bytes), c.orientation);
        const DecodeResult result = ImageCodec::decode(bytes);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.texture->width(), c.width);
        EXPECT_EQ(result.texture->height(), c.height);
        EXPECT_TRUE(near(result.texture->getPixel(0, 0), c.topLeft));
        EXPECT_TRUE(near(result.texture->getPixel(c.width - 1, 0), c.topRight));
    }
}

TEST(ImageCodecTest, OrientationCanBeLeftAsStored) {
    DecodeOptions options;
    options.applyExifOrientation = false;
    // Orientation 6 would make the picture 16 wide if it were applied, so a width of 32 shows that
    // the tag was ignored.
    const DecodeResult result = ImageCodec::decode(jpegWithOrientation(6), options);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.texture->width(), 32);
}

TEST(ImageCodecTest, BadBytesGiveAnErrorNotACrash) {
    const auto png = ImageCodec::encodePng(*quadrants());
    const auto jpeg = jpegWithOrientation(1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The damage goes progressively deeper. Eight bytes are just the PNG signature, and 30 end
    // inside the header's checksum, which occupies bytes 29 to 32. Zeroing from byte 40 leaves
    // signature and header intact, so that failure has to be noticed while reading what follows
    // them.
    const Case cases[] = {
        {"nothing", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"a PNG signature only", {png.begin(), png.begin() + 8}},
        {"a PNG cut in its header", {png.begin(), png.begin() + 30}},
        {"a PNG with its data zeroed",
         [&] {
             auto b = png;
             std::fill(b.begin() + 40, b.end(), 0);
             return b;
         }()},
        {"a JPEG start marker and noise", {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37}},
        {"a JPEG cut in its header", {jpeg.begin(), jpeg.begin() + 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = ImageCodec::decode(c.bytes);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
    }
    const DecodeResult missing = ImageCodec::decodeFile("/nonexistent/photo.jpg");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("/nonexistent/photo.jpg"), std::string::npos);
}

TEST(ImageCodecTest, PngKeepsEveryPixelAndItsAlpha) {
    auto t = quadrants();
    t->setPixel(3, 3, {0.2f, 0.4f, 0.6f, 0.5f});
    t->setPixel(4, 3, Color::clear());
    t->apply();
    const DecodeResult back = ImageCodec::decode(ImageCodec::encodePng(*t));
    ASSERT_TRUE(back);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Color a = t->getPixel(x, y);
            const Color b = back.texture->getPixel(x, y);
            // Alpha may be off by one 8-bit step and colour by two. Colour is compared only where
            // alpha is above zero, because a fully transparent pixel such as (4, 3) need not keep
            // it.
            ASSERT_NEAR(a.a, b.a, 1.0 / 255) << x << "," << y;
            if (a.a > 0) {
                ASSERT_NEAR(a.r, b.r, 2.0 / 255) << x << "," << y;
                ASSERT_NEAR(a.b, b.b, 2.0 / 255) << x << "," << y;
            }
        }
    }
}

TEST(ImageCodecTest, JpegRoundTripStaysCloseAtDefaultQuality) {
    const DecodeResult back = ImageCodec::decode(ImageCodec::encodeJpeg(*quadrants()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.texture->width(), 32);
    // Both samples lie five rows or more from the border between quadrants, where lossy
    // compression could mix the colours.
    EXPECT_TRUE(near(back.texture->getPixel(2, 2), kRed));
    EXPECT_TRUE(near(back.texture->getPixel(29, 13), kWhite));
}

TEST(ImageCodecTest, LargeImagesShrinkToTheMaximumSize) {
    DecodeOptions options;
    // The longer side sets the scale: 32 to 8 is a quarter, so 16 becomes 4 and the proportions
    // stay.
    options.maxSize = 8;
    const DecodeResult small = ImageCodec::decode(ImageCodec::encodePng(*quadrants()), options);
    ASSERT_TRUE(small);
    EXPECT_EQ(small.texture->width(), 8);
    EXPECT_EQ(small.texture->height(), 4);
}

TEST(ImageCodecTest, ImagesAreCappedByPixelsAtTheSizeTheyDecodeTo) {
    constexpr int kThumbnail = 1024;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int maxSize;  // 0: a photo, at full size
        std::int64_t maxPixels;
        int width, height;  // 0 x 0: refused
        const char* errorPart;
    };
    // Several budgets sit exactly on the boundary. 16000 / 8 = 2000, so 2000 * 2000 pixels just
    // suffice before the final reduction to 1024. 4000 x 3000 at a quarter is 1000 x 750, which
    // fits its budget exactly and is not enlarged to 1024. 9248 x 6936 has a 4:3 shape, so 1024
    // wide gives 768 high. 40000 x 10 is only 400,000 pixels, so its refusal has to come from the
    // width.
    const Case cases[] = {
        {"16000 x 16000 JPEG as a photo", jpegClaiming(16000, 16000), 0, kMaxDecodedPixels, 0, 0,
         "16000 x 16000"},
        // Decoded at 1/8 (2000 x 2000): it fits a 4-megapixel budget, the full size would not.
        {"16000 x 16000 JPEG as a thumbnail", jpegClaiming(16000, 16000), kThumbnail, 2000 * 2000,
         kThumbnail, kThumbnail, ""},
        {"a 64 MP camera's JPEG as a thumbnail", jpegClaiming(9248, 6936), kThumbnail,
         kMaxDecodedPixels, kThumbnail, 768, ""},
        {"4000 x 3000 JPEG decodes at 1/4 for a thumbnail", jpegClaiming(4000, 3000), kThumbnail,
         1000 * 750, 1000, 750, ""},
        {"JPEG one row above 64 megapixels as a photo", jpegClaiming(8192, 8193), 0,
         kMaxDecodedPixels, 0, 0, "megapixels"},
        {"JPEG photo within the limit keeps its size", jpegClaiming(128, 128), 0, kMaxDecodedPixels,
         128, 128, ""},
        {"JPEG smaller than its tile keeps its size", jpegClaiming(128, 128), kThumbnail,
         kMaxDecodedPixels, 128, 128, ""},
        {"16000 x 16000 PNG as a photo", pngClaiming(16000, 16000), 0, kMaxDecodedPixels, 0, 0,
         "16000 x 16000"},
        // PNG cannot decode scaled: its full size counts.
        {"16000 x 16000 PNG as a thumbnail", pngClaiming(16000, 16000), kThumbnail,
         kMaxDecodedPixels, 0, 0, "megapixels"},
        {"PNG of 40000 x 10, few pixels but too wide", pngClaiming(40000, 10), 0, kMaxDecodedPixels,
         0, 0, "40000 x 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeOptions options;
        options.maxSize = c.maxSize;
        options.maxPixels = c.maxPixels;
        const DecodeResult result = ImageCodec::decode(c.bytes, options);
        // A refused picture has no texture to measure, so the case ends after its message is
        // checked. errorPart is read only on this path.
        if (c.width == 0) {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
            continue;
        }
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.texture->width(), c.width);
        EXPECT_EQ(result.texture->height(), c.height);
    }
}

TEST(ImageCodecTest, DestroyedTexturesCannotBeEncoded) {
    auto t = quadrants();
    // The shared pointer still holds the object after destroy(), so both encoders receive a valid
    // reference and have to detect the destroyed state themselves.
    t->destroy();
    EXPECT_TRUE(t->isDestroyed());
    EXPECT_THROW(ImageCodec::encodePng(*t), ImageCodecError);
    EXPECT_THROW(ImageCodec::encodeJpeg(*t), ImageCodecError);
}

}  // namespace
}  // namespace eng::render
