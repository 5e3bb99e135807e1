// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One note of a layer: its grid position, repeat flags, volume, pan and pitch, and the
// bookkeeping that lets mixing take it out of the master loop exactly as it went in.
#pragma once

#include <cstdint>

namespace tabulon {

class RhythmFile;

class clsNoteInfo {
public:
    // Bytes of a note record in a rhythm document.
    static constexpr int kRecordSize = 37;
    // The lowest pitch ratio a note plays at: six octaves down. Lower ratios are no sound
    // anyone hears (the sample stretched into a rumble) and would make one paste cost
    // minutes; a lower positive ratio read from a document is raised to it.
    static constexpr float kLowestPitchRatio = 1.0f / 64.0f;

    // Reads or writes the thirteen stored fields at the file's position.
    void OpenObject(RhythmFile& file);
    void SaveObject(RhythmFile& file) const;

    // Reading clamps the volume into 0..1 and raises a tiny pitch ratio to the lowest.
    // Every write stores its value unchanged, except that the three grid fields live in
    // 8 bits: a value outside 0..255 throws OverflowError and leaves the field as it was.
    bool AllBars() const { return AllBars_; }
    void setAllBars(bool v) { AllBars_ = v; }
    bool AllBeats() const { return AllBeats_; }
    void setAllBeats(bool v) { AllBeats_ = v; }
    bool AllTicks() const { return AllTicks_; }
    void setAllTicks(bool v) { AllTicks_ = v; }
    int32_t StartPos() const { return StartPos_; }
    void setStartPos(int32_t v) { StartPos_ = v; }
    float Volume() const { return Volume_; }
    void setVolume(float v) { Volume_ = v; }
    float Pan() const { return Pan_; }
    void setPan(float v) { Pan_ = v; }
    float PitchRatio() const { return PitchRatio_; }
    void setPitchRatio(float v) { PitchRatio_ = v; }
    // The note's feel, its offset from the grid in ticks (NoteFeel.h), always within
    // -0.5..+0.5: a value read from a file is clamped (not a number gives 0), and a write
    // is clamped the same way. A value read and never written goes back to the file with
    // the very bits it was read with.
    float NormPos() const { return NormPos_; }
    void setNormPos(float v);
    bool IsApplied() const { return IsApplied_; }
    void setIsApplied(bool v) { IsApplied_ = v; }
    float AppliedVolume() const { return AppliedVolume_; }
    void setAppliedVolume(float v) { AppliedVolume_ = v; }
    float AppliedPan() const { return AppliedPan_; }
    void setAppliedPan(float v) { AppliedPan_ = v; }
    bool IsMutant() const { return IsMutant_; }
    void setIsMutant(bool v) { IsMutant_ = v; }
    int16_t RootBar() const { return RootBar_; }
    void setRootBar(int16_t v);
    int16_t Beat() const { return Beat_; }
    void setBeat(int16_t v);
    int16_t Tick() const { return Tick_; }
    void setTick(int16_t v);

    // The swing of the off-tick repeats of a note repeating every tick, in whole percent
    // of a tick (1..50; 0 for none), kept in NoteReserved1, which every note written before
    // holds as 0. A stored value outside 0..50 is no swing and is written back as read.
    int16_t RepeatSwing() const;
    void setRepeatSwing(int16_t percent);

    int32_t NoteReserved1() const { return NoteReserved1_; }
    int32_t NoteReserved2() const { return NoteReserved2_; }

private:
    uint8_t RootBar_ = 0;
    uint8_t Beat_ = 0;
    uint8_t Tick_ = 0;
    float NormPos_ = 0.0f;
    uint32_t StoredNormPos_ = 0;  // the bits SaveObject writes: as read, or as last written
    int32_t NoteReserved1_ = 0;
    int32_t NoteReserved2_ = 0;
    bool AllBeats_ = false;
    bool AllTicks_ = false;
    bool AllBars_ = false;
    int32_t StartPos_ = 0;
    float Volume_ = 0.0f;
    float Pan_ = 0.0f;
    float PitchRatio_ = 0.0f;
    float AppliedVolume_ = 0.0f;
    float AppliedPan_ = 0.0f;
    bool IsApplied_ = false;
    bool IsMutant_ = false;
};

}  // namespace tabulon
