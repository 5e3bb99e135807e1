// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ListenerSimulation.h"

#include <algorithm>
#include <cmath>

#include "NoteExpansion.h"
#include "RandomSource.h"
#include "clsNoteInfo.h"

namespace tabulon {
namespace {

// Plays out listening sessions against a target groove and condenses their results into medians
// and means. Grid positions are flattened to cell numbers from 0, in the same order as
// GrooveLayer::cells, so a note's cells can index both the target and the held cells directly.
// Each pass of run draws a layer, adds the proposed note to it, then keeps, shifts or removes that
// note and tells the proposer which. The layers and the proposer are reused between runs, so run
// first clears both.
int cellOf(const RhythmShape& s, GridPosition at) {
    return ((at.bar - 1) * s.BeatsPerBar + (at.beat - 1)) * s.TicksPerBeat + (at.tick - 1);
}

// Computed from the note's present root, so it has to be called again after the root is moved.
std::vector<int> cellsOf(const RhythmShape& s, const clsNoteInfo& note) {
    std::vector<int> cells;
    forEachGridPosition(note, s.Bars, s.BeatsPerBar, s.TicksPerBeat,
                        [&](GridPosition at) { cells.push_back(cellOf(s, at)); });
    return cells;
}

// What the note would add to held: none when it adds nothing or any added cell is off target.
bool fits(const std::vector<int>& cells, const std::vector<bool>& held, const std::vector<bool>& target) {
    // Stays false when every cell is held already, so a note that only duplicates kept ones is
    // refused although it hits no wrong cell.
    bool adds = false;
    for (int c : cells) {
        if (held[size_t(c)]) continue;
        if (!target[size_t(c)]) return false;
        adds = true;
    }
    return adds;
}

// The note's root moved by step ticks along the loop, wrapping at its ends.
void shiftRoot(clsNoteInfo& note, const RhythmShape& s, int step) {
    const int total = int(s.Bars) * s.BeatsPerBar * s.TicksPerBeat;
    const int at = cellOf(s, GridPosition{note.RootBar(), note.Beat(), note.Tick()});
    // The second modulo handles a step below zero: in a loop of 16 cells, cell 0 moved by -1 gives
    // (-1 + 16) % 16 = 15, the last tick.
    const int to = ((at + step) % total + total) % total;
    // The inverse of cellOf. With 4 beats of 4 ticks, cell 22 becomes bar 22 / 16 + 1 = 2, beat 5
    // % 4 + 1 = 2 and tick 22 % 4 + 1 = 3.
    note.setRootBar(int16_t(to / (s.BeatsPerBar * s.TicksPerBeat) + 1));
    note.setBeat(int16_t(to / s.TicksPerBeat % s.BeatsPerBar + 1));
    note.setTick(int16_t(to % s.TicksPerBeat + 1));
}

}  // namespace

// Keeps a reference to the groove, which must outlive the simulation. Layers are made in the
// groove's order, so one index serves both lists.
ListenerSimulation::ListenerSimulation(const Groove& groove) : groove_(groove) {
    for (const GrooveLayer& g : groove.layers) {
        auto layer = std::make_unique<clsTrack>();
        layer->setIsAdded(false);  // nothing is mixed: the listener judges cells, not sound
        layer->LoadTrackWave(g.key, true);
        layers_.push_back(std::move(layer));
    }
}

RunResult ListenerSimulation::run(NoteProposer& proposer, RandomSource& random, const ListenerOptions& options) {
    const RhythmShape& shape = groove_.shape;
    const size_t cells = size_t(shape.Bars) * size_t(shape.BeatsPerBar * shape.TicksPerBeat);
    const size_t count = layers_.size();
    proposer.Reset();
    for (auto& layer : layers_)
        while (layer->NoteCount() > 0) layer->RemoveNoteByIndex(layer->NoteCount());

    // The union of the cells of the kept notes, per layer. It holds target cells only, because a
    // note must pass fits before its cells are entered.
    std::vector<std::vector<bool>> held(count, std::vector<bool>(cells, false));
    std::vector<int> missing(count, 0);
    // These two counts give the F1 score below. With 10 target hits, 8 held give 16 / 18 = 0.89
    // and 9 held give 18 / 19 = 0.95, so such a groove is close at 9.
    int targetHits = 0, heldHits = 0;
    for (size_t l = 0; l < count; ++l) {
        missing[l] = int(std::count(groove_.layers[l].cells.begin(), groove_.layers[l].cells.end(), true));
        targetHits += missing[l];
    }

    RunResult result;
    // Without this, a target with no hits would count as exact after the first proposal, since 0
    // held equals 0 wanted. It also covers a groove without layers, where there is nothing to draw
    // from.
    if (targetHits == 0) return result;
    const ProposalOptions normal{};
    for (int proposals = 1; proposals <= options.limit; ++proposals) {
        // The random-layer button: one draw picks any layer, finished or not.
        const size_t turn = size_t(std::floor(double(random.next()) * double(float(count))));
        clsTrack& layer = *layers_[turn];
        const std::vector<bool>& target = groove_.layers[turn].cells;
        // Draws from the same generator as the choice of layer, so changing the order or number of
        // draws changes every later proposal of the run.
        const Proposal p = proposer.Propose(layer, shape, normal, random);
        clsNoteInfo& note = layer.AddNoteByPos(p.Bar, p.Beat, p.Tick, p.Volume, p.Pan, 1.0f, p.AllBars, true,
                                               p.AllBeats, p.AllTicks, 0);
        bool keep = fits(cellsOf(shape, note), held[turn], target);
        if (!keep && options.moves) {
            // Needed twice: to undo a shift that does not fit, and to tell the proposer where a
            // moved note came from.
            const int16_t bar = note.RootBar(), beat = note.Beat(), tick = note.Tick();
            for (int step : {-1, +1}) {
                shiftRoot(note, shape, step);
                if (fits(cellsOf(shape, note), held[turn], target)) {
                    keep = true;
                    ++result.moves;
                    proposer.NoteMoved(layer, note, bar, beat, tick);
                    break;
                }
                // Put back before the next try, so +1 counts from the proposed position and not
                // from the shifted one. If both fail, the note is deleted as it was proposed.
                note.setRootBar(bar);
                note.setBeat(beat);
                note.setTick(tick);
            }
        }
        if (keep) {
            note.setIsMutant(false);
            proposer.NoteKept(layer, note);
            // A kept note may overlap cells held before. Only new ones are counted, or heldHits
            // could reach targetHits too early.
            for (int c : cellsOf(shape, note))
                if (!held[turn][size_t(c)]) {
                    held[turn][size_t(c)] = true;
                    --missing[turn];
                    ++heldHits;
                }
        } else {
            // The proposer is told while the note is still in the layer. The note was added last,
            // so NoteCount() is its index.
            proposer.NoteDeleted(layer, note);
            layer.RemoveNoteByIndex(layer.NoteCount());
        }
        // Every held cell is a target cell, so F1 = 2 * held / (held + target).
        if (result.toClose == 0 && 2.0 * heldHits / double(heldHits + targetHits) >= 0.9) result.toClose = proposals;
        // Equal counts mean equal sets, since no held cell lies off target. F1 is then 1, so
        // toClose has been set by this pass at the latest.
        if (heldHits == targetHits) {
            result.toExact = proposals;
            break;
        }
    }
    return result;
}

namespace {

// Takes a copy because it sorts. An even count gives the mean of the middle pair, so 3 and 8 give
// 5.5.
double median(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0) return 0.0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

RunSummary summarize(const std::vector<RunResult>& runs, int limit) {
    RunSummary summary;
    if (runs.empty()) return summary;
    std::vector<int> close, exact;
    int moves = 0, within = 0;
    for (const RunResult& r : runs) {
        // Zero means not reached. Left as it is, it would sort as the fastest run, so the limit
        // stands in for it.
        close.push_back(r.toClose ? r.toClose : limit);
        exact.push_back(r.toExact ? r.toExact : limit);
        moves += r.moves;
        // The first test keeps unreached runs out, as their 0 would also pass as at most 100.
        if (r.toExact && r.toExact <= 100) ++within;
    }
    summary.medianClose = median(close);
    summary.medianExact = median(exact);
    summary.movesPerRun = double(moves) / double(runs.size());
    summary.shareWithin100 = double(within) / double(runs.size());
    return summary;
}

}  // namespace tabulon
