// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GuidedProposer.h"

#include <algorithm>
#include <cmath>

#include "NoteExpansion.h"
#include "RandomSource.h"
#include "SinglePrecision.h"
#include "clsNoteInfo.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

// How sharply a proposal prefers the notes most likely to fit (the power of the chance)
// and the notes that add more cells (the power of the count they add). Both high: the user
// hears the likeliest big steps first.
constexpr double kFitPower = 5.0;
constexpr double kGainPower = 3.0;
// Cells of one bar that a repeat across beats or ticks adds go together (a hihat on one
// beat is on the others too): the chance of n such cells is their joint chance to the power
// 1 / n^kTogether. Across bars the cells are taken as independent.
constexpr double kTogether = 0.65;
// A note whose very cells were deleted before keeps this share of its weight.
constexpr double kDeletedAgain = 0.02;
// Log-odds added to a place in the bar (every bar) and to a tick of the beat (every beat)
// for each kept note that adds a cell there; taken off a place for each lone deleted cell.
constexpr double kKeptPlace = 1.7;
constexpr double kKeptTick = 0.75;
constexpr double kMissedPlace = 1.7;
// The most a single miss takes off a cell's log-odds.
constexpr double kLoneMiss = 5.0;
// Starting shares of the repeats and the weight, in notes, of that start; a deleted
// repeated note counts three times against its repeat.
constexpr double kStartAllBars = 0.9;
constexpr double kStartAllTicks = 0.05;
constexpr double kStartWeight = 1.0;
constexpr double kDeletedWeight = 3.0;

// Starting share of notes repeated on every beat: hihats keep time on every beat, kicks
// often (four on the floor), snares and other percussion seldom.
double startAllBeats(InstrumentFamily family) {
    switch (family) {
    case InstrumentFamily::Kick: return 0.25;
    case InstrumentFamily::Snare: return 0.15;
    case InstrumentFamily::Hihat: return 0.6;
    case InstrumentFamily::Other: return 0.05;
    }
    return 0.05;
}

double logit(double p) { return std::log(p / (1.0 - p)); }
double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

int cellCount(const RhythmShape& s) { return int(s.Bars) * s.BeatsPerBar * s.TicksPerBeat; }
int cellOf(const RhythmShape& s, int bar, int beat, int tick) {
    return ((bar - 1) * s.BeatsPerBar + (beat - 1)) * s.TicksPerBeat + (tick - 1);
}
int placeOf(const RhythmShape& s, int cell) { return cell % (s.BeatsPerBar * s.TicksPerBeat); }
int tickOf(const RhythmShape& s, int cell) { return cell % s.TicksPerBeat; }

// The cells a note at this place with these repeats covers, sorted: the same expansion the
// mixing uses.
std::vector<int> cellsOf(const RhythmShape& s, int bar, int beat, int tick, bool allBars, bool allBeats,
                         bool allTicks) {
    clsNoteInfo note;
    note.setRootBar(int16_t(bar));
    note.setBeat(int16_t(beat));
    note.setTick(int16_t(tick));
    note.setAllBars(allBars);
    note.setAllBeats(allBeats);
    note.setAllTicks(allTicks);
    std::vector<int> cells;
    forEachGridPosition(note, s.Bars, s.BeatsPerBar, s.TicksPerBeat, [&](GridPosition at) {
        if (at.bar >= 1 && at.bar <= s.Bars && at.beat >= 1 && at.beat <= s.BeatsPerBar && at.tick >= 1 &&
            at.tick <= s.TicksPerBeat)
            cells.push_back(cellOf(s, at.bar, at.beat, at.tick));
    });
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

std::vector<int> cellsOf(const RhythmShape& s, const clsNoteInfo& note) {
    return cellsOf(s, note.RootBar(), note.Beat(), note.Tick(), note.AllBars(), note.AllBeats(), note.AllTicks());
}

// The cells the layer's settled notes cover (mutants and the note `except` left out).
std::vector<bool> heldCells(const clsTrack& layer, const RhythmShape& s, const clsNoteInfo* except = nullptr) {
    std::vector<bool> held(size_t(cellCount(s)), false);
    for (const auto& note : layer.ExistingNotes()) {
        if (note->IsMutant() || note.get() == except) continue;
        for (int cell : cellsOf(s, *note)) held[size_t(cell)] = true;
    }
    return held;
}

}  // namespace

bool LayerHasFreeCell(const clsTrack& layer, const RhythmShape& shape) {
    const std::vector<bool> held = heldCells(layer, shape);
    return std::find(held.begin(), held.end(), false) != held.end();
}

namespace {

enum class BeatWeight { Strong, Middle, Weak };
enum class TickPlace { OnBeat, Eighth, Sixteenth, Triplet };

BeatWeight beatWeight(int beat, int beats) {
    if (beat == 1) return BeatWeight::Strong;
    // Four beats: the third is the half bar. Five: counted 3 + 2, the fourth starts the 2.
    if ((beats == 4 && beat == 3) || (beats == 5 && beat == 4)) return BeatWeight::Middle;
    return BeatWeight::Weak;
}

TickPlace tickPlace(int tick, int ticks) {
    if (tick == 1) return TickPlace::OnBeat;
    if (ticks == 4) return tick == 3 ? TickPlace::Eighth : TickPlace::Sixteenth;
    return TickPlace::Triplet;
}

}  // namespace

double GuidedProposer::MetricPrior(InstrumentFamily family, int beat, int tick, const RhythmShape& shape) {
    const BeatWeight weight = beatWeight(beat, shape.BeatsPerBar);
    const TickPlace place = tickPlace(tick, shape.TicksPerBeat);
    struct Habit { double strong, middle, weak, eighth, sixteenth, triplet; };
    // Bass drum on beat 1 about 0.91 and on the half bar about 0.64; snare on the backbeats
    // about 0.87; cymbals on the eighths about 0.65 and on sixteenth off-beats about 0.15.
    static constexpr Habit kick{0.91, 0.64, 0.30, 0.20, 0.08, 0.15};
    static constexpr Habit snare{0.05, 0.12, 0.87, 0.12, 0.10, 0.12};
    static constexpr Habit hihat{0.75, 0.70, 0.70, 0.65, 0.15, 0.35};
    static constexpr Habit other{0.50, 0.45, 0.40, 0.35, 0.20, 0.30};
    const Habit& h = family == InstrumentFamily::Kick    ? kick
                     : family == InstrumentFamily::Snare ? snare
                     : family == InstrumentFamily::Hihat ? hihat
                                                         : other;
    switch (place) {
    case TickPlace::OnBeat:
        return weight == BeatWeight::Strong ? h.strong : weight == BeatWeight::Middle ? h.middle : h.weak;
    case TickPlace::Eighth: return h.eighth;
    case TickPlace::Sixteenth: return h.sixteenth;
    case TickPlace::Triplet: return h.triplet;
    }
    return h.sixteenth;
}

double GuidedProposer::Rate::value(double start) const {
    return (start * kStartWeight + kept) / (kStartWeight + kept + keptNot + kDeletedWeight * deleted);
}

bool GuidedProposer::sameSound(const LayerMemory& memory, const clsTrack& layer) {
    return memory.source == layer.SourcePath() && memory.sourceType == layer.SourceType() &&
           memory.sampleCount == layer.SampleCount();
}

GuidedProposer::LayerMemory& GuidedProposer::memoryFor(const clsTrack& layer, const RhythmShape& shape) {
    auto found = memory_.find(&layer);
    if (found != memory_.end()) {
        const RhythmShape& s = found->second.shape;
        if (sameSound(found->second, layer) && s.Bars == shape.Bars && s.BeatsPerBar == shape.BeatsPerBar &&
            s.TicksPerBeat == shape.TicksPerBeat)
            return found->second;
        memory_.erase(found);  // a new structure or sound: what was learnt no longer applies
    }
    LayerMemory& memory = memory_[&layer];
    memory.shape = shape;
    memory.source = layer.SourcePath();
    memory.sourceType = layer.SourceType();
    memory.sampleCount = layer.SampleCount();
    memory.family = familyOfLayer(layer);
    memory.cellShift.assign(size_t(cellCount(shape)), 0.0);
    memory.placeShift.assign(size_t(shape.BeatsPerBar * shape.TicksPerBeat), 0.0);
    memory.tickShift.assign(size_t(shape.TicksPerBeat), 0.0);
    return memory;
}

GuidedProposer::LayerMemory* GuidedProposer::knownMemory(const clsTrack& layer) {
    auto found = memory_.find(&layer);
    if (found != memory_.end()) {
        if (sameSound(found->second, layer)) return &found->second;
        memory_.erase(found);
    }
    // A note reviewed on a layer that has had no proposal yet (an old note edited): learn
    // from it in the layer's own structure.
    if (const clsSongStructure* song = layer.SongStructure())
        return &memoryFor(layer, RhythmShape{song->Bars(), song->BeatsPerBar(), song->TicksPerBeat()});
    return nullptr;
}

double GuidedProposer::cellChance(const LayerMemory& memory, int cell) const {
    const RhythmShape& s = memory.shape;
    const int place = placeOf(s, cell);
    const int beat = place / s.TicksPerBeat + 1;
    const int tick = place % s.TicksPerBeat + 1;
    const double prior = MetricPrior(memory.family, beat, tick, s);
    const double x = logit(prior) + memory.placeShift[size_t(place)] + memory.tickShift[size_t(tick - 1)] +
                     memory.cellShift[size_t(cell)];
    return std::clamp(logistic(x), 1e-4, 1.0 - 1e-4);
}

double GuidedProposer::AllBarsRate(const clsTrack& layer) const {
    auto found = memory_.find(&layer);
    return found == memory_.end() ? kStartAllBars : found->second.allBars.value(kStartAllBars);
}

std::vector<GuidedProposer::Candidate> GuidedProposer::Candidates(const clsTrack& layer, const RhythmShape& shape,
                                                                  const ProposalOptions& options) {
    LayerMemory& memory = memoryFor(layer, shape);
    const std::vector<bool> held = heldCells(layer, shape);
    std::vector<double> chance(held.size());
    for (size_t c = 0; c < held.size(); ++c) chance[c] = cellChance(memory, int(c));

    const bool oneBar = shape.Bars == 1;
    const double barsRate = memory.allBars.value(kStartAllBars);
    const double beatsRate = memory.allBeats.value(startAllBeats(memory.family));
    const double ticksRate = memory.allTicks.value(kStartAllTicks);

    std::vector<Candidate> out;
    for (int allBars = 0; allBars <= 1; ++allBars) {
        if (oneBar ? !allBars : (options.SingleNotes && allBars)) continue;
        for (int allBeats = 0; allBeats <= 1; ++allBeats) {
            if (options.SingleNotes && allBeats) continue;
            for (int allTicks = 0; allTicks <= 1; ++allTicks) {
                if (options.SingleNotes && allTicks) continue;
                double repeats = 1.0;
                if (!oneBar && !options.SingleNotes) repeats *= allBars ? barsRate : 1.0 - barsRate;
                if (!options.SingleNotes) {
                    repeats *= allBeats ? beatsRate : 1.0 - beatsRate;
                    repeats *= allTicks ? ticksRate : 1.0 - ticksRate;
                }
                // A repeated note sounds the same from whichever place of its range it starts;
                // it is offered once, from the first.
                for (int bar = 1; bar <= (allBars ? 1 : shape.Bars); ++bar)
                    for (int beat = 1; beat <= (allBeats ? 1 : shape.BeatsPerBar); ++beat)
                        for (int tick = 1; tick <= (allTicks ? 1 : shape.TicksPerBeat); ++tick) {
                            const std::vector<int> cells = cellsOf(shape, bar, beat, tick, allBars, allBeats, allTicks);
                            double fit = 1.0;
                            int adds = 0;
                            for (int cell : cells)
                                if (!held[size_t(cell)]) {
                                    fit *= chance[size_t(cell)];
                                    ++adds;
                                }
                            if (adds == 0) continue;  // the layer already holds every cell of it
                            if (adds > 1 && (allBeats || allTicks))
                                fit = std::pow(fit, 1.0 / std::pow(double(adds), kTogether));
                            double weight = repeats * std::pow(fit, kFitPower) * std::pow(double(adds), kGainPower);
                            if (std::find(memory.deleted.begin(), memory.deleted.end(), cells) != memory.deleted.end())
                                weight *= kDeletedAgain;
                            out.push_back(Candidate{int16_t(bar), int16_t(beat), int16_t(tick), bool(allBars),
                                                    bool(allBeats), bool(allTicks), weight});
                        }
            }
        }
    }
    return out;
}

Proposal GuidedProposer::Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                                 RandomSource& random) {
    Proposal proposal;
    if (!options.NormalNotes) {
        const double r1 = random.next();
        const double r2 = random.next();
        proposal.Volume = mixcore::to_single(0.35 + 0.3 * r1);
        proposal.Pan = mixcore::to_single(2.0 * r2 - 1.0);
    }
    const std::vector<Candidate> candidates = Candidates(layer, shape, options);
    double total = 0.0;
    for (const Candidate& c : candidates) total += c.Weight;
    const double r = random.next();
    const Candidate* chosen = nullptr;
    if (total > 0.0) {
        double sum = 0.0;
        const double point = r * total;
        for (const Candidate& c : candidates) {
            sum += c.Weight;
            if (c.Weight > 0.0) chosen = &c;
            if (sum > point) break;
        }
    }
    if (chosen == nullptr) {
        // The layer already holds every cell a note could cover: any single place will do,
        // as long as no note of the layer already sounds at exactly those cells.
        const int cells = cellCount(shape);
        const int start = std::min(int(r * cells), cells - 1);
        for (int i = 0; i < cells; ++i) {
            const int cell = (start + i) % cells;
            const int bar = cell / (shape.BeatsPerBar * shape.TicksPerBeat) + 1;
            const int beat = placeOf(shape, cell) / shape.TicksPerBeat + 1;
            const int tick = tickOf(shape, cell) + 1;
            const bool allBars = shape.Bars == 1;
            const std::vector<int> mine = cellsOf(shape, bar, beat, tick, allBars, false, false);
            bool same = false;
            for (const auto& note : layer.ExistingNotes())
                if (!note->IsMutant() && cellsOf(shape, *note) == mine) same = true;
            if (!same || i == cells - 1) {
                proposal.Bar = int16_t(bar);
                proposal.Beat = int16_t(beat);
                proposal.Tick = int16_t(tick);
                proposal.AllBars = allBars;
                break;
            }
        }
        return proposal;
    }
    proposal.Bar = chosen->Bar;
    proposal.Beat = chosen->Beat;
    proposal.Tick = chosen->Tick;
    proposal.AllBars = chosen->AllBars;
    proposal.AllBeats = chosen->AllBeats;
    proposal.AllTicks = chosen->AllTicks;
    return proposal;
}

void GuidedProposer::learnMiss(LayerMemory& memory, const std::vector<int>& cells, const std::vector<bool>& held) {
    const RhythmShape& s = memory.shape;
    std::vector<int> fresh;
    for (int cell : cells)
        if (!held[size_t(cell)]) fresh.push_back(cell);
    if (fresh.empty()) return;
    // At least one of the new cells does not belong. Each cell's chance becomes the chance
    // that it belongs while not all of them do; a lone cell is as good as ruled out.
    double all = 1.0;
    std::vector<double> chance;
    for (int cell : fresh) {
        chance.push_back(cellChance(memory, cell));
        all *= chance.back();
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        const double q = chance[i];
        const double after = std::max((q - all) / (1.0 - all), 1e-6);
        memory.cellShift[size_t(fresh[i])] += std::max(logit(after) - logit(q), -kLoneMiss);
    }
    if (fresh.size() == 1) memory.placeShift[size_t(placeOf(s, fresh[0]))] -= kMissedPlace;
}

void GuidedProposer::learnKeep(LayerMemory& memory, const std::vector<int>& cells, const std::vector<bool>& held) {
    const RhythmShape& s = memory.shape;
    std::vector<bool> placeSeen(memory.placeShift.size(), false), tickSeen(memory.tickShift.size(), false);
    for (int cell : cells) {
        if (held[size_t(cell)]) continue;
        const size_t place = size_t(placeOf(s, cell)), tick = size_t(tickOf(s, cell));
        if (!placeSeen[place]) memory.placeShift[place] += kKeptPlace;
        if (!tickSeen[tick]) memory.tickShift[tick] += kKeptTick;
        placeSeen[place] = tickSeen[tick] = true;
    }
}

void GuidedProposer::NoteKept(const clsTrack& layer, const clsNoteInfo& note) {
    LayerMemory* memory = knownMemory(layer);
    if (memory == nullptr) return;
    const RhythmShape& s = memory->shape;
    learnKeep(*memory, cellsOf(s, note), heldCells(layer, s, &note));
    if (s.Bars > 1) (note.AllBars() ? memory->allBars.kept : memory->allBars.keptNot)++;
    (note.AllBeats() ? memory->allBeats.kept : memory->allBeats.keptNot)++;
    (note.AllTicks() ? memory->allTicks.kept : memory->allTicks.keptNot)++;
}

void GuidedProposer::NoteDeleted(const clsTrack& layer, const clsNoteInfo& note) {
    LayerMemory* memory = knownMemory(layer);
    if (memory == nullptr) return;
    const RhythmShape& s = memory->shape;
    const std::vector<int> cells = cellsOf(s, note);
    learnMiss(*memory, cells, heldCells(layer, s, &note));
    memory->deleted.push_back(cells);
    if (s.Bars > 1 && note.AllBars()) memory->allBars.deleted++;
    if (note.AllBeats()) memory->allBeats.deleted++;
    if (note.AllTicks()) memory->allTicks.deleted++;
}

void GuidedProposer::NoteMoved(const clsTrack& layer, const clsNoteInfo& note, int16_t beforeBar,
                               int16_t beforeBeat, int16_t beforeTick) {
    LayerMemory* memory = knownMemory(layer);
    if (memory == nullptr) return;
    // The place it had did not suit: learnt as a miss there. Keeping it later teaches the new place.
    const RhythmShape& s = memory->shape;
    const std::vector<int> cells =
        cellsOf(s, beforeBar, beforeBeat, beforeTick, note.AllBars(), note.AllBeats(), note.AllTicks());
    learnMiss(*memory, cells, heldCells(layer, s, &note));
    memory->deleted.push_back(cells);
}

void GuidedProposer::LayerRemoved(const clsTrack& layer) { memory_.erase(&layer); }

void GuidedProposer::Reset() { memory_.clear(); }

}  // namespace tabulon
