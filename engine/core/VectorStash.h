#pragma once
// Spare vector storage of one element type, per thread: an object that holds vectors gives them
// back when it goes, and the next one of its kind takes their capacity instead of the heap's.
// Objects streamed in and out of a level (skeletons, animation states) settle without allocating.

#include <cstddef>
#include <utility>
#include <vector>

namespace kb {

/// Takes out of `spares` the smallest vector whose capacity holds n (the most recent of equals), so
/// a small request leaves the large spares to the large ones; an empty vector when none is large enough.
template <typename T> std::vector<T> takeSmallestFit(std::vector<std::vector<T>>& spares, std::size_t n) {
    std::vector<T> v;
    std::size_t best = spares.size();
    for (std::size_t i = spares.size(); i-- > 0;) {
        const std::size_t c = spares[i].capacity();
        if (c < n || (best < spares.size() && c >= spares[best].capacity())) continue;
        best = i;
        if (c == n) break;
    }
    if (best < spares.size()) {
        v.swap(spares[best]);
        spares[best].swap(spares.back());
        spares.pop_back();
    }
    return v;
}

template <typename T> class VectorStash {
public:
    /// A vector of n value-initialised elements, in storage given back earlier when there is some.
    static std::vector<T> take(std::size_t n) {
        std::vector<T> v;
        if (!Spares::destroyed) v = takeSmallestFit(instance().vectors, n);
        v.resize(n);
        return v;
    }

    /// Keeps v's storage for a later take (up to kKept vectors; beyond that it is freed).
    static void give(std::vector<T>&& v) {
        v.clear();
        if (Spares::destroyed || v.capacity() == 0) return;
        std::vector<std::vector<T>>& spares = instance().vectors;
        if (spares.size() >= kKept) return;
        if (spares.capacity() == 0) spares.reserve(kKept);
        spares.push_back(std::move(v));
    }

private:
    static constexpr std::size_t kKept = 256;
    struct Spares {
        std::vector<std::vector<T>> vectors;
        // Plain thread-local flag: still readable while thread-locals are destroyed at exit, so an
        // object destroyed after the stash frees its own storage.
        static inline thread_local bool destroyed = false;
        ~Spares() { destroyed = true; }
    };
    static Spares& instance() {
        thread_local Spares spares;
        return spares;
    }
};

}  // namespace kb
