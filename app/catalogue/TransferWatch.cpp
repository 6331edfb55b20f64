#include "app/catalogue/TransferWatch.h"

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
