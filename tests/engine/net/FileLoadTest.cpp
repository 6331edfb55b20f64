#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "ScratchDir.h"
#include "TestServer.h"
#include "engine/net/DownloadHandlerBuffer.h"
#include "engine/net/DownloadHandlerFile.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"

namespace eng::net {
namespace {

using test::runUntilDone;
using test::ScratchDir;

class FileLoadTest : public ::testing::Test {
  protected:
    // Checked after the test's own requests are destroyed, so an entry left behind by an abort or
    // an exception is caught here.
    void TearDown() override {
        EXPECT_EQ(Network::activeCount(), 0u);
        Network::shutdown();  // closes kept-alive connections before the server stops
    }
    ScratchDir dir_;
};

// Escapes byte by byte, so a UTF-8 letter becomes several escapes: a blank gives "%20" and the
// first byte of "ग" gives "%E0". Slashes stay as they are to keep the path's structure.
std::string percentEncoded(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: with a signed char, bytes above 127 would be negative, which
    // isalnum() does not allow and which would index hex out of range below.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

TEST_F(FileLoadTest, LocalFileLoadsWhateverItsUrlSpelling) {
    // Folder names with blanks and non-ASCII letters are common on user machines.
    std::filesystem::create_directories(dir_ / "My Videos" / "गाना");
    const auto file = dir_ / "My Videos" / "गाना" / "song 1.mp3";
    test::writeFile(file, "ID3 fake song");

    // The path starts with a slash, so the plain form has three of them in a row. The other
    // spellings cover escapes, an explicit local host and an upper-case scheme.
    for (const std::string& url :
         {"file://" + file.string(), "file://" + percentEncoded(file.string()),
          "file://localhost" + file.string(), "FILE://" + file.string()}) {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        request->SendWebRequest();
        ASSERT_TRUE(runUntilDone(*request));
        EXPECT_EQ(request->result(), WebRequest::Result::Success) << request->error();
        EXPECT_EQ(request->text(), "ID3 fake song");
        // No HTTP exchange takes place, so there is neither a status nor any header. Callers must
        // judge a file load by result() and not by a 200.
        EXPECT_EQ(request->responseCode(), 0);
        EXPECT_TRUE(request->GetResponseHeaders().empty());
    }
}

TEST_F(FileLoadTest, UnreadableFileUrlsAreConnectionErrorsNamingThePath) {
    const auto missing = dir_ / "missing.png";
    struct Case {
        std::string url;
        // Text that the error message has to contain, so that a log line tells what went wrong.
        std::string mention;
    };
    // The last two fail on the URL itself: one names another machine, the other has "%zz", which
    // is not a pair of hex digits.
    const Case cases[] = {
        {"file://" + missing.string(), missing.string()},
        {"file://" + dir_.path().string(), dir_.path().string()},  // a folder
        {"file://fileserver/share/x.png", "host"},
        {"file://" + dir_.path().string() + "/bad%zzescape", "escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url);
        request->SendWebRequest();
        ASSERT_TRUE(runUntilDone(*request));
        EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
        EXPECT_NE(request->error().find(c.mention), std::string::npos) << request->error();
    }
}

TEST_F(FileLoadTest, LargeFileCopiesInBoundedChunks) {
    const auto source = dir_ / "big.bin";
    // Three full chunks and 17 bytes, so at least four deliveries are needed and the end does not
    // fall on a chunk boundary.
    std::string content(3 * WebRequest::kMaxChunkBytes + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(test::patternByte(i));
    test::writeFile(source, content);

    struct ChunkCheck : DownloadHandlerFile {
        using DownloadHandlerFile::DownloadHandlerFile;
        bool ReceiveData(const uint8_t* data, size_t length) override {
            largest = std::max(largest, length);
            return DownloadHandlerFile::ReceiveData(data, length);
        }
        void ReceiveContentLength(uint64_t length) override {
            announced = length;
            DownloadHandlerFile::ReceiveContentLength(length);
        }
        size_t largest = 0;
        uint64_t announced = 0;
    };
    auto handler = std::make_unique<ChunkCheck>(dir_ / "copy.bin");
    auto* check = handler.get();
    auto request = WebRequest::Get("file://" + source.string());
    request->downloadHandler = std::move(handler);
    request->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*request));

    ASSERT_EQ(request->result(), WebRequest::Result::Success) << request->error();
    // The handler must learn the size up front, as it does from Content-Length over HTTP, or its
    // progress would have nothing to be measured against.
    EXPECT_EQ(check->announced, content.size());
    EXPECT_LE(check->largest, WebRequest::kMaxChunkBytes);
    const auto copy = test::readFile(dir_ / "copy.bin");
    EXPECT_EQ(std::string(copy.begin(), copy.end()), content);
}

// Stands in for the texture and audio-clip handlers: decodes off the main thread.
class BackgroundDecoder : public DownloadHandlerBuffer {
  public:
    bool needsBackgroundFinish() const override { return true; }
    // Runs on the worker. The plain fields written here are read by the tests only after the
    // request is done, so just the two flags used while it runs are atomic.
    bool FinishInBackground() override {
        finishThread = std::this_thread::get_id();
        // Set before the wait below: a test that holds the worker needs to see that it has started
        // while it is still held.
        started = true;
        while (holdFinish.load())
            std::this_thread::yield();
        decoded = text() + " (decoded)";
        return decodeSucceeds;
    }
    // Records whether the decoded text was already there, which proves the order of the two steps
    // and not only their threads.
    bool CompleteContent() override {
        completeThread = std::this_thread::get_id();
        completedAfterDecode = !decoded.empty();
        return true;
    }
    // Only notes the call, so a test can tell exactly when the handler was given up.
    void AbortContent() override { aborted = true; }

    std::thread::id finishThread;
    // Keeps its default value, which stands for no thread, unless CompleteContent() runs. Tests
    // compare with std::thread::id() to prove it never did.
    std::thread::id completeThread;
    std::string decoded;
    bool completedAfterDecode = false;
    bool decodeSucceeds = true;
    bool aborted = false;
    std::atomic<bool> started{false};
    // Whoever sets this must clear it again, because the worker spins until then.
    std::atomic<bool> holdFinish{false};
};

// Polls until the decoder's worker has begun; lets it go if it never does, so a failing
// test cannot leave a worker blocked.
void waitUntilStarted(BackgroundDecoder& decoder) {
    // Polling is part of the wait: the load moves on to its background step through poll(), so
    // sleeping alone might never get there.
    for (int frame = 0; frame < 20000 && !decoder.started; ++frame) {
        Network::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!decoder.started)
        decoder.holdFinish = false;
}

TEST_F(FileLoadTest, BackgroundFinishRunsOffTheMainThreadThenCompletesOnIt) {
    test::writeFile(dir_ / "photo.jpg", "jpeg bytes");
    auto handler = std::make_unique<BackgroundDecoder>();
    auto* decoder = handler.get();
    auto request = WebRequest::Get("file://" + (dir_ / "photo.jpg").string());
    request->downloadHandler = std::move(handler);
    request->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*request));

    EXPECT_EQ(request->result(), WebRequest::Result::Success) << request->error();
    // The finish step must not block the polling thread, while completion must return to it, since
    // that is where app code expects its callbacks.
    EXPECT_NE(decoder->finishThread, std::this_thread::get_id());
    EXPECT_EQ(decoder->completeThread, std::this_thread::get_id());
    EXPECT_TRUE(decoder->completedAfterDecode);
    EXPECT_EQ(decoder->decoded, "jpeg bytes (decoded)");
}

TEST_F(FileLoadTest, FailedBackgroundFinishIsDataProcessingError) {
    test::writeFile(dir_ / "broken.jpg", "not a picture");
    auto handler = std::make_unique<BackgroundDecoder>();
    handler->decodeSucceeds = false;
    auto* decoder = handler.get();
    auto request = WebRequest::Get("file://" + (dir_ / "broken.jpg").string());
    request->downloadHandler = std::move(handler);
    request->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*request));

    EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
    // A failed decode skips CompleteContent() and goes to AbortContent() instead.
    EXPECT_EQ(decoder->completeThread, std::thread::id());
    EXPECT_TRUE(decoder->aborted);
}

// A handler that throws where decoders do: a failed allocation for a huge picture, or a bug.
class ThrowingHandler : public DownloadHandlerBuffer {
  public:
    // The step at which raise is called. The other steps behave normally, so the exception is
    // known to come from the chosen one.
    enum class Where { ReceiveData, FinishInBackground, CompleteContent };
    ThrowingHandler(Where where, std::function<void()> raise)
        : where_(where), raise_(std::move(raise)) {}

    bool ReceiveData(const uint8_t* data, size_t length) override {
        if (where_ == Where::ReceiveData)
            raise_();
        return DownloadHandlerBuffer::ReceiveData(data, length);
    }
    // True in every case, so the CompleteContent case also passes through the worker before it
    // throws.
    bool needsBackgroundFinish() const override { return true; }
    bool FinishInBackground() override {
        if (where_ == Where::FinishInBackground)
            raise_();
        return true;
    }
    bool CompleteContent() override {
        if (where_ == Where::CompleteContent)
            raise_();
        return true;
    }
    void AbortContent() override { aborted = true; }
    bool aborted = false;

  private:
    Where where_;
    std::function<void()> raise_;
};

// An exception may start on the worker or on the polling thread. In both cases it has to end up as
// this request's DataProcessingError, with the path and the reason in its text, and must not
// escape from poll().
TEST_F(FileLoadTest, AHandlerThatThrowsFailsItsRequestNotTheApp) {
    using Where = ThrowingHandler::Where;
    struct Case {
        const char* name;
        Where where;
        std::function<void()> raise;
        const char* reason;
    };
    // Throwing an int covers what a handler for std::exception would miss. It carries no message,
    // so a fixed text is expected.
    const Case cases[] = {
        {"decode out of memory", Where::FinishInBackground, [] { throw std::bad_alloc(); },
         "out of memory"},
        {"decoder error", Where::FinishInBackground,
         [] { throw std::runtime_error("decoder gave up"); }, "decoder gave up"},
        {"anything at all", Where::FinishInBackground, [] { throw 42; }, "unknown exception"},
        {"receiving", Where::ReceiveData, [] { throw std::length_error("body too long"); },
         "body too long"},
        {"completing", Where::CompleteContent, [] { throw std::runtime_error("no room"); },
         "no room"},
    };
    const auto file = dir_ / "huge.jpg";
    test::writeFile(file, "a small file whose header claims 16000 x 16000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get("file://" + file.string());
        auto handler = std::make_unique<ThrowingHandler>(c.where, c.raise);
        auto* thrower = handler.get();
        request->downloadHandler = std::move(handler);
        request->SendWebRequest();
        ASSERT_TRUE(runUntilDone(*request));

        EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
        EXPECT_NE(request->error().find(file.string()), std::string::npos) << request->error();
        EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
        // The handler gets its AbortContent() call even though it was the one that threw, so it
        // can still drop what it had built up.
        EXPECT_TRUE(thrower->aborted);
        EXPECT_EQ(Network::activeCount(), 0u);
    }
    // The network goes on serving other requests.
    auto next = WebRequest::Get("file://" + file.string());
    next->SendWebRequest();
    ASSERT_TRUE(runUntilDone(*next));
    EXPECT_EQ(next->result(), WebRequest::Result::Success) << next->error();
}

TEST_F(FileLoadTest, AbortDuringBackgroundFinishDiscardsOnceTheWorkerIsDone) {
    test::writeFile(dir_ / "song.mp3", "mp3 bytes");
    auto handler = std::make_unique<BackgroundDecoder>();
    handler->holdFinish = true;
    auto* decoder = handler.get();
    auto request = WebRequest::Get("file://" + (dir_ / "song.mp3").string());
    request->downloadHandler = std::move(handler);
    request->SendWebRequest();
    waitUntilStarted(*decoder);
    ASSERT_TRUE(decoder->started);
    // The body is fully read by now, yet the request does not count as done until the background
    // step has returned.
    EXPECT_FALSE(request->isDone());

    // The caller sees the request end at once, but the handler's clean-up is put off:
    // AbortContent() must not run while the worker is using the same handler.
    request->Abort();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
    EXPECT_FALSE(decoder->aborted);  // the worker still holds the handler

    decoder->holdFinish = false;
    // The transfer stays in activeCount() until the worker has returned and poll() has dealt with
    // it, so a count of zero marks the end of the deferred clean-up.
    for (int frame = 0; frame < 20000 && Network::activeCount() > 0; ++frame) {
        Network::waitForActivity(10);
        Network::poll();
    }
    EXPECT_TRUE(decoder->aborted);
    EXPECT_EQ(decoder->completeThread, std::thread::id());
}

TEST_F(FileLoadTest, RequestDestroyedDuringBackgroundFinishWaitsForTheWorker) {
    test::writeFile(dir_ / "clip.mp3", "mp3 bytes");
    auto handler = std::make_unique<BackgroundDecoder>();
    handler->holdFinish = true;
    auto* decoder = handler.get();
    auto request = WebRequest::Get("file://" + (dir_ / "clip.mp3").string());
    request->downloadHandler = std::move(handler);
    request->SendWebRequest();
    waitUntilStarted(*decoder);
    ASSERT_TRUE(decoder->started);

    // A second thread has to do this, because the reset below blocks the test's thread until the
    // worker returns. The decoder pointer is still good at the store: the worker cannot finish,
    // and so the handler cannot be freed, before it.
    std::thread releaser([decoder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        decoder->holdFinish = false;
    });
    // This is the only reference, so the destructor runs here and waits out the held worker.
    request.reset();  // must not free the handler under the worker's feet (ASan checks)
    releaser.join();
    EXPECT_EQ(Network::activeCount(), 0u);
}

}  // namespace
}  // namespace eng::net
