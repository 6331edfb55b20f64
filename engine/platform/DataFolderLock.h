#pragma once

#include <stdexcept>
#include <string>

namespace eng::platform {

// The data folder belongs to one process at a time: its settings, caches and half-finished work
// assume no other process writes there, and start-up removes what it takes for a killed run's
// leftovers. acquire() locks "<folder>/.lock" (an advisory lock the kernel drops when the process
// ends, however it ends) for the rest of the process.
class DataFolderLock {
  public:
    struct InUse : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Takes the folder's lock (creating the folder), or throws InUse naming the folder and the
    // process that holds it; another folder of the same process releases the first.
    static void acquire(const std::string& folder);
    // Lets the lock go (tests).
    static void release();
};

}  // namespace eng::platform
