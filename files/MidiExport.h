// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A rhythm as a Standard MIDI File (format 1, 480 ticks a quarter note), for finishing it
// in a sequencer: a first track with the title, tempo, time signature and copyright, then
// one track per layer a listener hears, with every note of one pass of the loop at the
// tick where the loop plays it. The file ends exactly at the loop's end, so a sequencer
// loops it without a gap.
//
// Built-in instruments play on channel 10 on the General MIDI percussion key of
// MidiDrumKeys.h; each imported sound gets a channel of its own (1-9, then 11-16, shared
// round again past fifteen) and plays key 60 moved by its pitch ratio in semitones.
// Velocity is 127 x sqrt(G / G_full), G the loudness the mix gives the note and G_full that
// of a full note, as a General MIDI synthesiser plays velocity v at about (v / 127)^2 of
// full amplitude. Pan is controller 10, sent at a note when it differs from the track's
// previous one; on channel 10, shared by every built-in layer, only when one layer alone
// plays there. A note lasts as long as its sound (the layer's shaped sample at the note's
// pitch, rounded up to a whole MIDI tick), less where the next note on its key starts
// sooner or the loop ends, and sits at its feel, rounded to the nearest MIDI tick.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DocumentContent.h"
#include "DocumentRenderer.h"

namespace tabulon {

class LoopInfo;
class clsSongStructure;

// Ticks per quarter note, which is a beat: whole ticks for 3 and for 4 ticks a beat.
inline constexpr int kMidiTicksPerBeat = 480;

// The velocity (0..127) of a note of applied volume v (layer volume x note volume), from
// the same loudness the mixing gives its paste: 127 for a full note, 0 for one that adds
// nothing to the loop; every audible note gets at least 1.
int midiVelocityFor(float appliedVolume);

// The file for a rhythm held in memory: its structure and texts, and its layers in order,
// each with its strip settings (a muted strip leaves its layer out). Notes under review
// are in it while they sound.
std::vector<uint8_t> buildMidiFile(const clsSongStructure& song, const LoopInfo& info,
                                   std::span<const LayerToSave> layers);

// Writes that file to output so that output is either complete or untouched.
// Throws RenderError naming output.
void exportDocumentMidi(const clsSongStructure& song, const LoopInfo& info,
                        std::span<const LayerToSave> layers, const std::string& output);

// Opens the rhythm document as tabulon-render does and writes its MIDI file to output.
// Throws RenderError naming the document or the output.
void exportDocumentMidi(const std::string& document, const std::string& output,
                        RenderWarning warn = nullptr);

}  // namespace tabulon
