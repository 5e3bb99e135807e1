// Large zeroed arrays for the loop buffers, mapped straight from the system: fresh pages are
// zero, so no pass clears them, and where the system offers huge pages the array asks for
// them (whole ones), so that the first touch of a loop costs a few faults, not thousands.
// Small arrays come from calloc.
#pragma once

#include <cstddef>
#include <memory>

namespace mixcore {

struct LargeArrayDeleter {
    size_t bytes = 0;
    void operator()(void* p) const;
};

template <typename T>
using LargeArray = std::unique_ptr<T[], LargeArrayDeleter>;

// Zeroed memory of `bytes` bytes (at least one), or null when there is none left.
void* map_zeroed(size_t bytes);

template <typename T>
LargeArray<T> large_zeroed(size_t count) {
    const size_t bytes = count * sizeof(T);
    return LargeArray<T>(static_cast<T*>(map_zeroed(bytes)), LargeArrayDeleter{bytes});
}

}  // namespace mixcore
