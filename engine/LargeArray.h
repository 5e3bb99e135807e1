// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Large zeroed arrays for the loop buffers, mapped straight from the system: fresh pages are
// zero, so no pass clears them. Arrays that are filled soon after they are made ask for huge
// pages where the system offers them (whole ones), so that their first touch costs a few
// faults, not thousands; arrays that may never be touched take ordinary pages, which cost
// nothing until they are. Small arrays come from calloc.
#pragma once

#include <cstddef>
#include <memory>

namespace mixcore {

enum class Pages { Huge, Ordinary };

struct LargeArrayDeleter {
    size_t bytes = 0;   // as asked for
    size_t mapped = 0;  // as mapped; 0: from calloc
    void operator()(void* p) const;
};

template <typename T>
using LargeArray = std::unique_ptr<T[], LargeArrayDeleter>;

// Zeroed memory of `bytes` bytes (at least one), or null when there is none left; `mapped`
// receives what the deleter must unmap.
void* map_zeroed(size_t bytes, Pages pages, size_t& mapped);

template <typename T>
LargeArray<T> large_zeroed(size_t count, Pages pages = Pages::Huge) {
    const size_t bytes = count * sizeof(T);
    size_t mapped = 0;
    T* p = static_cast<T*>(map_zeroed(bytes, pages, mapped));
    return LargeArray<T>(p, LargeArrayDeleter{bytes, mapped});
}

}  // namespace mixcore
