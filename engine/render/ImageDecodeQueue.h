#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace eng::render {

// The few worker threads that decode image files for the whole process, so a gallery that asks
// for dozens of thumbnails at once neither starts dozens of threads nor makes a photo wait
// behind a thread per request. Jobs run in the order given; a job checks for itself whether it
// is still wanted (see ImageFileLoader). The workers are stopped and joined at exit; jobs still
// waiting then are dropped.
class ImageDecodeQueue {
  public:
    static ImageDecodeQueue& instance();

    explicit ImageDecodeQueue(int workerCount);
    ~ImageDecodeQueue();
    ImageDecodeQueue(const ImageDecodeQueue&) = delete;
    ImageDecodeQueue& operator=(const ImageDecodeQueue&) = delete;

    void post(std::function<void()> job);

  private:
    void work(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::jthread> workers_;
};

}  // namespace eng::render
