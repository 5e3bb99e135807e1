// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DocumentReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <cstdint>
#include <filesystem>
#include <new>
#include <system_error>

#include "DocumentError.h"
#include "DocumentLayout.h"
#include "DocumentLayoutCheck.h"
#include "ModelErrors.h"
#include "ProgressIndicator.h"
#include "RhythmFile.h"
#include "clsSongStructure.h"

namespace tabulon {

namespace {

// Opens a rhythm document in two phases: ReadDocument checks the path and the layout and reads
// every record into an OpenedDocument, then ApplyDocument puts the result into the song. After
// readHeader has sought to its place, the other helpers read on from the current position, so the
// calls must keep the order in which the writer stores the records. Failures while reading or
// applying reach the caller as DocumentError.
void readHeader(RhythmFile& file, LoopInfo& info) {
    // Positions in the file count from 1, hence the added 1. The seek is needed because the layout
    // check leaves the position anywhere.
    file.seek(layout::kHeaderOffset + 1);
    info.setAppID_1(file.readInt32());
    info.setAppID_2(file.readInt32());
    info.setTitle(file.readText(LoopInfo::kTitleWidth));
    info.setAuthor(file.readText(LoopInfo::kAuthorWidth));
    info.setCopyright(file.readText(LoopInfo::kCopyrightWidth));
    info.setDescription(file.readText(LoopInfo::kDescriptionWidth));
}

void readOptions(RhythmFile& file, DocumentOptions& options) {
    options.BeatClicks = file.readBool();
    options.NormalNotes = file.readBool();
    options.SingleNotes = file.readBool();
    options.ReverbOn = file.readBool();
    options.ReverbTypeIndex = file.readInt16();
}

StripSettings readStrip(RhythmFile& file) {
    StripSettings strip;
    strip.VolumeSlider = file.readInt32();
    strip.BalanceSlider = file.readInt32();
    strip.Muted = file.readBool();
    strip.TrackName = file.readText(layout::kTrackNameWidth);
    return strip;
}

OpenedLayer readLayer(RhythmFile& file, const OpenContext& context, int32_t number) {
    OpenedLayer layer;
    layer.Track = std::make_unique<clsTrack>();
    clsTrack& track = *layer.Track;
    track.setSongStructure(&context.Song);
    track.setStatusBar(&context.StatusBar);
    track.setMessagePrompt(context.Messages);
    track.setMessageSubject("Layer " + std::to_string(number));
    track.setWaveResources(context.Resources);
    // The track gets its song, prompt and resources before it reads itself. Its strip settings are
    // stored straight after it, so readStrip must come second.
    track.OpenObject(file);
    layer.Strip = readStrip(file);
    return layer;
}

void refuseUnreadablePath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // The type is tested before ec because a missing path may set ec as well. Other failures, such
    // as a folder that may not be searched, leave ec set and pass through, so that openForReading
    // reports the cause.
    if (status.type() == fs::file_type::not_found) throw DocumentError("no such file");
    if (status.type() == fs::file_type::directory) throw DocumentError("it is a folder, not a file");
    // A pipe, device or socket would block the reader or never end.
    if (!ec && status.type() != fs::file_type::regular)
        throw DocumentError("it is not an ordinary file (a pipe, device or socket)");
}

std::unique_ptr<RhythmFile> openForReading(const std::string& path) {
    try {
        return std::make_unique<RhythmFile>(path, RhythmFile::Mode::Read);
    } catch (const RhythmFileError& e) {
        throw DocumentError(std::string("cannot be read: ") + e.cause());
    }
}

}  // namespace

OpenedDocument ReadDocument(const std::string& path, OpenContext context) {
    refuseUnreadablePath(path);
    OpenedDocument document;
    try {
        std::unique_ptr<RhythmFile> opened = openForReading(path);
        RhythmFile& file = *opened;
        // Must precede the reads: the counts below, such as the one given to reserve, are used
        // without a further test.
        checkDocumentLayout(file);

        readHeader(file, document.Info);
        readOptions(file, document.Options);
        document.Structure = clsSongStructure::ReadRecord(file);

        const int32_t count = file.readInt32();
        // The indicator takes a 16-bit maximum, so the count is capped: 40000 layers would show as
        // 32767 steps, while the loop still reads them all.
        context.StatusBar.Max_Let(int16_t(std::min<int32_t>(count, INT16_MAX)), "Loading tracks...");
        document.Layers.reserve(size_t(count));
        for (int32_t d = 1; d <= count; ++d) {
            try {
                document.Layers.push_back(readLayer(file, context, d));
                OpenedLayer& layer = document.Layers.back();
                // Checked now, mixed in only once the whole document has been read.
                if (!layer.Strip.Muted) layer.Track->CheckMixIn();
            } catch (const std::bad_alloc&) {
                // Passed on without the layer's number, so the outer handler can give its own
                // message about memory. Other faults gain a prefix, as in "layer 3: ...".
                throw;
            } catch (const std::exception& e) {
                throw DocumentError("layer " + std::to_string(d) + ": " + e.what());
            }
        }
        file.close();
    } catch (const DocumentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw DocumentError("not enough memory to open it");
    } catch (const std::exception& e) {
        throw DocumentError(e.what());
    }
    return document;
}

void ApplyDocument(OpenedDocument& document, OpenContext context) {
    clsSongStructure& song = context.Song;
    song.setMetronomeOn(false);
    // Reallocates the loop, which leaves the clicks off.
    song.ApplyRecord(document.Structure);
    // "Loading tracks..." advances a step as each layer is mixed in; mixing under it shows
    // no bar of its own.
    for (OpenedLayer& layer : document.Layers) {
        // ApplyDocument takes its own context, so each track is bound to this song before it is
        // mixed in. That has to follow ApplyRecord, which reallocates the loop the notes go into.
        layer.Track->setSongStructure(&song);
        // A muted layer still belongs to the document and advances the indicator, but stays out of
        // the mix.
        layer.Track->setIsAdded(!layer.Strip.Muted);
        context.StatusBar.Advance();
    }
}

OpenedDocument OpenDocument(const std::string& path, OpenContext context) {
    // Outside the try because ReadDocument translates its own reading errors; only those from
    // ApplyDocument still need it.
    OpenedDocument document = ReadDocument(path, context);
    try {
        ApplyDocument(document, context);
    } catch (const std::bad_alloc&) {
        throw DocumentError("not enough memory to open it");
    } catch (const std::exception& e) {
        throw DocumentError(e.what());
    }
    return document;
}

}  // namespace tabulon
