// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin's rhythm, made ready off the audio thread: a document read and rendered as
// tabulon-render renders its loop, resampled to the host's rate as a loop, with its MIDI
// export's notes. The engine keeps one global state, so every render in the process (two
// plugin instances, say) takes one lock in turn; the audio thread never takes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PreparedLoop.h"

namespace tabulon_lv2 {

// What a file looked like when it was read: a save (or a replacement) changes it.
struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modified_ns = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path);

// The outcome of one load: a loop, or the reason there is none.
struct LoadedRhythm {
    std::unique_ptr<studio::PreparedLoop> loop;
    std::vector<uint8_t> document;  // the document's bytes, for the host's session
    std::string error;
};

// Reads the document at path and renders it at sampleRate.
LoadedRhythm loadRhythmFile(const std::string& path, double sampleRate);

// Renders a document from its bytes (a session whose file has moved): written to a file
// of its own in the temporary folder for the reader, and removed again.
LoadedRhythm loadRhythmBytes(const std::vector<uint8_t>& document, double sampleRate);

}  // namespace tabulon_lv2
