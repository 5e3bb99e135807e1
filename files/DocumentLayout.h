// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Fixed sizes and places of a rhythm document. Positions stored inside a document are
// 1-based; the offsets here are 0-based.
#pragma once

#include <cstdint>

namespace tabulon::layout {

constexpr int32_t kAppID1 = 4556342;
constexpr int32_t kAppID2 = 443902;

constexpr int64_t kHeaderOffset = 4;        // after BankIndexPos
constexpr int64_t kHeaderSize = 508;
constexpr int64_t kOptionsOffset = 512;     // four booleans and the reverb preset index
constexpr int64_t kStructureOffset = 522;
constexpr int64_t kStructureSize = 16;
constexpr int64_t kLayerCountOffset = 538;
constexpr int64_t kFirstLayerOffset = 542;

constexpr int64_t kLayerHeadSize = 152;     // layer record without its notes
constexpr int64_t kNoteSize = 37;
constexpr int64_t kStripSize = 110;
constexpr int64_t kSmallestLayerEntry = kLayerHeadSize + kStripSize;
constexpr int64_t kBankEntrySize = 8;

constexpr int kTrackNameWidth = 100;
constexpr int16_t kBuiltinSource = -1;
constexpr int16_t kImportedSource = 0;

}  // namespace tabulon::layout
