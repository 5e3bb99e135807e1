// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The frames of the master loop changed since the reverb was last built: a short sorted list
// of disjoint frame ranges, so that a rebuild can start at the earliest change and skip the
// stretches between changes that lie far apart. When the list would grow too long, the two
// ranges closest together merge (covering the frames between them too), so the list only
// ever says too much, never too little. Fixed storage: recording a change never allocates.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace mixcore {

class ChangedFrames {
public:
    struct Range {
        int64_t from;  // first changed frame
        int64_t to;    // one past the last
    };

    static constexpr size_t kMostRanges = 32;

    // Frames [from, to) changed; an empty range changes nothing.
    void add(int64_t from, int64_t to) {
        if (from >= to) return;
        ranges_[count_++] = Range{from, to};
        std::sort(ranges_.begin(), ranges_.begin() + count_,
                  [](const Range& a, const Range& b) { return a.from < b.from; });
        size_t kept = 0;
        for (size_t i = 0; i < count_; ++i) {
            if (kept > 0 && ranges_[i].from <= ranges_[kept - 1].to)
                ranges_[kept - 1].to = std::max(ranges_[kept - 1].to, ranges_[i].to);
            else
                ranges_[kept++] = ranges_[i];
        }
        count_ = kept;
        if (count_ > kMostRanges) merge_closest();
    }

    const Range* begin() const { return ranges_.data(); }
    const Range* end() const { return ranges_.data() + count_; }
    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; }

private:
    void merge_closest() {
        size_t best = 0;
        for (size_t i = 1; i + 1 < count_; ++i)
            if (ranges_[i + 1].from - ranges_[i].to < ranges_[best + 1].from - ranges_[best].to) best = i;
        ranges_[best].to = ranges_[best + 1].to;
        std::copy(ranges_.begin() + std::ptrdiff_t(best) + 2, ranges_.begin() + std::ptrdiff_t(count_),
                  ranges_.begin() + std::ptrdiff_t(best) + 1);
        --count_;
    }

    std::array<Range, kMostRanges + 1> ranges_{};
    size_t count_ = 0;
};

}  // namespace mixcore
