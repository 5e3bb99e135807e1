// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Stems: the loop taken apart into one file per heard layer (dry), the reverb return and the
// mix, all of one length and at the mix's output scale, so that added together they give
// the mix again (to within one step per stem, from rounding). Rendered from the rhythm in
// the engine, whose reverb must be up to date.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DocumentContent.h"

namespace tabulon {

class LoopInfo;
class clsSongStructure;

// A layer is heard when its notes are in the mix and its strip is not muted (a solo mutes
// the other strips).
bool isHeard(const LayerToSave& layer);

// The layer's name as its strip shows it: a built-in instrument's caption where the name
// is its key, the name without its padding, "Layer N" (N its number) when it has none.
std::string layerName(const LayerToSave& layer, int number);

// The stem of layers[index] in CD quality: that layer alone, without reverb, at output
// scale `scale` and with the mix's limiter gains (mixOutputScale() works both out), passes
// passes long (only the last fades out when the loop is not seamless, as in the mix). The
// other heard layers and the beat clicks are taken out of the engine's loop for the render
// and put back exactly afterwards.
std::vector<uint8_t> renderLayerStem(clsSongStructure& song, std::span<const LayerToSave> layers,
                                     std::size_t index, float scale, int passes = 1);

// The MIDI file of layers[index] alone (the rhythm's first track and that layer's).
std::vector<uint8_t> layerMidiFile(const clsSongStructure& song, const LoopInfo& info,
                                   std::span<const LayerToSave> layers, std::size_t index);

// Why folder cannot take stems (it exists and is not an empty folder), empty when it can.
std::string stemFolderRefusal(const std::string& folder);

// Writes the stems in CD quality into folder, which stemFolderRefusal accepts (made when
// missing): "NN Layer name.wav" for each heard layer (NN its number in the rhythm),
// "Reverb.wav" when reverbOn, "Mix.wav" (what the record command writes in CD quality, at
// the level the engine is set to: steady, with its limiter, or peak) and "Mix.mid" (the
// MIDI export). Every stem takes the mix's scale and, at the steady level, the mix's
// limiter gains frame by frame, so they add up to the mix however much the limiter cuts.
// Returns the names written. Throws std::runtime_error naming the file and the cause when
// one cannot be written; the files written before it and a folder it made are removed.
std::vector<std::string> writeStems(const std::string& folder, clsSongStructure& song, const LoopInfo& info,
                                    std::span<const LayerToSave> layers, bool reverbOn);

}  // namespace tabulon
