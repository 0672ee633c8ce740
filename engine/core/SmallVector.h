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
    bool empty() const { return _size == 0; }
    size_t size() const { return _size; }
    T* data() { return _spilled ? _heap.data() : _inline.data(); }
    const T* data() const { return _spilled ? _heap.data() : _inline.data(); }
    T* begin() { return data(); }
    T* end() { return data() + _size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + _size; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }

    void clear() {
        _size = 0;
        _heap.clear();
        _spilled = false;
    }

    void push_back(const T& value) {
        if (!_spilled && _size < N) {
            _inline[_size++] = value;
            return;
        }
        if (!_spilled) {
            _heap.assign(_inline.begin(), _inline.begin() + _size);
            _spilled = true;
        }
        _heap.push_back(value);
        ++_size;
    }

private:
    std::array<T, N> _inline;  // not cleared: only the first _size elements are ever read
    std::vector<T> _heap;
    size_t _size = 0;
    bool _spilled = false;
};

}  // namespace kb
