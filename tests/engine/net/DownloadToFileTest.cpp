/*
 * Runs downloads against an in-process HTTP server and checks what DownloadHandlerFile leaves on
 * disk when they succeed, fail, stall, time out or are cancelled. A body is collected in a ".part"
 * file beside the target and takes the target's place only when complete, so most tests look at
 * both paths. Test code drives the client through Network::poll() on its own thread, while the
 * server's content providers run on other threads and meet the tests through two atomics, release_
 * and hits_. Tests that need a transfer frozen half-way use the "/stall" route, which holds at one
 * megabyte until release_ becomes true.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ScratchDir.h"
#include "TestServer.h"
#include "engine/net/DownloadHandlerBuffer.h"
#include "engine/net/DownloadHandlerFile.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"

namespace eng::net {
namespace {

using test::readFile;
using test::runUntilDone;
using test::ScratchDir;
using test::TestServer;

// 4194304 + 123 = 4194427 bytes, so the last chunk is a partial one whatever power of two the
// chunk size is.
constexpr uint64_t kBodyBytes = (4u << 20) + 123;  // not a multiple of any chunk size
// Must stay below kBodyBytes, or the stalled and shortened responses would turn into complete
// ones.
constexpr uint64_t kStallAfterBytes = 1u << 20;

// Serves `total` pattern bytes in pieces of `piece`; stops early after `stopAfter` bytes
// (closing the connection) or waits there until `release` is set.
bool servePattern(httplib::DataSink& sink, size_t offset, uint64_t total, uint64_t stopAfter,
                  const std::atomic<bool>* release) {
    constexpr size_t kPiece = 200 * 1024;  // bigger than a handler chunk on purpose
    // The provider is called again with the offset reached so far, so this test is met once the
    // earlier pieces have gone out.
    if (offset >= stopAfter) {
        if (release == nullptr)
            return false;  // cut the connection short
        // This blocks a server thread, not the test's thread. It ends only when release is set,
        // which is why the fixture sets it on destruction.
        while (!release->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // While the stall holds, the piece is trimmed to end exactly at stopAfter: after five pieces
    // of 204800 the offset is 1024000, so the sixth carries only 1048576 - 1024000 = 24576 bytes.
    // Once released, the limit moves to the full total.
    const uint64_t limit = release == nullptr || release->load() ? total : stopAfter;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, limit - offset));
    std::vector<char> piece(count);
    // The pattern depends on the absolute offset, so a lost, repeated or shifted piece shows up as
    // a mismatch when the file is compared byte by byte.
    for (size_t i = 0; i < count; ++i)
        piece[i] = static_cast<char>(test::patternByte(offset + i));
    return sink.write(piece.data(), piece.size());
}

// Notes what the transport delivers before passing it to the real file handler, so a test can
// check both the calls and the resulting file. It can also be told to refuse data part-way.
class RecordingFileHandler : public DownloadHandlerFile {
  public:
    using DownloadHandlerFile::DownloadHandlerFile;

    void ReceiveContentLength(uint64_t length) override {
        announcedLengths.push_back(length);
        DownloadHandlerFile::ReceiveContentLength(length);
    }
    bool ReceiveData(const uint8_t* data, size_t length) override {
        // Counted before the refusal check, so a refused chunk is included in largestChunk and
        // chunks but not in receivedSoFar.
        largestChunk = std::max(largestChunk, length);
        ++chunks;
        // The whole chunk is refused when it would cross the limit, so receivedSoFar never exceeds
        // it. With a limit of 300000 and 290000 taken, a chunk of 16000 returns false and the
        // total stays at 290000.
        if (refuseAfterBytes && receivedSoFar + length > *refuseAfterBytes)
            return false;
        receivedSoFar += length;
        return DownloadHandlerFile::ReceiveData(data, length);
    }

    // A vector rather than one value, so that a length announced twice is noticed.
    std::vector<uint64_t> announcedLengths;
    size_t largestChunk = 0;
    size_t chunks = 0;
    uint64_t receivedSoFar = 0;
    // Empty means no limit. It has to be set before the request is sent.
    std::optional<uint64_t> refuseAfterBytes;
};

class DownloadToFileTest : public ::testing::Test {
  protected:
    // This body runs before the members are destroyed, so a provider still waiting in servePattern
    // can leave its loop before server_ goes down.
    ~DownloadToFileTest() override { release_ = true; }  // let stalled responses end
    // Runs after the test body's locals are gone, so a request that is still counted here was
    // leaked by the network layer and not merely held by the test.
    void TearDown() override {
        EXPECT_EQ(Network::activeCount(), 0u);
        Network::shutdown();  // closes kept-alive connections before the server stops
    }

    // Sends the request at once and hands it back. The request owns the handler, so a raw pointer
    // a test took before the move stays usable only as long as the request lives.
    std::shared_ptr<WebRequest> download(const std::string& path,
                                         std::unique_ptr<DownloadHandler> handler) {
        auto request = WebRequest::Get(server_.url(path));
        request->SetRequestHeader("Cache-Control", "max-age=0, no-cache, no-store");
        request->SetRequestHeader("Pragma", "no-cache");
        // Attached before SendWebRequest(), which can already end the request by itself, as with
        // an unwritable target or a cancelled handler.
        request->downloadHandler = std::move(handler);
        request->SendWebRequest();
        return request;
    }

    // Polls until the stalled download has its first megabyte.
    void runUntilStalled(const WebRequest& request) {
        // The number of rounds is bounded so that a broken transfer fails the test instead of
        // hanging it.
        for (int frame = 0; frame < 20000 && request.downloadedBytes() < kStallAfterBytes;
             ++frame) {
            Network::poll();
            Network::waitForActivity(10);
        }
        // Equality is exact because the server sends nothing beyond this point until release_ is
        // set. A failed ASSERT returns only from this helper, so the calling test still goes on.
        ASSERT_EQ(request.downloadedBytes(), kStallAfterBytes);
    }

    // Written by the test and read by server threads. It is declared before server_, hence
    // destroyed after it, as the route lambdas use it through the captured this.
    std::atomic<bool> release_{false};
    // Counts requests to "/body" only. Tests use it to prove that no request reached the server.
    std::atomic<int> hits_{0};
    ScratchDir dir_;
    // Keep this the last member: members are destroyed in reverse order, so the server goes before
    // the flags and counters its routes refer to.
    TestServer server_{[this](httplib::Server& s) {
        // stopAfter equals the total here, so the body is served without a stop.
        s.Get("/body", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content_provider(kBodyBytes, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         return servePattern(sink, offset, kBodyBytes, kBodyBytes,
                                                             nullptr);
                                     });
        });
        // Announces the full length and then pauses at kStallAfterBytes, so the client knows how
        // much is still to come.
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBodyBytes, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         return servePattern(sink, offset, kBodyBytes,
                                                             kStallAfterBytes, &release_);
                                     });
        });
        // Announces the full length but ends early: the null release makes the provider return
        // false once the offset has passed kStallAfterBytes.
        s.Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBodyBytes, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         return servePattern(sink, offset, kBodyBytes,
                                                             kStallAfterBytes, nullptr);
                                     });
        });
    }};
};

// The recorder sits between transport and file, so chunk sizes and the announced length are
// checked on the same transfer whose file is compared afterwards.
TEST_F(DownloadToFileTest, BodyStreamsToTheFileInBoundedChunks) {
    const auto target = dir_ / "body.bin";
    auto handler = std::make_unique<RecordingFileHandler>(target);
    auto* recorder = handler.get();
    auto request = download("/body", std::move(handler));
    ASSERT_TRUE(runUntilDone(*request));

    ASSERT_EQ(request->result(), WebRequest::Result::Success) << request->error();
    EXPECT_EQ(recorder->announcedLengths, std::vector<uint64_t>{kBodyBytes});
    EXPECT_LE(recorder->largestChunk, WebRequest::kMaxChunkBytes);
    // Follows from the upper bound: if no chunk is larger than the maximum, the body needs at
    // least this many calls. A single call with the whole body would fail here.
    EXPECT_GE(recorder->chunks, kBodyBytes / WebRequest::kMaxChunkBytes);
    EXPECT_EQ(request->downloadedBytes(), kBodyBytes);
    EXPECT_FLOAT_EQ(recorder->GetProgress(), 1.0f);
    EXPECT_TRUE(request->data().empty());  // nothing kept in memory

    const auto bytes = readFile(target);
    ASSERT_EQ(bytes.size(), kBodyBytes);
    // ASSERT rather than EXPECT, so a shifted body reports its first wrong byte and not millions
    // of them.
    for (uint64_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], test::patternByte(i)) << "at byte " << i;
    }
}

// Stops the transfer at a known point to look at both files, then lets it finish and checks the
// swap.
TEST_F(DownloadToFileTest, ABodyArrivesBesideTheOlderCopyAndReplacesItWhenComplete) {
    const auto target = dir_ / "stall.bin";
    test::writeFile(target, "an older copy");
    auto handler = std::make_unique<DownloadHandlerFile>(target);
    auto* file = handler.get();
    auto request = download("/stall", std::move(handler));
    runUntilStalled(*request);

    // 1048576 / 4194427 is just under 0.25. Request and handler work out their progress
    // separately, so both are compared with it.
    const float expected = static_cast<float>(kStallAfterBytes) / static_cast<float>(kBodyBytes);
    EXPECT_NEAR(request->downloadProgress(), expected, 1e-4);
    EXPECT_NEAR(file->GetProgress(), expected, 1e-4);
    EXPECT_FALSE(request->isDone());
    // Mid-way, readers of the destination still see the older copy, whole.
    EXPECT_EQ(file->partPath(), dir_ / "stall.bin.part");
    // The file may lag behind the received count because of buffered writes, by no more than one
    // chunk.
    EXPECT_GE(std::filesystem::file_size(file->partPath()),
              kStallAfterBytes - WebRequest::kMaxChunkBytes);
    EXPECT_EQ(readFile(target).size(), std::string("an older copy").size());

    release_ = true;
    ASSERT_TRUE(runUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequest::Result::Success) << request->error();
    EXPECT_EQ(std::filesystem::file_size(target), kBodyBytes);
    // The part file must be gone as well: success means the body ended up under the target's name
    // and not in a second copy.
    EXPECT_FALSE(std::filesystem::exists(file->partPath()));
}

// Both ways of stopping must end alike, so one body runs them in turn, and only the word expected
// in the error text differs.
TEST_F(DownloadToFileTest, AbortOrCancelMidTransferDeletesThePartialFileAndKeepsTheOlderCopy) {
    const std::string older = "an older copy";
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "handler's Cancel()" : "request's Abort()");
        const auto target = dir_ / "aborted.bin";
        test::writeFile(target, older);
        auto handler = std::make_unique<DownloadHandlerFile>(target);
        auto* file = handler.get();
        auto request = download("/stall", std::move(handler));
        runUntilStalled(*request);
        // Streamed, not held back: at most the stdio buffer's tail is not on disk yet.
        EXPECT_GE(std::filesystem::file_size(file->partPath()),
                  kStallAfterBytes - WebRequest::kMaxChunkBytes);

        if (cancel) {
            // The handler's own Cancel() has to reach the request that owns it: the checks below
            // run without a poll in between.
            file->Cancel();
        } else {
            request->Abort();
        }
        // Ended at once, as cancelled: never a Success of a download nobody wants.
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
        EXPECT_TRUE(request->aborted());
        EXPECT_NE(request->error().find(cancel ? "cancelled" : "aborted"), std::string::npos)
            << request->error();
        EXPECT_FALSE(std::filesystem::exists(file->partPath()));
        const auto kept = readFile(target);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), older);

        // The count is taken after the stop and compared again after some polls with the server
        // released, so late data that was still accepted would show.
        const uint64_t stoppedAt = request->downloadedBytes();
        release_ = true;  // the server would go on: nothing more arrives
        for (int frame = 0; frame < 20; ++frame) {
            Network::poll();
        }
        EXPECT_EQ(request->downloadedBytes(), stoppedAt);
        EXPECT_EQ(Network::activeCount(), 0u);
        // Arms the stall again for the second pass. Left true, "/stall" would run past
        // kStallAfterBytes and the exact count in runUntilStalled() would fail.
        release_ = false;
    }
}

// The handler is cancelled while it has no request yet, so the state must be kept in the handler
// and noticed on sending. No poll is made: the request is done when SendWebRequest() returns, and
// neither file is created.
TEST_F(DownloadToFileTest, AHandlerCancelledBeforeItsRequestIsSentEndsItAsCancelled) {
    const auto target = dir_ / "never.bin";
    auto handler = std::make_unique<DownloadHandlerFile>(target);
    handler->Cancel();
    auto request = download("/body", std::move(handler));
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
    EXPECT_TRUE(request->aborted());
    EXPECT_EQ(hits_.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "never.bin.part"));
}

TEST_F(DownloadToFileTest, CancelAfterCompletionLeavesTheFinishedFile) {
    const auto target = dir_ / "done.bin";
    auto handler = std::make_unique<DownloadHandlerFile>(target);
    auto* file = handler.get();
    auto request = download("/body", std::move(handler));
    ASSERT_TRUE(runUntilDone(*request));
    ASSERT_EQ(request->result(), WebRequest::Result::Success) << request->error();
    // Cancelling is without effect once the body is in place: it must neither change the result
    // nor delete the target.
    file->Cancel();
    EXPECT_EQ(request->result(), WebRequest::Result::Success);
    EXPECT_EQ(std::filesystem::file_size(target), kBodyBytes);
}

TEST_F(DownloadToFileTest, RequestDestroyedInFlightDeletesThePartialFile) {
    const auto target = dir_ / "dropped.bin";
    test::writeFile(target, "an older copy");
    // No raw handler pointer is kept, as the handler dies with the request. The part file is
    // therefore found by its name.
    auto request = download("/stall", std::make_unique<DownloadHandlerFile>(target));
    runUntilStalled(*request);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "dropped.bin.part"));
    // Drops the only reference, so the request is destroyed here with its transfer still open.
    // Clean-up has to happen inside the destructor, since no poll follows before the checks.
    request.reset();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "dropped.bin.part"));
    EXPECT_EQ(readFile(target).size(), std::string("an older copy").size());
    EXPECT_EQ(Network::activeCount(), 0u);

    // The backend carries on normally afterwards.
    auto next = download("/body", std::make_unique<DownloadHandlerFile>(dir_ / "next.bin"));
    ASSERT_TRUE(runUntilDone(*next));
    EXPECT_EQ(next->result(), WebRequest::Result::Success) << next->error();
}

// Three kinds of failure, each with its own result, must leave the same files behind: the older
// copy whole and no part file.
TEST_F(DownloadToFileTest, FailedDownloadsKeepTheOlderCopyAndLeaveNoPartialFile) {
    struct Case {
        const char* name;
        const char* path;
        WebRequest::Result result;
        std::optional<uint64_t> refuseAfterBytes;
    };
    // The refusal limit of 300000 lies well inside the body, so it strikes mid-transfer.
    // "/missing" has no route, which makes the server answer 404.
    const Case cases[] = {
        {"server closes before Content-Length", "/short", WebRequest::Result::ConnectionError, {}},
        {"HTTP 404 replaces an old copy", "/missing", WebRequest::Result::ProtocolError, {}},
        {"handler refuses data", "/body", WebRequest::Result::DataProcessingError, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = dir_ / "failed.bin";
        const std::string older = "cached copy from the last start";
        // Written anew in each pass, so damage done by one case cannot be mistaken for that of the
        // next.
        test::writeFile(target, older);
        auto handler = std::make_unique<RecordingFileHandler>(target);
        handler->refuseAfterBytes = c.refuseAfterBytes;
        auto* recorder = handler.get();
        auto request = download(c.path, std::move(handler));
        ASSERT_TRUE(runUntilDone(*request));

        EXPECT_EQ(request->result(), c.result) << request->error();
        EXPECT_FALSE(request->error().empty());
        // A failure is not a cancellation: aborted() is what tells a ConnectionError of the
        // server's making from one the app asked for.
        EXPECT_FALSE(request->aborted());
        const auto kept = readFile(target);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), older);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "failed.bin.part"));
        if (c.refuseAfterBytes) {
            // The transfer stopped at the refusal instead of running to the end.
            EXPECT_LE(recorder->receivedSoFar, *c.refuseAfterBytes);
            EXPECT_LT(request->downloadedBytes(), kBodyBytes);
        }
    }
}

// The folder does not exist, so the part file cannot be opened. The request is done without a
// poll, its error names the target, and the server sees no hit.
TEST_F(DownloadToFileTest, UnwritableDestinationFailsBeforeAnyTraffic) {
    const auto target = dir_ / "no-such-folder" / "file.bin";
    auto request = download("/body", std::make_unique<DownloadHandlerFile>(target));

    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
    EXPECT_NE(request->error().find(target.string()), std::string::npos);
    EXPECT_EQ(hits_.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(DownloadToFileTest, TimeoutEndsAStalledTransfer) {
    const auto target = dir_ / "timeout.bin";
    // Built by hand because download() sends at once, and the timeout has to be set before that.
    auto request = WebRequest::Get(server_.url("/stall"));
    request->downloadHandler = std::make_unique<DownloadHandlerFile>(target);
    // release_ stays false in this test, so the timeout is the only thing that can end the
    // transfer.
    request->setTimeout(std::chrono::milliseconds(300));
    request->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*request));

    EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
    EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "timeout.bin.part"));
}

// Calls the handler directly in the order a transfer would: begin, length, data, complete. Five
// bytes against an announced ten make CompleteContent() return false, and it removes the part file
// itself.
TEST_F(DownloadToFileTest, ABodyShorterThanAnnouncedIsNotMovedIntoPlace) {
    // What the handler checks itself, whatever the transport made of the length.
    const auto target = dir_ / "short.bin";
    test::writeFile(target, "older");
    DownloadHandlerFile file(target);
    ASSERT_TRUE(file.BeginContent());
    file.ReceiveContentLength(10);
    const uint8_t half[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(file.ReceiveData(half, sizeof half));
    EXPECT_FALSE(file.CompleteContent());
    EXPECT_NE(file.error().find("5 of 10 bytes"), std::string::npos) << file.error();
    EXPECT_EQ(readFile(target).size(), 5u);  // "older", untouched
    EXPECT_FALSE(std::filesystem::exists(file.partPath()));
}

// Only regular files directly in the folder, named with something before a final ".part", count as
// stale. That gives 2 here: "report.partial" has another ending, ".part" has no stem,
// "folder.part" is a directory, and the nested file is not visited.
TEST_F(DownloadToFileTest, StalePartFilesOfAKilledRunAreRemovedAndNothingElse) {
    const auto folder = dir_ / "cache";
    std::filesystem::create_directories(folder / "nested");
    std::filesystem::create_directories(folder / "folder.part");
    for (const char* name : {"thumb.jpg.part", "homecontents.json.part", "thumb.jpg",
                             "report.partial", ".part", "nested/inner.jpg.part"}) {
        test::writeFile(folder / name, "bytes");
    }
    std::string error;
    EXPECT_EQ(DownloadHandlerFile::removeStalePartFiles(folder, &error), 2u);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "thumb.jpg.part"));
    EXPECT_FALSE(std::filesystem::exists(folder / "homecontents.json.part"));
    for (const char* kept :
         {"thumb.jpg", "report.partial", ".part", "nested/inner.jpg.part", "folder.part"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    }
    // A missing folder means there is nothing to remove, not an error: the count is 0 and the
    // error text stays empty.
    EXPECT_EQ(DownloadHandlerFile::removeStalePartFiles(dir_ / "no-such-folder", &error), 0u);
    EXPECT_TRUE(error.empty()) << error;
}

// Runs `meddle` from inside its first ReceiveData() call, as app code in a handler might.
class MeddlingHandler : public DownloadHandlerBuffer {
  public:
    bool ReceiveData(const uint8_t* data, size_t length) override {
        ++calls;
        // The exchange empties the member before the call, so meddle runs once even if data
        // arrives again, and the function object stays alive in a temporary while it runs.
        if (meddle)
            std::exchange(meddle, nullptr)();
        return DownloadHandlerBuffer::ReceiveData(data, length);
    }
    std::function<void()> meddle;
    int calls = 0;
};

TEST_F(DownloadToFileTest, RequestsMayBeAbortedOrDroppedFromInsideHandlerCallbacks) {
    const auto local = dir_ / "local.bin";
    // Three full chunks, so more deliveries would follow the first one if the abort were ignored.
    test::writeFile(local, std::string(3 * WebRequest::kMaxChunkBytes, 'L'));
    for (const std::string& url : {server_.url("/body"), "file://" + local.string()}) {
        SCOPED_TRACE(url);
        const auto otherFile = dir_ / "other.bin";
        auto other = download("/stall", std::make_unique<DownloadHandlerFile>(otherFile));
        auto request = WebRequest::Get(url);
        auto handler = std::make_unique<MeddlingHandler>();
        auto* meddler = handler.get();
        // A raw pointer, because the request owns the handler and the handler owns the lambda:
        // capturing the shared_ptr would form a cycle and keep the request alive for good.
        WebRequest* self = request.get();
        meddler->meddle = [&other, self] {
            other.reset();  // another request in flight goes away mid-poll
            self->Abort();  // and this one stops itself
        };
        request->downloadHandler = std::move(handler);
        request->SendWebRequest();
        // Both changes happen while the network is in the middle of delivering data, so it must
        // cope with its set of transfers shrinking and with the current one ending during the
        // callback.
        ASSERT_TRUE(runUntilDone(*request));

        EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
        EXPECT_NE(request->error().find("aborted"), std::string::npos) << request->error();
        EXPECT_EQ(meddler->calls, 1);  // nothing is delivered after the abort
        EXPECT_FALSE(std::filesystem::exists(otherFile));
        Network::poll();
        EXPECT_EQ(Network::activeCount(), 0u);
    }
}

// With release_ still false neither transfer can complete by itself, so their being done comes
// from shutdown().
TEST_F(DownloadToFileTest, ShutdownAbortsEverythingInFlight) {
    const auto first = dir_ / "first.bin";
    const auto second = dir_ / "second.bin";
    auto a = download("/stall", std::make_unique<DownloadHandlerFile>(first));
    auto b = download("/stall", std::make_unique<DownloadHandlerFile>(second));
    Network::poll();

    Network::shutdown();
    for (const auto& request : {a, b}) {
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(Network::activeCount(), 0u);

    // Shutdown is not final: a request sent afterwards must bring the network up again.
    auto after = download("/body", std::make_unique<DownloadHandlerFile>(dir_ / "after.bin"));
    ASSERT_TRUE(runUntilDone(*after));
    EXPECT_EQ(after->result(), WebRequest::Result::Success) << after->error();
}

}  // namespace
}  // namespace eng::net
