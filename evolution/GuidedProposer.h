// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Proposals that learn. Every possible note of a layer (a place and its repeats) is weighed
// by how likely all the cells it would add belong to the rhythm the user is after, times how
// many cells it adds; one draw then picks a note in proportion to those weights.
//
// How likely a cell is starts from the metric habits of the layer's family of instrument
// (kicks on the strong beats, snares on the backbeats, hihats on beats and off-beats) and
// moves with what the user does on that layer: kept places, and places at the same spot of
// the beat, become likelier; deleted places become unlikely and are proposed again only
// rarely. The share of notes repeated in every bar (and on every beat or tick) follows what
// the user keeps and deletes. Notes that would add nothing the layer does not already hold
// are never proposed. Volume and pan are drawn as the uniform proposer draws them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "InstrumentFamily.h"
#include "NoteProposer.h"

namespace tabulon {

class GuidedProposer : public NoteProposer {
public:
    Proposal Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                     RandomSource& random) override;

    void NoteKept(const clsTrack& layer, const clsNoteInfo& note) override;
    void NoteDeleted(const clsTrack& layer, const clsNoteInfo& note) override;
    void NoteMoved(const clsTrack& layer, const clsNoteInfo& note, int16_t beforeBar, int16_t beforeBeat,
                   int16_t beforeTick) override;
    void LayerRemoved(const clsTrack& layer) override;
    void Reset() override;

    // The chance that a hit of family lies on beat, tick of a bar of shape, before any
    // learning: the habits of popular-music drumming mapped onto 3 to 5 beats of 3 or 4 ticks.
    static double MetricPrior(InstrumentFamily family, int beat, int tick, const RhythmShape& shape);

    // Share of the weight the next proposal on layer gives to notes repeated in every bar (of
    // a rhythm of more than one bar), as learnt so far; the starting share for a layer not
    // yet seen.
    double AllBarsRate(const clsTrack& layer) const;

    // The weight each possible note of layer has now: its place, repeats and weight.
    struct Candidate {
        int16_t Bar, Beat, Tick;
        bool AllBars, AllBeats, AllTicks;
        double Weight;
    };
    std::vector<Candidate> Candidates(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options);

private:
    struct Rate {
        int kept = 0;       // kept notes with the repeat
        int keptNot = 0;    // kept notes without it
        int deleted = 0;    // deleted notes with the repeat
        double value(double start) const;
    };

    struct LayerMemory {
        RhythmShape shape;
        // The sound the layer had when its memory began: another sound (a changed
        // instrument, or a new layer where a removed one stood) starts afresh.
        std::string source;
        int16_t sourceType = 0;
        int32_t sampleCount = 0;
        InstrumentFamily family = InstrumentFamily::Other;
        std::vector<double> cellShift;   // per cell: what was learnt about that very cell (log-odds)
        std::vector<double> placeShift;  // per place in the bar (beat, tick), every bar alike
        std::vector<double> tickShift;   // per tick of the beat, every beat alike
        Rate allBars, allBeats, allTicks;
        std::vector<std::vector<int>> deleted;  // the cells of deleted notes, sorted
    };

    static bool sameSound(const LayerMemory& memory, const clsTrack& layer);
    LayerMemory& memoryFor(const clsTrack& layer, const RhythmShape& shape);
    LayerMemory* knownMemory(const clsTrack& layer);
    double cellChance(const LayerMemory& memory, int cell) const;
    // Takes in that a note with these cells did not belong: each of its new cells becomes
    // less likely, a lone cell very much so.
    void learnMiss(LayerMemory& memory, const std::vector<int>& cells, const std::vector<bool>& held);
    void learnKeep(LayerMemory& memory, const std::vector<int>& cells, const std::vector<bool>& held);

    std::map<const clsTrack*, LayerMemory> memory_;
};

}  // namespace tabulon
