// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the rhythm properties dialog changes in the main window: a new rhythm or a new
// structure, the rhythm's texts, the captions of the rhythm panel and the saved flag. The
// window implements it; a test gives the dialog a stand-in.
#pragma once

#include <QString>
#include <cstdint>

namespace tabulon {

class LoopInfo;

class RhythmPropertiesTarget {
public:
    virtual ~RhythmPropertiesTarget() = default;
    // Replaces the rhythm by an empty one; false when the user cancelled at the
    // unsaved-changes question (nothing changed then).
    virtual bool NewFile(int16_t Tempo, int16_t Bars, int16_t Beats, int16_t Ticks) = 0;
    // Applies a new structure and tempo to the current rhythm.
    virtual void ResetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, int16_t Tempo) = 0;
    // The rhythm's texts.
    virtual LoopInfo& LoopInfo1() = 0;
    // Shows the captions of the rhythm panel's tempo and title labels and lays the window
    // out again (the title label's length changes).
    virtual void ShowRhythmCaptions(const QString& tempoInfo, const QString& title) = 0;
    virtual void setFileSaved(bool saved) = 0;
    // The rhythm's swing in percent (0..50), and setting it on every note (ticks 2 and 4
    // take it, the others go back on the grid). A target without notes has none.
    virtual int16_t Swing() { return 0; }
    virtual void setSwing(int16_t /*percent*/) {}
};

// The text with blanks (only blanks) removed at both ends.
QString TrimBlanks(const QString& text);
// "Tempo  :  120".
QString TempoInfoCaption(int16_t tempo);
// "Title  :  " + the title with blanks removed at both ends, in double quotation marks.
QString TitleCaption(const QString& title);

}  // namespace tabulon
