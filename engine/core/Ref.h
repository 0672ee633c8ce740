#pragma once
// Reference counting for engine and game objects.
//
// An object starts with one reference owned by whoever created it. `create` factories hand that
// reference to the autorelease pool, which drops it when the director drains the pool at the end
// of the frame; anything that wants to keep the object retains it (parents retain their children).

#include <cassert>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace kb {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    /// Drops one reference; the object is deleted when the count reaches zero.
    void release();
    /// Hands one reference to the current autorelease pool; it is released when the pool drains.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount; }

    /// Number of Ref objects alive in the process; tests use it to prove that nothing leaks.
    static long getLiveCount();

    // Objects come from per-size free lists of the thread that frees them: a node, action or
    // track entry made after one of its size went away takes that memory again instead of the
    // heap, so streaming objects in and out of a level settles without allocating. Memory in the
    // lists is kept for the thread's life. (Sanitizer builds go straight to the heap.)
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, std::size_t size) noexcept;
    /// Makes sure `count` blocks for objects of `size` bytes wait in this thread's free list.
    static void reserveBlocks(std::size_t size, std::size_t count);
    /// Blocks of `size` bytes waiting in this thread's free list.
    static std::size_t freeBlocks(std::size_t size);
    /// The block size objects of `size` bytes take: objects of sizes with one block size share a
    /// free list (reserve for their sum). 0 when they come from the heap.
    static std::size_t blockSize(std::size_t size);
    /// False in sanitizer builds, where every object comes from the heap and goes back to it.
    static bool recyclesMemory();

protected:
    Ref();

private:
    unsigned referenceCount = 1;
};

/// The pool of deferred releases, drained once per frame by the director.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    /// Releases every object handed to the pool so far. Objects autoreleased while draining stay
    /// for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects.size(); }
    /// Room for this many objects handed over in one frame without growing a list.
    void reserve(size_t count) {
        objects.reserve(count);
        draining.reserve(count);
    }

private:
    std::vector<Ref*> objects;
    std::vector<Ref*> draining;  // the objects being released by clear()
};

/// An owning, counted pointer: retains what it holds, releases it when reset or destroyed.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* raw) : p(raw) {
        if (p) p->retain();
    }
    RefPtr(const RefPtr& o) : p(o.p) {
        if (p) p->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p(o.p) { o.p = nullptr; }
    template <typename U> RefPtr(const RefPtr<U>& o) : p(o.get()) {
        if (p) p->retain();
    }
    ~RefPtr() {
        if (p) p->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p;
            p = o.p;
            o.p = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* raw) {
        reset(raw);
        return *this;
    }
    void reset(T* raw = nullptr) {
        if (raw) raw->retain();
        T* old = p;
        p = raw;
        if (old) old->release();
    }
    T* get() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    explicit operator bool() const { return p != nullptr; }
    bool operator==(const T* raw) const { return p == raw; }
    bool operator!=(const T* raw) const { return p != raw; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p == b.p; }

private:
    T* p = nullptr;
};

/// Builds a T with its default constructor, calls init(args...) and autoreleases it; on failed
/// init the half-built object is destroyed and null returned. The body of most `create` factories.
template <typename T, typename... Args> T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace kb
