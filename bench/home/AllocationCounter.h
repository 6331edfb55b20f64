#pragma once

namespace zorvik::bench {

// Heap allocations through the global operator new since the program started, counted by the
// replacement in AllocationCounter.cpp (C libraries' malloc is not counted).
class AllocationCounter {
  public:
    static long long count();
};

}  // namespace zorvik::bench
