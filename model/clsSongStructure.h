// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The shape and clock of the rhythm: bars, beats per bar, ticks per beat and tempo. Owns
// the engine's master loop allocation, converts grid positions into frames and owns the
// beat clicks.
#pragma once

#include <cstdint>
#include <vector>

namespace tabulon {

class RhythmFile;
class WaveResourceProvider;

// One click sample ready for pasting.
struct ClickRecord {
    std::vector<int16_t> SampleData;
    int32_t SampleCount = 0;  // 0: no click (missing or unreadable resource), nothing pasted
    int16_t SampleChannels = 0;
    int32_t Position = 0;     // frame of the last paste
    float Volume = 0.0f;      // volume of the next paste
    float Pan = 0.0f;
    float PitchRatio = 1.0f;
};

// A document's structure record as read and checked, before the loop is reallocated for it.
struct StructureRecord {
    int16_t Bars = 0;
    int16_t BeatsPerBar = 0;
    int16_t TicksPerBeat = 0;
    int16_t Tempo = 0;
    float MetroVolume = 0.0f;
};

class clsSongStructure {
public:
    clsSongStructure();
    ~clsSongStructure();  // frees the engine's buffers
    clsSongStructure(const clsSongStructure&) = delete;
    clsSongStructure& operator=(const clsSongStructure&) = delete;

    // Reads the structure record at the file's position and reallocates the loop for it;
    // the metronome reads off afterwards. Throws FormatError for a shape or tempo outside
    // the ranges the system uses (the structure is then unchanged).
    void OpenObject(RhythmFile& file);
    void SaveObject(RhythmFile& file) const;
    // OpenObject in two steps, so that a whole document can be checked before the loop
    // changes: ReadRecord only reads and checks (throwing FormatError as OpenObject does);
    // ApplyRecord takes the record over and reallocates the loop.
    static StructureRecord ReadRecord(RhythmFile& file);
    void ApplyRecord(const StructureRecord& record);

    // Length of one tick in frames.
    int32_t UnitDelay() const;

    int16_t Tempo() const { return Tempo_; }
    int16_t Bars() const { return Bars_; }
    int16_t BeatsPerBar() const { return BeatsPerBar_; }
    int16_t TicksPerBeat() const { return TicksPerBeat_; }
    int32_t LoopLength() const { return LoopLength_; }

    float MetroVolume() const { return MetroVolume_; }
    void setMetroVolume(float v);

    bool MetronomeOn() const { return MetronomeOn_; }
    // Pastes the clicks on every beat (on) or takes them out again (off).
    void setMetronomeOn(bool on);

    // The swing (percent) chosen for a rhythm none of whose notes sounds on an off-tick yet,
    // which new notes take: the notes carry a rhythm's swing once they exist, so it is not
    // stored.
    int16_t ChosenSwing() const { return ChosenSwing_; }
    void setChosenSwing(int16_t percent) { ChosenSwing_ = percent; }

    // The frame at which grid position (Bar, Beat, Tick) starts, clamped into the loop.
    // sNormPos is carried for the note being placed and does not affect the result: the
    // note's offset from its grid position is added by notePasteFrame (NoteFeel.h).
    int32_t GetAbsPos(int16_t Bar, int16_t Beat, int16_t Tick, float sNormPos = 0.0f) const;

    // Sets the shape and tempo and allocates a fresh, silent loop. The new loop holds no
    // clicks, so the metronome reads off afterwards.
    void SetStructure(int16_t nBars, int16_t nBeats, int16_t nTicks, int16_t nTempo);
    void FreeStructure();

    // Fills the two click records from the resources "ACCENT" and "REGULAR"; a missing or
    // unreadable image leaves that click silent.
    void LoadMetronome(const WaveResourceProvider& resources);
    void LoadMetronome();  // from the program's own resources

    const ClickRecord& AccentClick() const { return AccentClick_; }
    const ClickRecord& RegularClick() const { return RegularClick_; }

    // Frames per beat at a tempo, rounded half to even.
    static int32_t BeatLengthFor(int16_t tempo);

private:
    void RebuildStructure();
    void pasteClicks();

    int16_t Bars_ = 0;
    int16_t BeatsPerBar_ = 0;
    int16_t TicksPerBeat_ = 0;
    int32_t LoopLength_ = 0;
    int16_t Tempo_ = 0;
    float MetroVolume_ = 1.0f;
    ClickRecord AccentClick_;
    ClickRecord RegularClick_;
    bool MetronomeOn_ = false;
    int16_t ChosenSwing_ = 0;
};

}  // namespace tabulon
