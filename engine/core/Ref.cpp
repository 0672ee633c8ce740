/*
 * Counts references to objects, recycles their memory and defers releases. Memory freed on a
 * thread goes to that thread's list for its size class, and a later allocation there takes it
 * before asking the heap. The count starts at one; autorelease hands a reference to the pool
 * without retaining, and release deletes the object when the last one goes.
 */
#include "core/Ref.h"

#include <algorithm>
#include <atomic>

namespace kb {

namespace {
std::atomic<long> liveRefs{0};

#if defined(__SANITIZE_ADDRESS__)
#define KB_REF_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KB_REF_POOL 0
#endif
#endif
#ifndef KB_REF_POOL
#define KB_REF_POOL 1
#endif

// Free blocks by size class (16 bytes apart); larger objects use the heap directly. The lists are
// plain thread-locals with no destructor, so they stay valid while statics are destroyed at exit.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 160;  // up to 2560 bytes
struct FreeBlock {
    FreeBlock* next;
};
struct FreeList {
    FreeBlock* head;
    std::size_t count;
};
thread_local FreeList freeLists[kClasses];

// Rounds up to whole granules: 1 to 16 bytes give class 1, 17 gives 2. Size 0 counts as 1, so
// class 0 is never used.
std::size_t sizeClass(std::size_t size) { return (std::max<std::size_t>(size, 1) + kGranule - 1) / kGranule; }

void* popBlock(std::size_t cls) {
    FreeList& list = freeLists[cls];
    FreeBlock* block = list.head;
    if (!block) return nullptr;
    list.head = block->next;
    --list.count;
    return block;
}

void pushBlock(void* p, std::size_t cls) {
    FreeList& list = freeLists[cls];
    auto* block = static_cast<FreeBlock*>(p);
    // The link overwrites the block's first bytes, so the object in it must already be destroyed.
    block->next = list.head;
    list.head = block;
    ++list.count;
}
}  // namespace

void* Ref::operator new(std::size_t size) {
    const std::size_t cls = sizeClass(size);
    // A size of 2544 gives class 159 and is pooled; 2545 gives 160 and goes to the heap.
    if (!KB_REF_POOL || cls >= kClasses) return ::operator new(size);
    if (void* p = popBlock(cls)) return p;
    // Allocates the full rounded size, not the requested one, because the block may later serve
    // the largest object of its class.
    return ::operator new(cls* kGranule);
}

void* Ref::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    const std::size_t cls = sizeClass(size);
    if (!KB_REF_POOL || cls >= kClasses) return ::operator new(size, std::nothrow);
    if (void* p = popBlock(cls)) return p;
    return ::operator new(cls* kGranule, std::nothrow);
}

// The virtual destructor makes `size` that of the most derived type, so the block returns to the
// class it was taken from.
void Ref::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t cls = sizeClass(size);
    if (!KB_REF_POOL || cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    pushBlock(p, cls);
}

void Ref::reserveBlocks(std::size_t size, std::size_t count) {
    const std::size_t cls = sizeClass(size);
    if (!KB_REF_POOL || cls >= kClasses) return;
    while (freeLists[cls].count < count) pushBlock(::operator new(cls* kGranule), cls);
}

bool Ref::recyclesMemory() { return KB_REF_POOL; }

std::size_t Ref::blockSize(std::size_t size) {
    const std::size_t cls = sizeClass(size);
    return KB_REF_POOL && cls < kClasses ? cls * kGranule : 0;
}

std::size_t Ref::freeBlocks(std::size_t size) {
    const std::size_t cls = sizeClass(size);
    return KB_REF_POOL && cls < kClasses ? freeLists[cls].count : 0;
}

Ref::Ref() { ++liveRefs; }
Ref::~Ref() { --liveRefs; }

void Ref::retain() {
    assert(referenceCount > 0 && "retain on a released object");
    ++referenceCount;
}

// Nothing may touch the object after this call unless the caller holds another reference, since it
// may have deleted itself.
void Ref::release() {
    assert(referenceCount > 0 && "release on a released object: a reference was dropped twice");
    if (--referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

long Ref::getLiveCount() { return liveRefs.load(); }

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { objects.push_back(object); }

void AutoreleasePool::clear() {
    // Swap with a kept buffer so that neither vector loses its capacity from frame to frame.
    draining.swap(objects);
    // A destructor run here may autorelease more objects; they go into `objects`, so this loop's
    // vector doesn't change under it.
    for (Ref* object : draining) object->release();
    draining.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace kb
