/*
 * Replaces the global operator new and delete with versions built on malloc, posix_memalign and
 * free, so that allocations pass through note() on their way. note() adds to a per-thread count
 * while that thread has counting switched on, and may hand over to trace(), which prints the call
 * stack to stderr. Switching counting on first settles the trace budget from the environment, and
 * that order matters because settling it can itself allocate.
 */
#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace kbbench {

namespace {

thread_local bool counting = false;
// True while trace() runs, so that an allocation made by the stack capture is neither counted nor
// traced, which would recurse.
thread_local bool tracing = false;
thread_local uint64_t counted = 0;

long traceBudget() {
    static long budget = [] {
        const char* v = std::getenv("KOBRISK_ALLOC_TRACE");
        if (!v) return 0L;
        // The first backtrace loads the unwinder, which allocates: do it before anything is counted.
        void* frames[4];
        backtrace(frames, 4);
        return std::strtol(v, nullptr, 10);
    }();
    return budget;
}

void trace(std::size_t size) {
    static long printed = 0;
    if (printed >= traceBudget()) return;
    ++printed;
    tracing = true;
    void* frames[32];
    int n = backtrace(frames, 32);
    char head[96];
    // Formatted on the stack and sent with write(), which keeps stdio's buffers, and the heap, out
    // of the report.
    int len = std::snprintf(head, sizeof head, "--- counted allocation %lu: %zu bytes\n",
                            static_cast<unsigned long>(counted), size);
    if (len > 0) (void)!write(STDERR_FILENO, head, static_cast<size_t>(len));
    // The two innermost frames are left out so the listing starts nearer the allocating code. This
    // call writes straight to the descriptor, where backtrace_symbols would malloc its result.
    backtrace_symbols_fd(frames + 2, n - 2, STDERR_FILENO);
    tracing = false;
}

void note(std::size_t size) {
    if (!counting || tracing) return;
    ++counted;
    if (traceBudget() > 0) trace(size);
}

void* allocate(std::size_t size) {
    note(size);
    // malloc(0) may return null, which the throwing operators would take for exhausted memory, so
    // a request for 0 bytes asks for 1.
    return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    note(size);
    void* p = nullptr;
    size_t a = static_cast<size_t>(alignment);
    // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, a
    // request for 4 becomes 8.
    if (a < sizeof(void*)) a = sizeof(void*);
    if (posix_memalign(&p, a, size ? size : 1) != 0) return nullptr;
    return p;
}

}  // namespace

void countAllocations(bool on) {
    // Must come before the flag is set. If note() were the first to ask, an allocation inside the
    // budget's initializer would come back through note() and enter that unfinished initializer
    // again.
    if (on) traceBudget();
    counting = on;
}

// The total is never reset, so callers subtract an earlier reading.
uint64_t countedAllocations() { return counted; }

}  // namespace kbbench

void* operator new(std::size_t size) {
    if (void* p = kbbench::allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = kbbench::allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return kbbench::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return kbbench::allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = kbbench::allocateAligned(size, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = kbbench::allocateAligned(size, a)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return kbbench::allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return kbbench::allocateAligned(size, a);
}

// free() releases memory from both malloc and posix_memalign, so the sized, aligned and nothrow
// forms need nothing from their extra arguments.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
