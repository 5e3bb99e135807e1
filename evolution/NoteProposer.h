// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What proposes a new note: the draws that make a proposal's position, volume, pan and
// repeats for one layer. The window (and the headless simulator) make the note from it and
// tell the proposer what the user did with it, so that a learning proposer can adapt.
#pragma once

#include <cstdint>

namespace tabulon {

class RandomSource;
class clsNoteInfo;
class clsTrack;

struct RhythmShape {
    int16_t Bars = 1;
    int16_t BeatsPerBar = 4;
    int16_t TicksPerBeat = 4;
};

// The two proposal options of the Options menu.
struct ProposalOptions {
    bool NormalNotes = false;  // volume 0.5 and pan 0
    bool SingleNotes = false;  // no repeats (a one-bar loop still repeats in its one bar)
};

struct Proposal {
    int16_t Bar = 1;
    int16_t Beat = 1;
    int16_t Tick = 1;
    float Volume = 0.5f;
    float Pan = 0.0f;
    bool AllBars = false;
    bool AllBeats = false;
    bool AllTicks = false;
    float NormPos = 0.0f;  // feel: the proposers leave it on the grid (ProposalFeel.h)
    int16_t RepeatSwing = 0;  // swing of the off-tick repeats of a note repeating every tick
    bool operator==(const Proposal&) const = default;
};

// Whether some cell of a rhythm of shape is not yet played by any note of layer (notes
// under review left out): only then can a proposal add a note the layer does not play.
bool LayerHasFreeCell(const clsTrack& layer, const RhythmShape& shape);

class NoteProposer {
public:
    virtual ~NoteProposer() = default;

    // Draws a proposal for layer in a rhythm of shape; every draw comes from random.
    virtual Proposal Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                             RandomSource& random) = 0;

    // What the user did with a note under review on layer. The note holds its final values
    // (for a move: the new place; before is the place it had).
    virtual void NoteKept(const clsTrack& /*layer*/, const clsNoteInfo& /*note*/) {}
    virtual void NoteDeleted(const clsTrack& /*layer*/, const clsNoteInfo& /*note*/) {}
    virtual void NoteMoved(const clsTrack& /*layer*/, const clsNoteInfo& /*note*/, int16_t /*beforeBar*/,
                           int16_t /*beforeBeat*/, int16_t /*beforeTick*/) {}
    // The layer is gone (deleted, or its rhythm closed): forget what was learnt about it.
    virtual void LayerRemoved(const clsTrack& /*layer*/) {}
    // A new or opened rhythm: forget everything.
    virtual void Reset() {}
};

}  // namespace tabulon
