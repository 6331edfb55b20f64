#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace eng::net {

class WebRequest;

// Receives the body of one WebRequest. The request calls, in order and always on the main
// thread (inside Network::poll()):
//   BeginContent()            once, when the request is sent (false: fail before any traffic)
//   ReceiveContentLength(n)   at most once, when the final response announces a length
//   ReceiveData(chunk)        for each chunk of at most WebRequest::kMaxChunkBytes bytes
//   CompleteContent()         once, after the whole body arrived and the transfer succeeded
// or, instead of CompleteContent(), AbortContent() when the transfer failed, was aborted or
// the request was destroyed in flight. A handler serves one request.
//
// Handlers that must do heavy work on the finished body (decoding an image or a song) return
// true from needsBackgroundFinish(): FinishInBackground() then runs on a worker thread after
// the last ReceiveData() and before CompleteContent(), which still runs on the main thread.
// While it runs the request is not done and nothing else touches the handler. Exceptions
// thrown there (or by ReceiveData()) fail the request as DataProcessingError, with the
// exception's text as the reason.
//
// A handler may cancel its own download (cancelDownload()): the request it serves is aborted
// at once and ends as an aborted ConnectionError; a handler cancelled before its request is
// sent ends that request the same way as soon as it is sent.
class DownloadHandler {
  public:
    DownloadHandler() = default;
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    virtual bool BeginContent() { return true; }
    virtual void ReceiveContentLength(uint64_t contentLength);
    // Returning false stops the transfer; the request ends as DataProcessingError.
    virtual bool ReceiveData(const uint8_t* data, size_t length) = 0;
    // Returning false turns a complete transfer into a DataProcessingError.
    virtual bool CompleteContent() { return true; }
    virtual void AbortContent() {}

    virtual bool needsBackgroundFinish() const { return false; }
    // Runs on a worker thread; returning false fails the request (DataProcessingError).
    virtual bool FinishInBackground() { return true; }

    // 0..1 of the announced length; 0 while no length was announced.
    virtual float GetProgress() const;
    // The body kept in memory, if this handler keeps one (empty otherwise).
    virtual std::span<const uint8_t> data() const { return {}; }
    std::string text() const;

    // Why the handler refused data or failed to complete; empty when it did not.
    const std::string& error() const { return error_; }

    bool isCancelled() const { return cancelled_; }

  protected:
    // Aborts the request this handler serves (AbortContent() follows from there); the
    // request reports ConnectionError with `reason`.
    void cancelDownload(const std::string& reason);
    void setError(std::string reason) { error_ = std::move(reason); }
    // Bookkeeping for GetProgress(); subclasses call it for each accepted chunk.
    void countReceived(size_t length) { received_ += length; }
    uint64_t receivedBytes() const { return received_; }
    int64_t expectedBytes() const { return expected_; }

  private:
    friend class WebRequest;

    std::weak_ptr<WebRequest> request_;  // set when the request is sent
    bool cancelled_ = false;
    std::string cancelReason_;
    std::string error_;
    int64_t expected_ = -1;
    uint64_t received_ = 0;
};

}  // namespace eng::net
