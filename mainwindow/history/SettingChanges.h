// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The changes to the rhythm's settings: the reverb (off or a preset), the beat clicks, and
// the rhythm properties (structure, tempo and the rhythm's texts).
#pragma once

#include <functional>

#include <cstdint>
#include <vector>

#include "LoopInfo.h"
#include "RhythmChange.h"
#include "clsNoteInfo.h"

namespace tabulon {

// The reverb as its menu shows it: off, or on with a preset; the preset index stays when
// it is off (it is stored in documents and brought back by the toggle button).
struct ReverbState {
    bool On = false;
    int16_t Index = 0;
    bool operator==(const ReverbState&) const = default;

    static ReverbState Of(WindowHost& host);
    // Runs the reverb menu's commands until the menu shows this state.
    void ApplyTo(WindowHost& host) const;
};

class ReverbChange : public RhythmChange {
public:
    ReverbChange(WindowHost& host, ReverbState before, ReverbState after);

protected:
    void apply(bool forward) override;

private:
    ReverbState Before_;
    ReverbState After_;
};

class BeatClicksChange : public RhythmChange {
public:
    BeatClicksChange(WindowHost& host, bool on);

protected:
    void apply(bool forward) override;

private:
    bool On_;
};

// An option of the Options menu that the document keeps ("&Normal Notes", "&Single
// Notes"): switched on or off by toggling it through the window.
class OptionChange : public RhythmChange {
public:
    OptionChange(WindowHost& host, const QString& name, bool on, std::function<bool()> checked,
                 std::function<void()> toggle);

protected:
    void apply(bool forward) override;

private:
    bool On_;
    std::function<bool()> Checked_;
    std::function<void()> Toggle_;
};

// The rhythm's shape, tempo, texts and every layer's notes: what the properties dialog can
// change (a smaller shape folds or drops notes).
struct RhythmProperties {
    int16_t Bars = 1, Beats = 4, Ticks = 4, Tempo = 120;
    int16_t ChosenSwing = 0;
    LoopInfo Info;
    std::vector<std::vector<clsNoteInfo>> Notes;  // per layer, in layer order

    static RhythmProperties Of(WindowHost& host);
    bool operator==(const RhythmProperties& other) const;
    // Rebuilds the rhythm with these properties: every layer out of the mix, its notes
    // replaced, the loop reallocated, the clicks as they were, unmuted layers back in.
    void ApplyTo(WindowHost& host) const;
};

class PropertiesChange : public RhythmChange {
public:
    PropertiesChange(WindowHost& host, RhythmProperties before, RhythmProperties after);

protected:
    void apply(bool forward) override;

private:
    RhythmProperties Before_;
    RhythmProperties After_;
};

}  // namespace tabulon
