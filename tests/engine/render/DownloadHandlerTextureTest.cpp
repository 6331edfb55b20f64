// Thumbnails, icons and photos arriving through web requests and file:// loads: how large a
// picture they may decode to, and what happens to one above that.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/net/Network.h"
#include "engine/render/DownloadHandlerTexture.h"
#include "tests/engine/render/HostileImages.h"
#include "tests/support/LocalHttpServer.h"

namespace eng::render {
namespace {

using net::Network;
using net::WebRequest;

// Polls for at most 20000 rounds, so a request that never finishes turns into a failed ASSERT in
// the caller and not a hung test run. Completion is checked again after the poll so that a request
// finished by it does not pay for another wait. One that is done on entry returns true without
// polling.
bool runUntilDone(const WebRequest& request) {
    for (int frame = 0; frame < 20000 && !request.isDone(); ++frame) {
        Network::poll();
        if (!request.isDone())
            Network::waitForActivity(10);
    }
    return request.isDone();
}

class DownloadHandlerTextureTest : public ::testing::Test {
  protected:
    DownloadHandlerTextureTest() {
        std::filesystem::create_directories(dir_);
        // The handler reads hugeJpeg_ through this on the server's side, so the fixture's bytes
        // have to stay alive and unchanged for as long as the server can answer.
        http_.server().Get("/huge.jpg", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(hugeJpeg_.begin(), hugeJpeg_.end()), "image/jpeg");
        });
        http_.server().Get("/endless.png", [](const httplib::Request&, httplib::Response& res) {
            // Announces far more than any picture may take, then sends a little.
            res.set_content_provider(kMaxEncodedBytes + 1, "image/png",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call, at offset 0, writes 4096 bytes. The
                                         // next one arrives with a larger offset and returns
                                         // false, which makes httplib drop the response, so the
                                         // announced length is never reached.
                                         if (offset > 0)
                                             return false;
                                         const std::string piece(4096, 'x');
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
        // Started only after both routes are registered, so no request can meet a server that
        // lacks them.
        http_.start();
    }
    ~DownloadHandlerTextureTest() override { std::filesystem::remove_all(dir_); }
    // Runs after the test body has released its requests and before the destructor deletes dir_. A
    // request still counted as active here means a test left one behind.
    void TearDown() override {
        EXPECT_EQ(Network::activeCount(), 0u);
        Network::shutdown();
    }

    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return "file://" + path.string();
    }

    // Member order matters: hugeJpeg_ and dir_ are declared before http_, so they are built before
    // the server and destroyed after it.
    const std::vector<std::uint8_t> hugeJpeg_ = test::jpegClaiming(16000, 16000);
    // The process id keeps test processes running at the same time out of each other's directory,
    // which the destructor removes whole.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("zorvik-texture-" + std::to_string(::getpid()));
    eng::testing::LocalHttpServer http_;
};

TEST_F(DownloadHandlerTextureTest, AHugeClaimDecodesAsAThumbnailOrFailsAsAPhotoNamingWhy) {
    const std::string file = writeFile("huge.jpg", hugeJpeg_);
    EXPECT_LT(hugeJpeg_.size(), 64u * 1024) << "a small file claiming a 1 GiB picture";
    struct Case {
        const char* name;
        std::string url;
        int maxDecodeSize;
        bool decodes;
    };
    // The same bytes go through both transports at both sizes, so the outcome has to depend on the
    // decode size alone and not on where the picture came from.
    const Case cases[] = {
        {"file:// thumbnail", file, DownloadHandlerTexture::kThumbnailDecodeSize, true},
        {"http thumbnail", http_.baseUrl() + "huge.jpg",
         DownloadHandlerTexture::kThumbnailDecodeSize, true},
        {"file:// photo", file, DownloadHandlerTexture::kFullSize, false},
        {"http photo", http_.baseUrl() + "huge.jpg", DownloadHandlerTexture::kFullSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = DownloadHandlerTexture::GetTexture(c.url, true, c.maxDecodeSize);
        request->SendWebRequest();
        ASSERT_TRUE(runUntilDone(*request));
        const auto texture = DownloadHandlerTexture::GetContent(*request);
        if (c.decodes) {
            ASSERT_EQ(request->result(), WebRequest::Result::Success) << request->error();
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->width(), 1024);
            EXPECT_EQ(texture->height(), 1024);
        } else {
            EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
            EXPECT_EQ(texture, nullptr);
            // The message has to carry both the URL and the claimed dimensions, so a log line
            // alone tells which picture was refused and why.
            EXPECT_NE(request->error().find(c.url), std::string::npos) << request->error();
            EXPECT_NE(request->error().find("16000 x 16000"), std::string::npos)
                << request->error();
        }
    }
}

TEST_F(DownloadHandlerTextureTest, TexturesLoadAsThumbnailsUnlessToldOtherwise) {
    const std::string file = writeFile("camera.jpg", test::jpegClaiming(4000, 3000));
    auto thumbnail = DownloadHandlerTexture::GetTexture(file);
    // The same file is requested twice with different decode sizes, and both requests are sent
    // before either is waited for. A result shared between them by URL alone would give one of the
    // two the wrong size.
    auto photo = DownloadHandlerTexture::GetTexture(file, true, DownloadHandlerTexture::kFullSize);
    thumbnail->SendWebRequest();
    photo->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*thumbnail));
    ASSERT_TRUE(runUntilDone(*photo));
    const auto small = DownloadHandlerTexture::GetContent(*thumbnail);
    const auto whole = DownloadHandlerTexture::GetContent(*photo);
    ASSERT_NE(small, nullptr) << thumbnail->error();
    ASSERT_NE(whole, nullptr) << photo->error();
    EXPECT_LE(std::max(small->width(), small->height()), 1024);
    EXPECT_EQ(whole->width(), 4000);
    EXPECT_EQ(whole->height(), 3000);
}

TEST_F(DownloadHandlerTextureTest, ABodyAnnouncedAboveTheImageLimitIsRefusedAsItArrives) {
    auto request = DownloadHandlerTexture::GetTexture(http_.baseUrl() + "endless.png");
    request->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
    EXPECT_NE(request->error().find("above the limit"), std::string::npos) << request->error();
    // The server sends at most one 4096-byte piece, so the refusal has to rest on the announced
    // length. The error text checked above tells it apart from a plain broken connection.
    EXPECT_LE(request->downloadedBytes(), 4096u);
}

}  // namespace
}  // namespace eng::render
