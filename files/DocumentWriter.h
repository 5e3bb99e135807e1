// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing a rhythm document: texts, options, structure, every layer with its notes and
// strip settings, and the sample bank with the complete WAV file of every imported layer.
#pragma once

#include <span>
#include <string>

#include "DocumentContent.h"

namespace tabulon {

class ProgressIndicator;
class RhythmFile;
class clsSongStructure;

struct SaveContent {
    const LoopInfo& Info;
    const DocumentOptions& Options;
    const clsSongStructure& Song;
    std::span<const LayerToSave> Layers;  // in layer order
};

// Writes the document to FILENAME (created or overwritten). Every imported layer stores the
// image it holds in memory (clsTrack::ImportedImage), byte for byte; only a layer without
// one would be read from its WAV file. Each layer remembers the bank number it was given
// (clsTrack::SavedBankNumber). Throws DocumentError on any failure; FILENAME may then be
// incomplete.
void SaveLoop(const std::string& FILENAME, const SaveContent& content, ProgressIndicator& StatusBar);
// The same, into a file open for writing, which it closes.
void SaveLoop(RhythmFile& file, const SaveContent& content, ProgressIndicator& StatusBar);

}  // namespace tabulon
