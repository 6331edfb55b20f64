#pragma once

#include <cstddef>

namespace eng {

// The kernel runs a signal handler on the alternate stack of the thread that took the signal,
// and each thread has its own (or none). A crash by stack overflow on a thread without one
// kills the process before any report is written, so every long-lived thread of the engine gives
// itself one when it starts. The stack is freed when the thread ends.
class ThreadSignalStack {
  public:
    static constexpr std::size_t kBytes = 256 * 1024;

    // Gives the calling thread its alternate signal stack (once; later calls do nothing).
    static void ensureForThisThread();
    // Whether the calling thread has one.
    static bool presentOnThisThread();
};

}  // namespace eng
