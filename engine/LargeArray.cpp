// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LargeArray.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace mixcore {

namespace {

// The size of a huge page on x86-64: arrays on huge pages start on one and fill whole ones.
constexpr size_t kHuge = size_t{2} << 20;
// Arrays on huge pages from this size on are mapped; arrays on ordinary pages from one page on.
constexpr size_t kMappedHuge = size_t{256} << 10;

size_t rounded_up(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

void* map_huge(size_t bytes, size_t& mapped) {
    const size_t used = rounded_up(bytes, kHuge);
    const size_t span = used + kHuge;  // room to align the start to a huge page
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t first = uintptr_t(raw);
    const uintptr_t start = (first + kHuge - 1) & ~uintptr_t(kHuge - 1);
    if (start > first) munmap(raw, start - first);
    if (const size_t tail = first + span - (start + used); tail > 0) munmap(reinterpret_cast<void*>(start + used), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), used, MADV_HUGEPAGE);  // a hint; without it, small pages
#endif
    mapped = used;
    return reinterpret_cast<void*>(start);
}

void* map_ordinary(size_t bytes, size_t& mapped) {
    const size_t used = rounded_up(bytes, size_t(sysconf(_SC_PAGESIZE)));
    void* raw = mmap(nullptr, used, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    mapped = used;
    return raw;
}

}  // namespace

void* map_zeroed(size_t bytes, Pages pages, size_t& mapped) {
    mapped = 0;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (pages == Pages::Huge && bytes >= kMappedHuge) return map_huge(bytes, mapped);
    if (pages == Pages::Ordinary && bytes >= page) return map_ordinary(bytes, mapped);
    return std::calloc(bytes > 0 ? bytes : 1, 1);
}

void LargeArrayDeleter::operator()(void* p) const {
    if (p == nullptr) return;
    if (mapped == 0) std::free(p);
    else munmap(p, mapped);
}

}  // namespace mixcore
