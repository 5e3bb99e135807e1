// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DocumentLayoutCheck.h"

#include <string>
#include <vector>

#include "DocumentError.h"
#include "DocumentLayout.h"
#include "RhythmFile.h"

namespace tabulon {

namespace {

// Walks a rhythm document from header to layers to sample bank and throws a DocumentError at the
// first count, position or length that does not fit the file. Sizes are compared with the bytes
// remaining before the walk moves past them. The layer walk collects a BankReference for each
// imported layer, and the bank check then follows just those entries, naming the layer in its
// messages.
struct BankReference {
    int32_t layer;  // 1-based
    int32_t entry;
};

std::string layerName(int32_t layer) { return "layer " + std::to_string(layer); }

void checkHeader(RhythmFile& file) {
    // Only the identifier words need to be present at first, so a short file of another kind is
    // reported as the wrong kind and not as cut off.
    if (file.size() < layout::kHeaderOffset + 8) throw DocumentError("the file ends early");
    // Positions for seek are 1-based while the layout offsets are 0-based, hence the added 1.
    file.seek(layout::kHeaderOffset + 1);
    int32_t id1 = file.readInt32();
    int32_t id2 = file.readInt32();
    if (id1 != layout::kAppID1 || id2 != layout::kAppID2)
        throw DocumentError("not a Tabulon rhythm document (wrong identifier words)");
    if (file.size() < layout::kLayerCountOffset + 4) throw DocumentError("the file ends early");
    // The 8 skips the four booleans, two bytes each, that come before the preset index.
    file.seek(layout::kOptionsOffset + 8 + 1);
    int16_t preset = file.readInt16();
    if (preset < 0 || preset > 2)
        throw DocumentError("reverb preset index " + std::to_string(preset) + " is outside 0 to 2");
}

// Walks the layer entries and returns the bank entries that imported layers refer to.
std::vector<BankReference> checkLayers(RhythmFile& file) {
    file.seek(layout::kLayerCountOffset + 1);
    int32_t count = file.readInt32();
    if (count < 0) throw DocumentError("the layer count " + std::to_string(count) + " is negative");
    // A layer without notes takes 152 + 110 = 262 bytes, so 1000 remaining bytes allow a count of
    // at most 3. This bounds the loop before it starts.
    if (count > file.remaining() / layout::kSmallestLayerEntry)
        throw DocumentError("the layer count " + std::to_string(count) +
                            " is larger than the file can hold (the file ends early)");

    std::vector<BankReference> references;
    for (int32_t layer = 1; layer <= count; ++layer) {
        const int64_t start = file.position();
        if (file.remaining() < layout::kLayerHeadSize)
            throw DocumentError(layerName(layer) + ": the file ends early");
        // Skips 16 bytes to the source type. With its 2 bytes, the 128 skipped next, 4 for the
        // bank entry and 2 for the note count, that makes the 152 bytes of kLayerHeadSize.
        file.seek(start + 4 + 4 + 2 * 4);
        int16_t sourceType = file.readInt16();
        file.seek(file.position() + 128);
        int32_t bank = file.readInt32();
        int16_t notes = file.readInt16();
        if (notes < 0)
            throw DocumentError(layerName(layer) + ": the note count " + std::to_string(notes) + " is negative");
        // The strip after the notes is counted too: 10 notes need 370 + 110 = 480 bytes. Passing
        // this keeps the seek at the end of the loop within the file.
        if (int64_t(notes) * layout::kNoteSize + layout::kStripSize > file.remaining())
            throw DocumentError(layerName(layer) + ": the note count " + std::to_string(notes) +
                                " is larger than the file can hold (the file ends early)");
        if (sourceType == layout::kImportedSource) references.push_back({layer, bank});
        file.seek(file.position() + int64_t(notes) * layout::kNoteSize + layout::kStripSize);
    }
    return references;
}

void checkBank(RhythmFile& file, const std::vector<BankReference>& references) {
    if (references.empty()) return;  // only imported layers read the bank
    file.seek(1);
    const int32_t indexPos = file.readInt32();
    // The four bytes of the entry count must fit as well: in a file of 1000 bytes the last valid
    // position is 997.
    if (indexPos < 1 || int64_t(indexPos) - 1 + 4 > file.size())
        throw DocumentError("the sample bank index at position " + std::to_string(indexPos) +
                            " lies outside the file");
    file.seek(indexPos);
    const int32_t entries = file.readInt32();
    // Widened to 64 bits before multiplying, since a large count times 8 would overflow 32 bits.
    if (entries < 0 || int64_t(entries) * layout::kBankEntrySize > file.remaining())
        throw DocumentError("the sample bank count " + std::to_string(entries) +
                            " does not fit in the file");
    for (const BankReference& ref : references) {
        if (ref.entry < 1 || ref.entry > entries)
            throw DocumentError(layerName(ref.layer) + " refers to bank entry " + std::to_string(ref.entry) +
                                ", but the bank holds " + std::to_string(entries));
        // Entries are numbered from 1 and follow the 4-byte count, so entry 1 starts at indexPos +
        // 4 and entry 2 at indexPos + 12.
        file.seek(int64_t(indexPos) + int64_t(ref.entry) * layout::kBankEntrySize - 4);
        const int32_t blockPos = file.readInt32();
        const int32_t blockLen = file.readInt32();
        if (blockLen < 0 || blockLen > file.size())
            throw DocumentError(layerName(ref.layer) + ": the sample block length " + std::to_string(blockLen) +
                                " is larger than the file");
        // Subtracting 1 turns the position into an offset, so a block may end exactly at the end
        // of the file.
        if (blockPos < 1 || int64_t(blockPos) - 1 + blockLen > file.size())
            throw DocumentError(layerName(ref.layer) + ": the sample block at position " +
                                std::to_string(blockPos) + " lies outside the file");
    }
}

}  // namespace

void checkDocumentLayout(RhythmFile& file) {
    checkHeader(file);
    // The header check must come first, as it ensures that the layer count read by checkLayers is
    // there. The layers come before the bank because they supply its references.
    checkBank(file, checkLayers(file));
}

}  // namespace tabulon
