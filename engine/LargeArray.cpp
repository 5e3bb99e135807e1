#include "LargeArray.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace mixcore {

namespace {

// The size of a huge page on x86-64: mapped arrays start on one and fill whole ones.
constexpr size_t kHuge = size_t{2} << 20;
// Arrays from this size on are mapped.
constexpr size_t kMapped = size_t{256} << 10;

size_t mapped_bytes(size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

}  // namespace

void* map_zeroed(size_t bytes) {
    if (bytes < kMapped) return std::calloc(bytes > 0 ? bytes : 1, 1);
    const size_t used = mapped_bytes(bytes);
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
    return reinterpret_cast<void*>(start);
}

void LargeArrayDeleter::operator()(void* p) const {
    if (p == nullptr) return;
    if (bytes < kMapped) std::free(p);
    else munmap(p, mapped_bytes(bytes));
}

}  // namespace mixcore
