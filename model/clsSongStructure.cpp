// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clsSongStructure.h"

#include <string>

#include "ModelErrors.h"
#include "Numerics.h"
#include "RhythmFile.h"
#include "SampleImage.h"
#include "SinglePrecision.h"
#include "WaveResourceProvider.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// The shapes and tempos a document may hold: those the rhythm properties offer.
bool plausibleStructure(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo) {
    return bars >= 1 && bars <= 4 && beats >= 3 && beats <= 5 && ticks >= 3 && ticks <= 4 &&
           tempo >= 80 && tempo <= 160;
}

// Fills the sample, pan and pitch of a click but leaves Volume and Position alone: setMetronomeOn
// sets Volume before pasting and pasteClick sets Position.
void loadClick(ClickRecord& click, std::span<const uint8_t> image) {
    PreparedSample sample;
    // The empty test comes first, so prepareSample only ever sees an image with bytes in it.
    if (image.empty() || prepareSample(image.data(), int64_t(image.size()), sample) != 0) {
        // A missing or unreadable click stays silent rather than stopping the program.
        click.SampleData.clear();
        click.SampleCount = 0;
        click.SampleChannels = 0;
    } else {
        // The count is taken before the move, because a moved-from vector no longer has a
        // dependable size.
        click.SampleCount = int32_t(sample.data.size());
        click.SampleData = std::move(sample.data);
        click.SampleChannels = sample.channels;
    }
    click.Pan = 0.0f;
    click.PitchRatio = 1.0f;
}

// Position is recorded even for a silent click; only the paste itself is skipped.
void pasteClick(ClickRecord& click, int32_t position) {
    click.Position = position;
    if (click.SampleCount <= 0) return;
    // Volume is scaled to percent in double precision and then narrowed, so 0.5 reaches the engine
    // as 50. A negative volume subtracts a click pasted earlier at the same place.
    paste_buffer(click.SampleData.data(), click.SampleCount, position, click.SampleChannels,
                 mixcore::to_single(double(click.Volume) * 100.0), click.Pan, click.PitchRatio);
}

}  // namespace

clsSongStructure::clsSongStructure() = default;

clsSongStructure::~clsSongStructure() { FreeStructure(); }

int32_t clsSongStructure::BeatLengthFor(int16_t tempo) {
    // 2646000 is 60 seconds of 44100 frames. Tempo 120 gives 22050 frames; tempo 96 gives 27562.5,
    // which rounds to the even 27562. The tempo must not be zero.
    return roundHalfEven(2646000.0 / double(tempo));
}

namespace {

struct LoopSize {
    int32_t beatLength;
    int32_t loopLength;
};

LoopSize loopSizeFor(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo) {
    // Looser than plausibleStructure: this refuses only values that would give an empty loop or a
    // zero divisor, whereas documents are held to the narrower ranges.
    if (bars < 1 || beats < 1 || ticks < 1 || tempo < 1)
        throw ModelError("a rhythm needs at least one bar, beat and tick and a positive tempo");
    int32_t beatLength = clsSongStructure::BeatLengthFor(tempo);
    // The rounded beat is multiplied, so the loop is a whole number of equal beats. Twelve beats
    // at tempo 96 make 12 x 27562 = 330744 frames, not 330750.
    return {beatLength, checkedMul32(beatLength, checkedMul16(bars, beats))};
}

// Without its buffers the engine would play and export silence; that is an error, never a
// result.
void allocateLoop(const LoopSize& size) {
    if (alloc_buffers(size.loopLength, size.beatLength) != 0)
        throw OutOfMemoryError("not enough memory to hold a loop of " + std::to_string(size.loopLength) + " frames");
}

}  // namespace

void clsSongStructure::FreeStructure() { free_buffers(); }

void clsSongStructure::SetStructure(int16_t nBars, int16_t nBeats, int16_t nTicks, int16_t nTempo) {
    LoopSize size = loopSizeFor(nBars, nBeats, nTicks, nTempo);  // throws before any change
    // The old buffers go before the new ones are requested, so two loops are not held at once. If
    // allocateLoop then throws, the old loop is already gone.
    FreeStructure();
    TicksPerBeat_ = nTicks;
    Bars_ = nBars;
    BeatsPerBar_ = nBeats;
    Tempo_ = nTempo;
    LoopLength_ = size.loopLength;
    MetronomeOn_ = false;  // the fresh loop holds no clicks
    allocateLoop(size);
}

void clsSongStructure::RebuildStructure() {
    // Works from the shape and tempo already in the fields, which ApplyRecord fills just before
    // calling.
    LoopSize size = loopSizeFor(Bars_, BeatsPerBar_, TicksPerBeat_, Tempo_);
    FreeStructure();
    LoopLength_ = size.loopLength;
    allocateLoop(size);
    MetronomeOn_ = false;
}

void clsSongStructure::OpenObject(RhythmFile& file) { ApplyRecord(ReadRecord(file)); }

StructureRecord clsSongStructure::ReadRecord(RhythmFile& file) {
    StructureRecord record;
    // The fields must be read in the order SaveObject writes them, including the loop length that
    // is thrown away.
    record.Bars = file.readInt16();
    record.BeatsPerBar = file.readInt16();
    record.TicksPerBeat = file.readInt16();
    file.readInt32();  // the stored loop length; recomputed from the tempo and shape
    record.Tempo = file.readInt16();
    record.MetroVolume = file.readFloat();
    // Only shape and tempo are checked here. The click volume passes through raw, and ApplyRecord
    // clamps it.
    if (!plausibleStructure(record.Bars, record.BeatsPerBar, record.TicksPerBeat, record.Tempo))
        throw FormatError("the rhythm structure " + std::to_string(record.Bars) + " x " +
                          std::to_string(record.BeatsPerBar) + " x " + std::to_string(record.TicksPerBeat) +
                          " at tempo " + std::to_string(record.Tempo) + " is not one the program uses");
    return record;
}

void clsSongStructure::ApplyRecord(const StructureRecord& record) {
    Bars_ = record.Bars;
    BeatsPerBar_ = record.BeatsPerBar;
    TicksPerBeat_ = record.TicksPerBeat;
    Tempo_ = record.Tempo;
    MetroVolume_ = clampVolume(record.MetroVolume);
    RebuildStructure();
}

void clsSongStructure::SaveObject(RhythmFile& file) const {
    file.writeInt16(Bars_);
    file.writeInt16(BeatsPerBar_);
    file.writeInt16(TicksPerBeat_);
    // Written to keep the record layout; ReadRecord skips this value.
    file.writeInt32(LoopLength_);
    file.writeInt16(Tempo_);
    file.writeFloat(MetroVolume_);
}

int32_t clsSongStructure::UnitDelay() const {
    // Computed straight from the tempo rather than from the rounded beat. Tempo 100 with 4 ticks
    // gives 600 ms / 4 = 150 ms, times 44.1 = 6615 frames.
    return roundHalfEven(60.0 / double(Tempo_) * 1000.0 / double(TicksPerBeat_) * 44.1);
}

void clsSongStructure::setMetroVolume(float v) { MetroVolume_ = clampVolume(v); }

int32_t clsSongStructure::GetAbsPos(int16_t Bar, int16_t Beat, int16_t Tick, float sNormPos) const {
    (void)sNormPos;
    const double L = double(LoopLength_);
    int16_t beatsInLoop = checkedMul16(BeatsPerBar_, Bars_);
    int16_t ticksInLoop = checkedMul16(beatsInLoop, TicksPerBeat_);
    // Grid numbers start at 1, and each level is rounded before the next is added. With 4 bars, 4
    // beats, 4 ticks at tempo 120 the loop has 352800 frames: bar 2 starts at 88200, its beat 3 at
    // 132300, and tick 2 of that at 137812.5, rounded to 137812.
    int32_t barPos = roundHalfEven(L / double(Bars_) * double(int32_t(Bar) - 1));
    int32_t beatPos = roundHalfEven(L / double(beatsInLoop) * double(int32_t(Beat) - 1) + double(barPos));
    int32_t tickPos = roundHalfEven(L / double(ticksInLoop) * double(int32_t(Tick) - 1) + double(beatPos));
    if (tickPos < 0) return 1;
    if (tickPos > LoopLength_) return LoopLength_;
    return tickPos;
}

void clsSongStructure::setMetronomeOn(bool on) {
    // Pasting adds to what the loop already holds, so a repeated call must not paste the clicks a
    // second time.
    if (on == MetronomeOn_) return;
    if (on) {
        MetronomeOn_ = true;
        // The volume is copied into the clicks at switch-on. A later setMetroVolume leaves these
        // copies alone, so switching off still knows what was mixed in.
        AccentClick_.Volume = MetroVolume_;
        RegularClick_.Volume = MetroVolume_;
    } else {
        // Take the clicks out with exactly the volume they went in with.
        MetronomeOn_ = false;
        AccentClick_.Volume = -AccentClick_.Volume;
        RegularClick_.Volume = -RegularClick_.Volume;
    }
    pasteClicks();
}

void clsSongStructure::pasteClicks() {
    if (Bars_ < 1 || BeatsPerBar_ < 1) return;  // no loop allocated yet
    const double L = double(LoopLength_);
    int16_t beatsInLoop = checkedMul16(BeatsPerBar_, Bars_);
    for (int32_t i = 0; i < Bars_; ++i) {
        // Uses the same formula and rounding as GetAbsPos, so a click lands on the same frame as a
        // note placed on that beat.
        int32_t barPos = roundHalfEven(L / double(Bars_) * double(i));
        pasteClick(AccentClick_, barPos);
        // Starts at 1 because the accent already covers the first beat of the bar. Four bars of
        // four beats get 4 accents and 12 regular clicks.
        for (int32_t j = 1; j < BeatsPerBar_; ++j) {
            int32_t beatPos = roundHalfEven(L / double(beatsInLoop) * double(j) + double(barPos));
            pasteClick(RegularClick_, beatPos);
        }
    }
}

void clsSongStructure::LoadMetronome(const WaveResourceProvider& resources) {
    // Load while the metronome is off: switching it off pastes whatever samples the records hold
    // at that moment, which cancels the clicks only if they are the ones that went in.
    loadClick(AccentClick_, resources.FindWave("ACCENT"));
    loadClick(RegularClick_, resources.FindWave("REGULAR"));
}

void clsSongStructure::LoadMetronome() { LoadMetronome(builtinWaveResources()); }

}  // namespace tabulon
