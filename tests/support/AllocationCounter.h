#pragma once
// Counts the heap allocations made through operator new on this thread while counting is on.
// The executable that links AllocationCounter.cpp replaces the global operator new and delete.
//
// KOBRISK_ALLOC_TRACE=N prints the call stack of the first N counted allocations to stderr
// (build with exported symbols to read them, or feed the addresses to addr2line).

#include <cstdint>

namespace kbbench {

/// Counting on or off for the calling thread.
void countAllocations(bool on);
/// Allocations counted so far on the calling thread.
uint64_t countedAllocations();

/// Counts while it lives.
class AllocationScope {
public:
    AllocationScope() { countAllocations(true); }
    ~AllocationScope() { countAllocations(false); }
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;
};

/// The allocations `work()` makes on the calling thread.
template <typename Work> uint64_t allocationsDuring(Work&& work) {
    const uint64_t before = countedAllocations();
    {
        AllocationScope scope;
        work();
    }
    return countedAllocations() - before;
}

}  // namespace kbbench
