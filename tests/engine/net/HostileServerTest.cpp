// Answers that servers in the wild give and well-behaved test servers never do: silence after
// accepting, bodies without a length, a length that is not a number, no headers at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "RawSocketServer.h"
#include "ScratchDir.h"
#include "TestServer.h"
#include "UnacceptingListener.h"
#include "engine/net/DownloadHandlerFile.h"
#include "engine/net/Network.h"
#include "engine/net/TransferTimeouts.h"
#include "engine/net/WebRequest.h"
#include "tests/support/LocalHttpServer.h"

namespace eng::net {
namespace {

using test::RawSocketServer;
using test::readFile;
using test::runUntilDone;
using test::ScratchDir;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class HostileServerTest : public ::testing::Test {
  protected:
    HostileServerTest() {
        http_.server().Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            while (!release_) {  // accepted and read, never answered
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            res.set_content("too late", "text/plain");
        });
        http_.server().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    if (offset >= 300000) {
                        sink.done();
                        return true;
                    }
                    const std::string piece(100000, static_cast<char>('a' + offset / 100000));
                    return sink.write(piece.data(), piece.size());
                });
        });
        http_.start();
    }
    ~HostileServerTest() override {
        release_ = true;
        WebRequest::setDefaultTimeouts(TransferTimeouts{});
    }
    void TearDown() override {
        EXPECT_EQ(Network::activeCount(), 0u);
        Network::shutdown();
    }

    static TransferTimeouts quick() {
        TransferTimeouts limits;
        limits.connect = std::chrono::milliseconds(2000);
        limits.lowSpeedTime = std::chrono::seconds(1);
        return limits;
    }

    std::atomic<bool> release_{false};
    eng::testing::LocalHttpServer http_;
    ScratchDir dir_;
};

TEST_F(HostileServerTest, DefaultsAreTenSecondsToConnectAndOneBytePerSecondOverTwenty) {
    const TransferTimeouts& limits = WebRequest::defaultTimeouts();
    EXPECT_EQ(limits.connect, std::chrono::seconds(10));
    EXPECT_EQ(limits.lowSpeedBytesPerSecond, 1);
    EXPECT_EQ(limits.lowSpeedTime, std::chrono::seconds(20));
    EXPECT_EQ(WebRequest::Get("http://127.0.0.1/")->timeouts().lowSpeedTime,
              std::chrono::seconds(20));
}

TEST_F(HostileServerTest, AServerThatAcceptsAndNeverAnswersTimesOut) {
    RawSocketServer mute(std::nullopt);
    struct Case {
        const char* name;
        std::string url;
        const char* method;
        bool perRequest;  // else through the defaults of every request
    };
    const Case cases[] = {
        {"HTTP server, GET, own limits", http_.baseUrl() + "silent", "GET", true},
        {"HTTP server, HEAD, default limits", http_.baseUrl() + "silent", "HEAD", false},
        {"bare socket, GET, default limits", mute.url("/file.bin"), "GET", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest::setDefaultTimeouts(c.perRequest ? TransferTimeouts{} : quick());
        const auto target = dir_ / "never.bin";
        test::writeFile(target, "cached copy");
        auto request =
            std::string(c.method) == "HEAD" ? WebRequest::Head(c.url) : WebRequest::Get(c.url);
        if (c.perRequest) {
            request->setTimeouts(quick());
        }
        request->downloadHandler = std::make_unique<DownloadHandlerFile>(target);
        const auto started = std::chrono::steady_clock::now();
        request->SendWebRequest();
        ASSERT_TRUE(runUntilDone(*request, 2000));  // 20 s at most; far below the 20 s default

        EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
        EXPECT_TRUE(contains(request->error(), "timed out")) << request->error();
        EXPECT_TRUE(contains(request->error(), c.url)) << request->error();
        EXPECT_FALSE(request->aborted());
        // No answer means no headers: callers take the "no headers" path.
        EXPECT_TRUE(request->GetResponseHeaders().empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(readFile(target).size(), std::string("cached copy").size());
        EXPECT_FALSE(std::filesystem::exists(dir_ / "never.bin.part"));
    }
}

TEST_F(HostileServerTest, AConnectionThatIsNeverCompletedEndsAtTheConnectLimit) {
    test::UnacceptingListener blackHole;
    TransferTimeouts limits;  // the low-speed limit stays at its 20 s, far off
    limits.connect = std::chrono::milliseconds(500);
    auto request = WebRequest::Get(blackHole.url("/file.bin"));
    request->setTimeouts(limits);
    const auto started = std::chrono::steady_clock::now();
    request->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*request, 2000));

    EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
    EXPECT_TRUE(contains(request->error(), "timed out")) << request->error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(HostileServerTest, BodiesOfUnknownOrUnreadableLengthStillDownload) {
    struct Case {
        const char* name;
        std::optional<std::string> rawAnswer;  // else the chunked route of the HTTP server
        std::string body;
        std::optional<std::string> contentLengthHeader;
    };
    const std::string chunked =
        std::string(100000, 'a') + std::string(100000, 'b') + std::string(100000, 'c');
    const Case cases[] = {
        {"chunked, no Content-Length", std::nullopt, chunked, std::nullopt},
        {"ended by closing, no Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nclose-delimited body",
         "close-delimited body", std::nullopt},
        {"Content-Length not a number",
         "HTTP/1.1 200 OK\r\nContent-Length: abc\r\nConnection: close\r\n\r\nhello body",
         "hello body", "abc"},
        {"Content-Length negative",
         "HTTP/1.1 200 OK\r\nContent-Length: -5\r\nConnection: close\r\n\r\nminus body",
         "minus body", "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RawSocketServer> raw;
        std::string url = http_.baseUrl() + "chunked";
        if (c.rawAnswer) {
            raw.emplace(*c.rawAnswer);
            url = raw->url("/file.bin");
        }
        const auto target = dir_ / "file.bin";
        auto handler = std::make_unique<DownloadHandlerFile>(target);
        auto* file = handler.get();
        auto request = WebRequest::Get(url);
        request->downloadHandler = std::move(handler);
        request->SendWebRequest();
        ASSERT_TRUE(runUntilDone(*request));

        EXPECT_EQ(request->result(), WebRequest::Result::Success) << request->error();
        EXPECT_TRUE(request->error().empty());
        const auto bytes = readFile(target);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.body);
        EXPECT_EQ(file->GetProgress(), 0.0f) << "no length: no percentage";
        EXPECT_EQ(request->GetResponseHeader("Content-Length"), c.contentLengthHeader);
        EXPECT_EQ(request->responseCode(), 200);
    }
}

TEST_F(HostileServerTest, AProbeSeesAContentLengthThatIsNotANumberAsItStands) {
    RawSocketServer raw("HTTP/1.1 200 OK\r\nContent-Length: 12kB\r\nConnection: close\r\n\r\n");
    auto probe = WebRequest::Head(raw.url("/icon.png"));
    probe->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*probe));
    EXPECT_EQ(probe->result(), WebRequest::Result::Success) << probe->error();
    EXPECT_EQ(probe->GetResponseHeader("Content-Length"), "12kB");
}

TEST_F(HostileServerTest, AnAnswerWithoutHeadersGivesNone) {
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"closed without a word", ""},
        {"a body without status line or headers", "just some bytes\n"},
    };
    for (const Case& c : cases) {
        for (const bool head : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (head ? ", HEAD" : ", GET"));
            RawSocketServer raw(c.answer);
            auto request = head ? WebRequest::Head(raw.url("/x")) : WebRequest::Get(raw.url("/x"));
            request->SendWebRequest();
            ASSERT_TRUE(runUntilDone(*request));
            EXPECT_NE(request->result(), WebRequest::Result::Success);
            EXPECT_TRUE(request->GetResponseHeaders().empty());
            EXPECT_TRUE(contains(request->error(), raw.url("/x"))) << request->error();
        }
    }
}

}  // namespace
}  // namespace eng::net
