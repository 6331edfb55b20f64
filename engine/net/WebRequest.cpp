#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <stdexcept>

#include "engine/net/DownloadHandlerBuffer.h"
#include "engine/net/Network.h"
#include "engine/net/curl/CurlEasyHandle.h"
#include "engine/net/curl/CurlHeaderList.h"
#include "engine/net/file/FileUrl.h"
#include "engine/net/file/LocalFileReader.h"

namespace eng::net {

struct WebRequest::Transfer {
    // Cleared when the request lets go of the transfer; libcurl callbacks then refuse data.
    WebRequest* owner = nullptr;

    std::unique_ptr<curl::CurlEasyHandle> easy;
    curl::CurlHeaderList headers;
    std::array<char, CURL_ERROR_SIZE> errorText{};

    std::unique_ptr<file::LocalFileReader> file;
    std::vector<uint8_t> fileChunk;
};

namespace {

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return out;
}

// The scheme before "://", lower-cased; empty when the text has none.
std::string schemeOf(std::string_view url) {
    const size_t end = url.find("://");
    if (end == std::string_view::npos || end == 0) {
        return {};
    }
    const std::string_view scheme = url.substr(0, end);
    for (char c : scheme) {
        const bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!valid)
            return {};
    }
    return lowercase(scheme);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool hasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

template <typename T>
void setOption(CURL* easy, CURLoption option, T value) {
    const CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK) {
        throw std::runtime_error(std::string("libcurl refused an option: ") +
                                 curl_easy_strerror(code));
    }
}

constexpr size_t kFileChunkBytes = WebRequest::kMaxChunkBytes;

TransferTimeouts& defaultTimeoutsStorage() {
    static TransferTimeouts timeouts;
    return timeouts;
}

// What a thrown exception says, for an error() text.
std::string describeException(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(std::move(thrown));
    } catch (const std::bad_alloc&) {
        return "out of memory (std::bad_alloc)";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown exception";
    }
}

}  // namespace

void WebRequest::setDefaultTimeouts(const TransferTimeouts& timeouts) {
    defaultTimeoutsStorage() = timeouts;
}

const TransferTimeouts& WebRequest::defaultTimeouts() {
    return defaultTimeoutsStorage();
}

const TransferTimeouts& WebRequest::timeouts() const {
    return timeouts_ ? *timeouts_ : defaultTimeouts();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest("HEAD", std::move(url)));
}

WebRequest::WebRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

WebRequest::~WebRequest() {
    if (phase_ == Phase::Sending) {
        detachTransfer();
        if (downloadHandler)
            downloadHandler->AbortContent();
    } else if (phase_ == Phase::Finishing) {
        backgroundFinish_.wait();  // the worker uses the handler; it must be done first
        Network::removeFinishing(*this);
        if (downloadHandler)
            downloadHandler->AbortContent();
    }
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (name.empty() || hasLineBreakOrNul(name) || hasLineBreakOrNul(value) ||
        name.find_first_of(": \t") != std::string::npos) {
        throw std::invalid_argument("invalid request header \"" + name + "\" for " + url_);
    }
    requestHeaders_.emplace_back(name, value);
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    const auto it = responseHeaders_.find(name);
    if (it == responseHeaders_.end()) {
        return std::nullopt;
    }
    return it->second;
}

float WebRequest::downloadProgress() const {
    if (result_ == Result::Success) {
        return 1.0f;
    }
    if (expectedLength_ <= 0) {
        return 0.0f;
    }
    const double ratio =
        static_cast<double>(downloadedBytes_) / static_cast<double>(expectedLength_);
    return static_cast<float>(ratio > 1.0 ? 1.0 : ratio);
}

std::string WebRequest::text() const {
    return downloadHandler ? downloadHandler->text() : "";
}

std::span<const uint8_t> WebRequest::data() const {
    return downloadHandler ? downloadHandler->data() : std::span<const uint8_t>();
}

// --- Sending -------------------------------------------------------------------------------

void WebRequest::SendWebRequest() {
    if (phase_ != Phase::Created) {
        return;
    }
    if (!downloadHandler) {
        downloadHandler = std::make_unique<DownloadHandlerBuffer>();
    }
    downloadHandler->request_ = weak_from_this();
    if (downloadHandler->isCancelled()) {
        aborted_ = true;
        finish(Result::ConnectionError, downloadHandler->cancelReason_);
        return;
    }
    const std::string scheme = schemeOf(url_);
    if (scheme.empty()) {
        finish(Result::ConnectionError, "not a valid URL");
        return;
    }
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        finish(Result::ConnectionError,
               "unsupported URL scheme \"" + scheme + "\" (only http, https and file)");
        return;
    }
    if (!downloadHandler->BeginContent()) {
        finish(Result::DataProcessingError, handlerReason("the download handler could not start"));
        return;
    }
    phase_ = Phase::Sending;
    if (scheme == "file") {
        startFile();
    } else {
        startCurl();
    }
}

void WebRequest::startCurl() {
    auto transfer = std::make_shared<Transfer>();
    transfer->owner = this;
    try {
        transfer->easy = std::make_unique<curl::CurlEasyHandle>();
        CURL* easy = transfer->easy->get();
        setOption(easy, CURLOPT_URL, url_.c_str());
        // file:// never reaches libcurl, and a redirect must not lead anywhere but the web.
        setOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        setOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        setOption(easy, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
        setOption(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        setOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        setOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        setOption(easy, CURLOPT_NOSIGNAL, 1L);
        setOption(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kMaxChunkBytes));
        if (method_ == "HEAD") {
            setOption(easy, CURLOPT_NOBODY, 1L);
        }
        if (timeout_.count() > 0) {
            setOption(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
        }
        const TransferTimeouts& limits = timeouts();
        if (limits.connect.count() > 0) {
            setOption(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
        }
        if (limits.lowSpeedBytesPerSecond > 0) {
            setOption(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
            setOption(easy, CURLOPT_LOW_SPEED_TIME,
                      static_cast<long>(
                          std::max<std::chrono::seconds::rep>(1, limits.lowSpeedTime.count())));
        }
        if (ignoreContentLength_) {
            setOption(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
            // The body ends only when the server closes: never on a reused connection.
            setOption(easy, CURLOPT_FRESH_CONNECT, 1L);
            setOption(easy, CURLOPT_FORBID_REUSE, 1L);
        }
        for (const auto& [name, value] : requestHeaders_) {
            transfer->headers.append(name, value);
        }
        if (transfer->headers.get() != nullptr) {
            setOption(easy, CURLOPT_HTTPHEADER, transfer->headers.get());
        }
        setOption(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data());
        setOption(easy, CURLOPT_HEADERFUNCTION, &WebRequest::onCurlHeader);
        setOption(easy, CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
        setOption(easy, CURLOPT_WRITEFUNCTION, &WebRequest::onCurlBody);
        setOption(easy, CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
        transfer_ = transfer;
        Network::addCurl(*this, easy);
    } catch (const std::exception& e) {
        transfer_.reset();
        finish(Result::ConnectionError, e.what());
    }
}

void WebRequest::startFile() {
    std::filesystem::path path;
    std::string reason;
    if (!file::FileUrl::parse(url_, &path, &reason)) {
        finish(Result::ConnectionError, reason);
        return;
    }
    auto transfer = std::make_shared<Transfer>();
    transfer->owner = this;
    transfer->file = std::make_unique<file::LocalFileReader>(path);
    if (!transfer->file->isOpen()) {
        finish(Result::ConnectionError, transfer->file->error());
        return;
    }
    transfer_ = transfer;
    Network::addFile(*this);
}

void WebRequest::detachTransfer() {
    if (!transfer_) {
        return;
    }
    transfer_->owner = nullptr;
    if (transfer_->easy) {
        Network::removeCurl(*this, transfer_->easy->get(), transfer_);
    } else {
        Network::removeFile(*this);
    }
    transfer_.reset();
}

void WebRequest::Abort() {
    abortWith("aborted");
}

void WebRequest::abortWith(const std::string& reason) {
    switch (phase_) {
        case Phase::Created:
        case Phase::Sending:
            aborted_ = true;
            detachTransfer();
            finish(Result::ConnectionError, reason);
            break;
        case Phase::Finishing:
            // The worker still owns the handler; the discard happens once it is done.
            if (!abortedWhileFinishing_) {
                aborted_ = true;
                abortedWhileFinishing_ = true;
                result_ = Result::ConnectionError;
                error_ = method_ + " " + url_ + ": " + reason;
            }
            break;
        case Phase::Done:
            break;
    }
}

// --- Events from the backend ---------------------------------------------------------------

size_t WebRequest::onCurlHeader(char* buffer, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    if (transfer->owner == nullptr) {
        return 0;
    }
    transfer->owner->receiveHeaderLine(std::string_view(buffer, size * count));
    return size * count;
}

size_t WebRequest::onCurlBody(char* buffer, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    WebRequest* owner = transfer->owner;
    if (owner == nullptr) {
        return CURL_WRITEFUNC_ERROR;
    }
    if (!owner->lengthAnnounced_) {  // headers may be absent (HTTP/0.9-style answers)
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->easy->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        owner->announceContentLength(length);
    }
    const bool accepted =
        owner->deliverBody(reinterpret_cast<const uint8_t*>(buffer), size * count);
    return accepted ? size * count : CURL_WRITEFUNC_ERROR;
}

void WebRequest::receiveHeaderLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or a 100 Continue): only the last counts.
        responseHeaders_.clear();
        lastHeaderName_.clear();
        const std::string_view status = trim(line);
        const size_t codeStart = status.find(' ');
        const size_t reasonStart =
            codeStart == std::string_view::npos ? codeStart : status.find(' ', codeStart + 1);
        reasonPhrase_ = reasonStart == std::string_view::npos
                            ? ""
                            : std::string(status.substr(reasonStart + 1));
        return;
    }
    const std::string_view content = trim(line);
    if (content.empty()) {
        long code = 0;
        curl_easy_getinfo(transfer_->easy->get(), CURLINFO_RESPONSE_CODE, &code);
        const bool interim = code < 200 || (followRedirects_ && code >= 300 && code < 400 &&
                                            responseHeaders_.count("Location") != 0);
        if (!interim && method_ != "HEAD") {
            curl_off_t length = -1;
            curl_easy_getinfo(transfer_->easy->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            announceContentLength(length);
        }
        return;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !lastHeaderName_.empty()) {
        responseHeaders_[lastHeaderName_] += " " + std::string(content);  // folded line
        return;
    }
    const size_t colon = content.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    const std::string name(trim(content.substr(0, colon)));
    const std::string value(trim(content.substr(colon + 1)));
    auto [it, inserted] = responseHeaders_.emplace(name, value);
    if (!inserted) {
        it->second += ", " + value;  // repeated fields combine, as HTTP defines
    }
    lastHeaderName_ = it->first;
}

void WebRequest::announceContentLength(int64_t length) {
    if (lengthAnnounced_) {
        return;
    }
    lengthAnnounced_ = true;
    if (length >= 0) {
        expectedLength_ = length;
        downloadHandler->ReceiveContentLength(static_cast<uint64_t>(length));
    }
}

bool WebRequest::deliverBody(const uint8_t* data, size_t length) {
    // Split, so a handler's buffer of kMaxChunkBytes always suffices whatever libcurl does.
    while (length > 0) {
        if (phase_ != Phase::Sending) {
            return false;  // aborted from inside a handler callback
        }
        const size_t chunk = length < kMaxChunkBytes ? length : kMaxChunkBytes;
        bool accepted = false;
        try {
            accepted = downloadHandler && downloadHandler->ReceiveData(data, chunk);
        } catch (...) {
            // Called from libcurl's C frames, which an exception must never cross.
            handlerException_ = describeException(std::current_exception());
        }
        if (!accepted) {
            handlerRefused_ = true;
            return false;
        }
        downloadedBytes_ += chunk;
        data += chunk;
        length -= chunk;
    }
    return true;
}

void WebRequest::onCurlDone(int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    curl_easy_getinfo(transfer_->easy->get(), CURLINFO_RESPONSE_CODE, &responseCode_);
    const std::string curlError(transfer_->errorText.data());
    transfer_.reset();  // Network already took the easy handle off the multi handle
    if (handlerRefused_) {
        finish(Result::DataProcessingError, handlerReason("the download handler refused the data"));
    } else if (retryIgnoringContentLength(curlCode, curlError)) {
        return;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        finish(Result::ConnectionError,
               "timed out (" + (curlError.empty() ? curl_easy_strerror(code) : curlError) + ")");
    } else if (code != CURLE_OK) {
        std::string reason = curl_easy_strerror(code);
        if (!curlError.empty())
            reason += " (" + curlError + ")";
        finish(Result::ConnectionError, reason);
    } else if (responseCode_ >= 400) {
        std::string reason = "HTTP " + std::to_string(responseCode_);
        if (!reasonPhrase_.empty())
            reason += " " + reasonPhrase_;
        finish(Result::ProtocolError, reason);
    } else {
        completeBody();
    }
}

bool WebRequest::retryIgnoringContentLength(int curlCode, const std::string& curlError) {
    // libcurl ends a response whose Content-Length is not a number before any body arrives.
    const bool refusedLength = static_cast<CURLcode>(curlCode) == CURLE_WEIRD_SERVER_REPLY &&
                               curlError.find("Content-Length") != std::string::npos;
    if (!refusedLength || ignoreContentLength_ || downloadedBytes_ != 0 || lengthAnnounced_) {
        return false;
    }
    ignoreContentLength_ = true;
    responseCode_ = 0;
    responseHeaders_.clear();
    startCurl();
    return true;
}

void WebRequest::pumpFile(size_t budgetBytes) {
    // A handler callback may abort this request, which lets go of transfer_: keep it alive.
    const std::shared_ptr<Transfer> keepAlive = transfer_;
    Transfer& transfer = *keepAlive;
    if (!lengthAnnounced_ && method_ != "HEAD") {
        announceContentLength(static_cast<int64_t>(transfer.file->size()));
        if (phase_ != Phase::Sending)
            return;
    }
    transfer.fileChunk.resize(kFileChunkBytes);
    size_t pumped = 0;
    while (method_ != "HEAD" && pumped < budgetBytes) {
        const int64_t count = transfer.file->read(transfer.fileChunk.data(), kFileChunkBytes);
        if (count < 0) {
            const std::string reason = transfer.file->error();
            detachTransfer();
            finish(Result::ConnectionError, reason);
            return;
        }
        if (count == 0) {
            break;
        }
        if (!deliverBody(transfer.fileChunk.data(), static_cast<size_t>(count))) {
            if (phase_ != Phase::Sending)
                return;  // aborted meanwhile: already finished
            detachTransfer();
            finish(Result::DataProcessingError,
                   handlerReason("the download handler refused the data"));
            return;
        }
        pumped += static_cast<size_t>(count);
    }
    if (pumped < budgetBytes) {  // reached the end of the file
        detachTransfer();
        completeBody();
    }
}

bool WebRequest::backgroundFinishReady() const {
    return backgroundFinish_.valid() &&
           backgroundFinish_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void WebRequest::pollBackgroundFinish() {
    if (!backgroundFinishReady()) {
        return;
    }
    bool succeeded = false;
    try {
        succeeded = backgroundFinish_.get();
    } catch (...) {
        // e.g. std::bad_alloc from a decode: this request fails, the app carries on.
        handlerException_ = describeException(std::current_exception());
    }
    Network::removeFinishing(*this);
    if (abortedWhileFinishing_) {
        phase_ = Phase::Done;
        downloadHandler->AbortContent();
        return;
    }
    completeWithHandler(succeeded);
}

// --- Completion ----------------------------------------------------------------------------

void WebRequest::completeBody() {
    if (!downloadHandler->needsBackgroundFinish()) {
        completeWithHandler(true);
        return;
    }
    phase_ = Phase::Finishing;
    DownloadHandler* handler = downloadHandler.get();
    void* multi = Network::multiForWakeup();
    backgroundFinish_ = std::async(std::launch::async, [handler, multi] {
        const bool succeeded = handler->FinishInBackground();
        Network::wakeup(multi);
        return succeeded;
    });
    Network::addFinishing(*this);
}

void WebRequest::completeWithHandler(bool backgroundSucceeded) {
    bool completed = false;
    if (backgroundSucceeded) {
        try {
            completed = downloadHandler->CompleteContent();
        } catch (...) {
            handlerException_ = describeException(std::current_exception());
        }
    }
    if (!completed) {
        finish(Result::DataProcessingError,
               handlerReason("the download handler could not complete the content"));
        return;
    }
    finish(Result::Success, "");
}

void WebRequest::finish(Result result, std::string reason) {
    phase_ = Phase::Done;
    result_ = result;
    error_ = reason.empty() ? "" : method_ + " " + url_ + ": " + reason;
    if (result != Result::Success && downloadHandler) {
        downloadHandler->AbortContent();
    }
}

std::string WebRequest::handlerReason(const char* fallback) const {
    if (!handlerException_.empty()) {
        return std::string(fallback) + ": " + handlerException_;
    }
    const std::string& detail = downloadHandler ? downloadHandler->error() : std::string();
    return detail.empty() ? fallback : std::string(fallback) + ": " + detail;
}

}  // namespace eng::net
