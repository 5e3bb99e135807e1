// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DocumentWriter.h"

#include <cstdlib>
#include <new>
#include <optional>

#include "DocumentError.h"
#include "DocumentLayout.h"
#include "ProgressIndicator.h"
#include "RhythmFile.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// Writes a document front to back, then goes back to fill in what was not known earlier. SaveLoop
// writes the header, options, structure and layers; saving the tracks collects the sources of the
// sample bank, which writeBank appends with an index of positions and sizes. The record order must
// match what ReadDocument expects.
void writeHeader(RhythmFile& file, const LoopInfo& info) {
    // The identifiers come from the layout constants, not from info, so those read from an opened
    // document are not carried over.
    file.writeInt32(layout::kAppID1);
    file.writeInt32(layout::kAppID2);
    file.writeText(info.Title(), LoopInfo::kTitleWidth);
    file.writeText(info.Author(), LoopInfo::kAuthorWidth);
    file.writeText(info.Copyright(), LoopInfo::kCopyrightWidth);
    file.writeText(info.Description(), LoopInfo::kDescriptionWidth);
}

void writeOptions(RhythmFile& file, const DocumentOptions& options) {
    file.writeBool(options.BeatClicks);
    file.writeBool(options.NormalNotes);
    file.writeBool(options.SingleNotes);
    file.writeBool(options.ReverbOn);
    file.writeInt16(options.ReverbTypeIndex);
}

void writeStrip(RhythmFile& file, const StripSettings& strip) {
    file.writeInt32(strip.VolumeSlider);
    file.writeInt32(strip.BalanceSlider);
    file.writeBool(strip.Muted);
    file.writeText(strip.TrackName, layout::kTrackNameWidth);
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    RhythmFile source(path, RhythmFile::Mode::Read);
    return source.readBytes(source.size());
}

// The sample the imported layer of bank entry k (1-based) holds in memory, if any: what the
// user hears, whatever has become of the files it once came from.
const std::vector<uint8_t>* heldImage(std::span<const LayerToSave> layers, int32_t k) {
    // The first layer with number k decides. If it holds no image the result is null, and
    // writeBank reads the source file instead.
    for (const LayerToSave& layer : layers)
        if (layer.Track->SavedBankNumber() == k) return layer.Track->ImportedImage();
    return nullptr;
}

void writeBank(RhythmFile& file, const std::vector<std::string>& sources, std::span<const LayerToSave> layers) {
    const int64_t indexPos = file.position();
    // Position 1 holds the zero that SaveLoop wrote first; it now receives the place of the bank
    // index.
    file.seek(1);
    file.writeInt32(int32_t(indexPos));
    file.seek(indexPos);
    file.writeInt32(int32_t(sources.size()));
    // Reserves an empty position and size for each sample, so that the first block, placed at the
    // end of the file, lands behind the whole index.
    for (size_t k = 0; k < sources.size(); ++k) {
        file.writeInt32(0);
        file.writeInt32(0);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        const int64_t k = int64_t(i) + 1;
        const std::vector<uint8_t>* held = heldImage(layers, int32_t(k));
        std::vector<uint8_t> read;
        if (!held) {
            try {
                read = readWholeFile(sources[i]);
            } catch (const RhythmFileError& e) {
                // The file is named once: the system's cause when it gave one, else the fault found.
                const std::string reason = e.cause().empty() ? e.what() : e.cause();
                throw DocumentError("cannot read the sample " + sources[i] + ": " + reason);
            }
        }
        // Refers to the track's image or to read without copying either, which is why read is
        // declared outside the branch.
        const std::vector<uint8_t>& block = held ? *held : read;
        const int64_t blockPos = file.size() + 1;
        // Summed in 64 bits, so the test itself cannot overflow; positions and sizes are stored as
        // 32-bit values.
        if (blockPos + int64_t(block.size()) > INT32_MAX) throw DocumentError("the document would exceed 2 GB");
        // Entry k follows the 4-byte count and k - 1 entries of 8 bytes. With the index at 1001,
        // entry 2 starts at 1001 + 16 - 4 = 1013.
        file.seek(indexPos + 8 * k - 4);
        file.writeInt32(int32_t(blockPos));
        file.writeInt32(int32_t(block.size()));
        file.seek(blockPos);
        file.writeBytes(block);
    }
}

}  // namespace

void SaveLoop(RhythmFile& file, const SaveContent& content, ProgressIndicator& StatusBar) {
    try {
        // The strips include the empty one for a new layer.
        StatusBar.Max_Let(int16_t(content.Layers.size() + 1), "Saving rhythm...");
        file.writeInt32(0);  // BankIndexPos, filled in once the layers are written
        writeHeader(file, content.Info);
        writeOptions(file, content.Options);
        content.Song.SaveObject(file);
        // The first of the size + 1 steps; with 3 layers, the other 3 follow in the loop below.
        StatusBar.Advance();

        file.writeInt32(int32_t(content.Layers.size()));
        std::vector<std::string> bankCollector;
        for (const LayerToSave& layer : content.Layers) {
            layer.Track->SaveObject(file, bankCollector);
            writeStrip(file, layer.Strip);
            StatusBar.Advance();
        }
        // Has to follow the layers, since only saving them fills bankCollector and gives them the
        // bank numbers that heldImage looks for.
        writeBank(file, bankCollector, content.Layers);
        file.close();
    } catch (const DocumentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw DocumentError("not enough memory to save it");
    } catch (const std::exception& e) {
        throw DocumentError(e.what());
    }
}

void SaveLoop(const std::string& FILENAME, const SaveContent& content, ProgressIndicator& StatusBar) {
    // Held in an optional so that a failure to open is translated here, while the file itself
    // outlives the try block.
    std::optional<RhythmFile> file;
    try {
        file.emplace(FILENAME, RhythmFile::Mode::Write);
    } catch (const std::exception& e) {
        throw DocumentError(e.what());
    }
    SaveLoop(*file, content, StatusBar);
}

}  // namespace tabulon
