#include "app/catalogue/TransferWatch.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zorvik {

void TransferWatch::check(eng::net::WebRequest& request) {
    const double now = eng::Time::unscaledTime();
    if (request.isDone()) {
        return;
    }
    if (lastProgressAt_ < 0.0 || request.downloadedBytes() != lastBytes_) {
        lastBytes_ = request.downloadedBytes();
        lastProgressAt_ = now;
        return;
    }
    if (now - lastProgressAt_ >= Const::downloadStallSeconds) {
        eng::Log::warning(request.url() + ": nothing received for " +
                          std::to_string(Const::downloadStallSeconds) + " s; abandoned");
        request.Abort();
    }
}

bool TransferWatch::failedFileDownload(const eng::net::WebRequest& request) {
    if (request.result() != eng::net::WebRequest::Result::Success) {
        return true;
    }
    const std::string type = request.GetResponseHeader("Content-Type").value_or("");
    if (type.size() >= 9 && std::equal(type.begin(), type.begin() + 9, "text/html",
                                       [](char a, char b) { return std::tolower(a) == b; })) {
        eng::Log::warning(request.url() + " answered with a web page, not the file");
        return true;
    }
    return false;
}

eng::Routine TransferWatch::await(std::shared_ptr<eng::net::WebRequest> request) {
    TransferWatch watch;
    while (!request->isDone()) {
        watch.check(*request);
        if (request->isDone()) {
            break;
        }
        co_await eng::nextFrame();
    }
}

}  // namespace zorvik
