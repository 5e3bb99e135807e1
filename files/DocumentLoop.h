// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One seamless pass of a rhythm document as a live player sends it: the loop's values as
// they play (tails folded round the join, the stored reverb built), its length in beats,
// its tempo and the notes of its MIDI export in beats.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DocumentRenderer.h"
#include "mixcore.h"

namespace tabulon {

struct DocumentLoop {
    std::vector<int16_t> values;  // interleaved stereo at 44100 Hz
    int32_t frames = 0;
    int32_t bars = 0, beatsPerBar = 0;
    double beats = 0;  // bars x beats a bar
    double tempo = 0;  // beats per minute
    std::vector<mixcore_midi_event> midi;
};

class clsSongStructure;
class LoopInfo;
struct LayerToSave;

// The engine's loop as it is now (its reverb built), for the rhythm in memory: song and
// info, and its layers in order with their strip settings for the MIDI messages.
DocumentLoop currentLoop(const clsSongStructure& song, const LoopInfo& info, std::span<const LayerToSave> layers);

// Opens document into song as tabulon-render does and renders it seamlessly; while song
// lives the engine keeps the loop (master and reverb), so that play_start plays the same
// pass. Throws RenderError naming the document.
DocumentLoop renderDocumentLoop(const std::string& document, clsSongStructure& song, RenderWarning warn = nullptr);

}  // namespace tabulon
