#pragma once
// A vector that keeps its first N elements inside itself: the usual few never touch the heap.
// Beyond N it moves everything into a std::vector, which it keeps (and reuses) until destroyed.
// For small, trivially copyable elements.

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace kb {

template <typename T, size_t N> class SmallVector {
    static_assert(std::is_trivially_copyable_v<T>, "SmallVector holds trivially copyable elements");

public:
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    T* data() { return spilled ? heap.data() : inlineItems.data(); }
    const T* data() const { return spilled ? heap.data() : inlineItems.data(); }
    T* begin() { return data(); }
    T* end() { return data() + count; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }

    void clear() {
        count = 0;
        heap.clear();
        spilled = false;
    }

    void push_back(const T& value) {
        if (!spilled && count < N) {
            inlineItems[count++] = value;
            return;
        }
        if (!spilled) {
            heap.assign(inlineItems.begin(), inlineItems.begin() + count);
            spilled = true;
        }
        heap.push_back(value);
        ++count;
    }

private:
    std::array<T, N> inlineItems;  // not cleared: only the first count elements are ever read
    std::vector<T> heap;
    size_t count = 0;
    bool spilled = false;
};

}  // namespace kb
