// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExportImage.h"

#include <sys/mman.h>

#include <new>

namespace tabulon {

namespace {

// A huge page on x86-64: the mapping starts on one and fills whole ones.
constexpr std::size_t kHuge = std::size_t{2} << 20;

}  // namespace

ExportImage::ExportImage(std::size_t size) : size_(size) {
    mapped_ = (size + kHuge - 1) / kHuge * kHuge;
    if (mapped_ == 0) mapped_ = kHuge;
    const std::size_t span = mapped_ + kHuge;  // room to align the start to a huge page
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (first + kHuge - 1) & ~uintptr_t(kHuge - 1);
    if (start > first) munmap(raw, start - first);
    if (const std::size_t tail = first + span - (start + mapped_); tail > 0)
        munmap(reinterpret_cast<void*>(start + mapped_), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), mapped_, MADV_HUGEPAGE);  // a hint; without it, small pages
#endif
    data_ = reinterpret_cast<uint8_t*>(start);
}

ExportImage::~ExportImage() {
    if (data_ != nullptr) munmap(data_, mapped_);
}

ExportImage::ExportImage(ExportImage&& other) noexcept
    : data_(other.data_), size_(other.size_), mapped_(other.mapped_) {
    other.data_ = nullptr;
    other.size_ = other.mapped_ = 0;
}

}  // namespace tabulon
