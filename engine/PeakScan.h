// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The loudest mixed value of the loop, |master[i] + reverb[i] x amp| with the sum formed in
// extended precision and truncated once, found by a scan in double that recomputes in
// extended precision only the blocks that can hold the peak.
//
// Why that is exact: with |master|, |reverb| <= 2^31 and |amp| = A, every mix is below
// 2^31 (1 + A), and each of the two roundings of the double sum m + r x a errs by at most
// 2^-53 of that, the extended one by less, so a double mix D differs from its extended
// value L by e < 2^31 (1 + A) 2^-51. Let M be the largest |D| and T the largest |L|,
// reached at entry k. The block of k has a largest |D| of at least T - e >= M - 2e, and
// every block at or above M - 2e is recomputed, so the recomputed maximum is T. (The true
// error is below half of e, which also covers the rounding of M - 2e itself.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace mixcore::peak {

// Entries of one block of the scan.
constexpr int64_t kBlock = 4096;

inline size_t block_count(int64_t length) { return size_t((length + kBlock - 1) / kBlock); }

// Largest |double(master[i]) + double(reverb[i]) x a| over n entries.
double double_largest(const int32_t* master, const int32_t* reverb, int64_t n, double a);

// block_largest[b] for the blocks b in [first, end) of a loop of `length` entries.
void scan_blocks(const int32_t* master, const int32_t* reverb, int64_t length, double a,
                 double* block_largest, size_t first, size_t end);

// The peak from the largest double mix of every block (block_largest[b] for entries
// [b kBlock, (b + 1) kBlock)), for a finite amp.
int32_t refine(const int32_t* master, const int32_t* reverb, int64_t length, float amp,
               const double* block_largest);

// The whole scan. Allocates a little and never throws.
int32_t scan(const int32_t* master, const int32_t* reverb, int64_t length, float amp);

}  // namespace mixcore::peak
