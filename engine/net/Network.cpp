#include "engine/net/Network.h"

#include <curl/curl.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/net/curl/CurlMultiHandle.h"

namespace eng::net {
namespace {

// file:// bytes read per poll(): enough for a photo or a song in a frame or two, little
// enough that a huge local file cannot stall one frame.
constexpr size_t kFileBytesPerPoll = 8u << 20;

struct Backend {
    std::unique_ptr<curl::CurlMultiHandle> multi;
    std::unordered_map<CURL*, WebRequest*> curlRequests;
    std::vector<WebRequest*> fileRequests;
    std::vector<WebRequest*> finishingRequests;
    // What poll() walks over, kept so a poll allocates nothing once warmed up.
    std::vector<WebRequest*> pollingFiles;
    std::vector<WebRequest*> pollingFinishes;
    bool polling = false;
    // Easy handles let go of while libcurl was running callbacks; removed right after.
    std::vector<std::pair<CURL*, std::shared_ptr<void>>> retired;
    bool performing = false;

    CURLM* ensureMulti() {
        if (!multi)
            multi = std::make_unique<curl::CurlMultiHandle>();
        return multi->get();
    }

    void removeRetired() {
        for (auto& [easy, keepAlive] : retired) {
            curl_multi_remove_handle(multi->get(), easy);
        }
        retired.clear();
    }
};

// Never destroyed: requests held in static storage may still detach during exit.
Backend& backend() {
    static Backend* instance = new Backend();
    return *instance;
}

bool contains(const std::vector<WebRequest*>& list, const WebRequest* request) {
    return std::find(list.begin(), list.end(), request) != list.end();
}

void eraseRequest(std::vector<WebRequest*>& list, const WebRequest* request) {
    list.erase(std::remove(list.begin(), list.end(), request), list.end());
}

}  // namespace

void Network::poll() {
    Backend& b = backend();
    if (b.multi && !b.curlRequests.empty()) {
        int running = 0;
        b.performing = true;
        curl_multi_perform(b.multi->get(), &running);
        b.performing = false;
        b.removeRetired();

        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(b.multi->get(), &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto it = b.curlRequests.find(easy);
            if (it == b.curlRequests.end())
                continue;
            WebRequest* request = it->second;
            b.curlRequests.erase(it);
            curl_multi_remove_handle(b.multi->get(), easy);
            request->onCurlDone(code);  // handler callbacks may add or drop other requests
        }
    }
    // Work on copies: handler callbacks may create or destroy requests. The copies live in the
    // backend, unless a callback polls again from inside this poll.
    std::vector<WebRequest*> nestedFiles;
    std::vector<WebRequest*> nestedFinishes;
    const bool nested = b.polling;
    std::vector<WebRequest*>& files = nested ? nestedFiles : b.pollingFiles;
    std::vector<WebRequest*>& finishing = nested ? nestedFinishes : b.pollingFinishes;
    b.polling = true;
    files.assign(b.fileRequests.begin(), b.fileRequests.end());
    for (WebRequest* request : files) {
        if (contains(b.fileRequests, request))
            request->pumpFile(kFileBytesPerPoll);
    }
    finishing.assign(b.finishingRequests.begin(), b.finishingRequests.end());
    for (WebRequest* request : finishing) {
        if (contains(b.finishingRequests, request))
            request->pollBackgroundFinish();
    }
    b.polling = nested;
}

void Network::waitForActivity(int maxMs) {
    Backend& b = backend();
    const bool finishReady =
        std::any_of(b.finishingRequests.begin(), b.finishingRequests.end(),
                    [](const WebRequest* r) { return r->backgroundFinishReady(); });
    if (activeCount() == 0 || !b.fileRequests.empty() || finishReady) {
        return;
    }
    curl_multi_poll(b.ensureMulti(), nullptr, 0, maxMs < 0 ? 0 : maxMs, nullptr);
}

size_t Network::activeCount() {
    const Backend& b = backend();
    return b.curlRequests.size() + b.fileRequests.size() + b.finishingRequests.size();
}

void Network::shutdown() {
    Backend& b = backend();
    std::vector<WebRequest*> all;
    for (const auto& [easy, request] : b.curlRequests)
        all.push_back(request);
    all.insert(all.end(), b.fileRequests.begin(), b.fileRequests.end());
    for (WebRequest* request : all)
        request->Abort();
    // Background finishes cannot be interrupted: wait for them, then let them discard.
    const auto finishing = b.finishingRequests;
    for (WebRequest* request : finishing) {
        request->Abort();
        request->backgroundFinish_.wait();
        request->pollBackgroundFinish();
    }
    b.multi.reset();
}

// --- Registration by WebRequest ------------------------------------------------------------

void Network::addCurl(WebRequest& request, void* easy) {
    Backend& b = backend();
    CURL* handle = static_cast<CURL*>(easy);
    const CURLMcode code = curl_multi_add_handle(b.ensureMulti(), handle);
    if (code != CURLM_OK) {
        throw std::runtime_error(std::string("libcurl could not start the transfer: ") +
                                 curl_multi_strerror(code));
    }
    b.curlRequests[handle] = &request;
}

void Network::removeCurl(WebRequest& request, void* easy, std::shared_ptr<void> keepAlive) {
    (void)request;
    Backend& b = backend();
    CURL* handle = static_cast<CURL*>(easy);
    if (b.curlRequests.erase(handle) == 0) {
        return;  // already taken off when its completion was read
    }
    if (b.performing) {
        b.retired.emplace_back(handle, std::move(keepAlive));
    } else {
        curl_multi_remove_handle(b.multi->get(), handle);
    }
}

void Network::addFile(WebRequest& request) {
    backend().fileRequests.push_back(&request);
}

void Network::removeFile(WebRequest& request) {
    eraseRequest(backend().fileRequests, &request);
}

void Network::addFinishing(WebRequest& request) {
    backend().finishingRequests.push_back(&request);
}

void Network::removeFinishing(WebRequest& request) {
    eraseRequest(backend().finishingRequests, &request);
}

void* Network::multiForWakeup() {
    return backend().ensureMulti();
}

void Network::wakeup(void* multi) {
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

}  // namespace eng::net
