#include "engine/media/MediaEvents.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace eng::media {
namespace {

struct Shared {
    std::mutex mutex;
    std::condition_variable workersEnded;
    std::vector<std::function<void()>> tasks;
    int workers = 0;
    std::atomic<int> finishing{0};
};

Shared& shared() {
    static Shared s;
    return s;
}

}  // namespace

void MediaEvents::post(std::function<void()> task) {
    const std::lock_guard lock(shared().mutex);
    shared().tasks.push_back(std::move(task));
}

void MediaEvents::poll() {
    std::vector<std::function<void()>> ready;
    {
        const std::lock_guard lock(shared().mutex);
        ready.swap(shared().tasks);
    }
    for (auto& task : ready) {
        task();
    }
}

void MediaEvents::shutdown() {
    {
        std::unique_lock lock(shared().mutex);
        shared().workersEnded.wait(lock, [] { return shared().workers == 0; });
    }
    poll();
}

void MediaEvents::trackWorker() {
    const std::lock_guard lock(shared().mutex);
    ++shared().workers;
}

void MediaEvents::untrackWorker() {
    {
        const std::lock_guard lock(shared().mutex);
        --shared().workers;
    }
    shared().workersEnded.notify_all();
}

int MediaEvents::finishingCount() {
    return shared().finishing.load();
}

void MediaEvents::beginFinishing() {
    ++shared().finishing;
}

void MediaEvents::endFinishing() {
    --shared().finishing;
}

}  // namespace eng::media
