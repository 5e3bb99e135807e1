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

constexpr std::string_view kPrevBankMarker = clsTrack::PreviousBankMarker;

void writeHeader(RhythmFile& file, const LoopInfo& info) {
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

// The entry number of a "TBLON:PREV_BANK:" source, or nothing for a path.
std::optional<int32_t> previousBankEntry(const std::string& source) {
    if (source.compare(0, kPrevBankMarker.size(), kPrevBankMarker) != 0) return std::nullopt;
    std::string digits = source.substr(kPrevBankMarker.size(), 4);
    return int32_t(std::strtol(digits.c_str(), nullptr, 10));
}

// Block e of a previous version of the document, read with every position checked.
std::vector<uint8_t> readPreviousBlock(const std::string& prevFile, int32_t entry) {
    RhythmFile prev(prevFile, RhythmFile::Mode::Read);
    const int32_t indexPos = prev.readInt32();
    prev.seek(indexPos);
    const int32_t entries = prev.readInt32();
    if (entry < 1 || entry > entries)
        throw DocumentError("the previous version " + prevFile + " has no sample " + std::to_string(entry));
    prev.seek(int64_t(indexPos) + 8 * int64_t(entry) - 4);
    const int32_t blockPos = prev.readInt32();
    const int32_t blockLen = prev.readInt32();
    prev.seek(blockPos);
    return prev.readBytes(blockLen);
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    RhythmFile source(path, RhythmFile::Mode::Read);
    return source.readBytes(source.size());
}

// The sample an imported layer holds in memory for bank entry k (1-based), if any: the
// canonical image of its import, stored in place of the file the user chose.
const std::vector<uint8_t>* heldImage(std::span<const LayerToSave> layers, int32_t k) {
    for (const LayerToSave& layer : layers)
        if (layer.Track->SavedBankNumber() == k && layer.Track->BankIndex() <= 0) return layer.Track->ImportedImage();
    return nullptr;
}

void writeBank(RhythmFile& file, const std::vector<std::string>& sources, const std::string& prevFile,
               std::span<const LayerToSave> layers) {
    const int64_t indexPos = file.position();
    file.seek(1);
    file.writeInt32(int32_t(indexPos));
    file.seek(indexPos);
    file.writeInt32(int32_t(sources.size()));
    for (size_t k = 0; k < sources.size(); ++k) {
        file.writeInt32(0);
        file.writeInt32(0);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        const int64_t k = int64_t(i) + 1;
        std::optional<int32_t> entry = previousBankEntry(sources[i]);
        const std::vector<uint8_t>* held = entry ? nullptr : heldImage(layers, int32_t(k));
        std::vector<uint8_t> block;
        try {
            block = entry ? readPreviousBlock(prevFile, *entry) : held ? *held : readWholeFile(sources[i]);
        } catch (const RhythmFileError& e) {
            // The file is named once: the system's cause when it gave one, else the fault found.
            const std::string reason = e.cause().empty() ? e.what() : e.cause();
            throw DocumentError(entry ? "cannot copy sample " + std::to_string(*entry) + " from " + prevFile + ": " + reason
                                      : "cannot read the sample " + sources[i] + ": " + reason);
        }
        const int64_t blockPos = file.size() + 1;
        if (blockPos + int64_t(block.size()) > INT32_MAX) throw DocumentError("the document would exceed 2 GB");
        file.seek(indexPos + 8 * k - 4);
        file.writeInt32(int32_t(blockPos));
        file.writeInt32(int32_t(block.size()));
        file.seek(blockPos);
        file.writeBytes(block);
    }
}

}  // namespace

void SaveLoop(const std::string& FILENAME, const std::string& PREVFILE, const SaveContent& content,
              ProgressIndicator& StatusBar) {
    try {
        // The strips include the empty one for a new layer.
        StatusBar.Max_Let(int16_t(content.Layers.size() + 1), "Saving rhythm...");
        RhythmFile file(FILENAME, RhythmFile::Mode::Write);
        file.writeInt32(0);  // BankIndexPos, filled in once the layers are written
        writeHeader(file, content.Info);
        writeOptions(file, content.Options);
        content.Song.SaveObject(file);
        StatusBar.Advance();

        file.writeInt32(int32_t(content.Layers.size()));
        std::vector<std::string> bankCollector;
        for (const LayerToSave& layer : content.Layers) {
            layer.Track->SaveObject(file, bankCollector);
            writeStrip(file, layer.Strip);
            StatusBar.Advance();
        }
        writeBank(file, bankCollector, PREVFILE, content.Layers);
        file.close();
    } catch (const DocumentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw DocumentError("not enough memory to save it");
    } catch (const std::exception& e) {
        throw DocumentError(e.what());
    }
}

}  // namespace tabulon
