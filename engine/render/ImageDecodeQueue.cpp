#include "engine/render/ImageDecodeQueue.h"
#include "engine/core/ThreadSignalStack.h"

#include <algorithm>

namespace eng::render {

ImageDecodeQueue& ImageDecodeQueue::instance() {
    // Two workers: a photo and a row of thumbnails decode side by side, and the main thread
    // keeps a core of its own on small machines.
    static ImageDecodeQueue queue(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 2));
    return queue;
}

ImageDecodeQueue::ImageDecodeQueue(int workerCount) {
    for (int i = 0; i < std::max(workerCount, 1); ++i) {
        workers_.emplace_back([this](const std::stop_token& stop) { work(stop); });
    }
}

ImageDecodeQueue::~ImageDecodeQueue() {
    for (auto& worker : workers_) {
        worker.request_stop();
    }
    wake_.notify_all();
    workers_.clear();  // joins
}

void ImageDecodeQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ImageDecodeQueue::work(const std::stop_token& stop) {
    ThreadSignalStack::ensureForThisThread();
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) {
                return;  // stopping
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace eng::render
