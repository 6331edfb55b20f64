#pragma once

#include <functional>

namespace eng::media {

// Hands results of the media workers to the main thread: hosts call poll() once per frame, and
// shutdown() before the process ends (it waits for files still being finished).
class MediaEvents {
  public:
    // Any thread: runs task on the main thread at the next poll().
    static void post(std::function<void()> task);
    // Main thread: runs what was posted, in order.
    static void poll();
    // Waits until every worker has ended (they register with track/untrack), then polls.
    static void shutdown();

    static void trackWorker();
    static void untrackWorker();

    // Files asked to finish and not finished yet (a recorder disposed while its worker still
    // encodes what was queued): hosts on a virtual clock wait for them instead of running ahead.
    static int finishingCount();
    static void beginFinishing();
    static void endFinishing();
};

}  // namespace eng::media
