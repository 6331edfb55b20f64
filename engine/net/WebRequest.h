#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/CaseInsensitiveLess.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/TransferTimeouts.h"

namespace eng::net {

// Response header names compare without regard to case.
using ResponseHeaders = std::map<std::string, std::string, CaseInsensitiveLess>;

// One HTTP(S) GET or HEAD, or one file:// load. Create it, set headers and a download
// handler, SendWebRequest(), then look at isDone() once per frame (a routine can co_await it)
// while the host calls Network::poll(). Failures never throw: they end the request with a
// Result and an error() text naming the URL and the reason.
//
// Destroying a request that is still in flight stops its transfer and lets its handler
// discard the partial body. Handler callbacks may abort any request, including their own,
// and may drop other requests, but must not destroy the request they are serving. An
// exception thrown by a handler (a failed allocation while decoding, say) ends its request as
// DataProcessingError naming the reason; it never reaches the caller of Network::poll().
//
// Every http(s) transfer runs under TransferTimeouts: the defaults below unless the request
// sets its own. A response whose Content-Length is not a decimal number is taken as one of
// unknown length (libcurl refuses it, so the request is sent once more with the length
// ignored, the body then ending when the server closes the connection).
// Main thread only.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    enum class Result {
        InProgress,
        Success,
        ConnectionError,      // no answer: DNS, refused, TLS, timed out, cut short, aborted, I/O
        ProtocolError,        // the server answered with an HTTP status >= 400
        DataProcessingError,  // the download handler refused the data or could not complete
    };

    // Handlers never get a larger chunk than this in one ReceiveData() call.
    static constexpr size_t kMaxChunkBytes = 65536;
    // libcurl's own default, kept so a redirect loop cannot run forever.
    static constexpr long kMaxRedirects = 32;

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Head(std::string url);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Adds a request header (HTTP only; before SendWebRequest()). A name or value with CR, LF or
    // NUL, or a name with ':' or blanks, would let the text smuggle further headers:
    // std::invalid_argument.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // An overall limit for the whole transfer; 0 (the default) sets none. The connect and
    // low-speed limits of TransferTimeouts apply either way.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // This request's connect and low-speed limits (before SendWebRequest()).
    void setTimeouts(const TransferTimeouts& timeouts) { timeouts_ = timeouts; }
    const TransferTimeouts& timeouts() const;
    // The limits of every request that sets none of its own; taken when a request is sent.
    // Defaults: 10 s to connect, abandon below 1 byte/s for 20 s.
    static void setDefaultTimeouts(const TransferTimeouts& timeouts);
    static const TransferTimeouts& defaultTimeouts();
    void setFollowRedirects(bool follow) { followRedirects_ = follow; }

    // Receives the body; set it before SendWebRequest() (a DownloadHandlerBuffer is made
    // when none is set). Do not replace it while the request is in flight.
    std::unique_ptr<DownloadHandler> downloadHandler;

    // Starts the transfer; a request is sent once (later calls do nothing). A URL whose
    // scheme is not http, https or file ends the request at once as ConnectionError.
    void SendWebRequest();
    // Stops the transfer: ConnectionError "aborted", the handler discards its partial body.
    void Abort();

    bool isDone() const { return phase_ == Phase::Done || abortedWhileFinishing_; }
    Result result() const { return result_; }
    // True when Abort(), or a handler cancelling its download, ended the request: a choice
    // made here, not a fault of the server (result() is ConnectionError then).
    bool aborted() const { return aborted_; }
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // HTTP status of the final response; 0 before one arrived and for file:// loads.
    long responseCode() const { return responseCode_; }
    // Headers of the final response (after redirects). Empty when none arrived, e.g. on a
    // connection error or for file:// loads: callers treat that as "no headers".
    const ResponseHeaders& GetResponseHeaders() const { return responseHeaders_; }
    std::optional<std::string> GetResponseHeader(std::string_view name) const;

    // Body bytes handed to the download handler so far.
    uint64_t downloadedBytes() const { return downloadedBytes_; }
    // 0..1 of the announced length; 0 while the length is unknown, 1 once succeeded.
    float downloadProgress() const;

    // Shortcuts to the handler's in-memory body (empty for handlers that keep none).
    std::string text() const;
    std::span<const uint8_t> data() const;

  private:
    friend class Network;
    friend class DownloadHandler;  // a handler's cancel aborts the request it serves
    struct Transfer;               // in-flight state: libcurl easy handle or local file reader

    enum class Phase { Created, Sending, Finishing, Done };

    WebRequest(std::string method, std::string url);

    // Transfer setup and teardown.
    void startCurl();
    void startFile();
    void detachTransfer();
    void abortWith(const std::string& reason);

    // Events from the backend (main thread, inside Network::poll()).
    static size_t onCurlHeader(char* buffer, size_t size, size_t count, void* userdata);
    static size_t onCurlBody(char* buffer, size_t size, size_t count, void* userdata);
    void receiveHeaderLine(std::string_view line);
    bool deliverBody(const uint8_t* data, size_t length);
    void announceContentLength(int64_t length);
    void onCurlDone(int curlCode);
    bool retryIgnoringContentLength(int curlCode, const std::string& curlError);
    void pumpFile(size_t budgetBytes);
    void pollBackgroundFinish();
    bool backgroundFinishReady() const;

    // Completion.
    void completeBody();
    void completeWithHandler(bool backgroundSucceeded);
    void finish(Result result, std::string reason);
    std::string handlerReason(const char* fallback) const;

    std::string method_;
    std::string url_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::chrono::milliseconds timeout_{0};
    std::optional<TransferTimeouts> timeouts_;
    bool followRedirects_ = true;
    bool ignoreContentLength_ = false;

    Phase phase_ = Phase::Created;
    Result result_ = Result::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string reasonPhrase_;
    ResponseHeaders responseHeaders_;
    std::string lastHeaderName_;
    bool lengthAnnounced_ = false;
    int64_t expectedLength_ = -1;
    uint64_t downloadedBytes_ = 0;
    bool handlerRefused_ = false;
    std::string handlerException_;  // what a handler threw, if it did
    bool abortedWhileFinishing_ = false;
    bool aborted_ = false;

    std::shared_ptr<Transfer> transfer_;
    std::future<bool> backgroundFinish_;
};

}  // namespace eng::net
