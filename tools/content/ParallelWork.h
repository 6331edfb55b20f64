#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zorvik::content {

// Runs job(0) .. job(count - 1) on up to eight threads (songs and pictures are drawn this way).
// The first exception a job throws is rethrown once every thread has stopped.
inline void runInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    const std::size_t threads = std::min<std::size_t>(
        count, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                try {
                    job(i);
                } catch (...) {
                    const std::lock_guard lock(failureMutex);
                    failure = failure ? failure : std::current_exception();
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace zorvik::content
