// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rhythm as a grid of square cells: one row per bar, one column per tick of a bar. A
// cell's blue shows how many notes of the audible layers fall on it, magenta markers show
// the note under review, and a green frame marks the beat that is playing. A note played
// early or late (its feel) stays in its cell; a small tick at the cell's left or right edge
// says so. Clicking a cell
// reports its place; clicking a bar number asks to play the loop from that bar.
//
// The display keeps no reference to the rhythm: its owner tells it the structure, feeds it
// notes one by one and tells it where the play position is. Everything is drawn in one
// paintEvent from the state held here, in logical pixels laid out from twips.
//
// All operations run on the thread that owns the widget; the play position arrives from
// the engine's thread and must be handed over before StartPlay or MoveBeat is called.
#pragma once

#include <QColor>
#include <QCursor>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "NoteGrid.h"

namespace tabulon {

class RandomSource;
class clsNoteInfo;

class LoopDisplay : public QWidget, public NoteGrid {
    Q_OBJECT
public:
    // A cell's place on the black surface, in twips from the surface's inner corner.
    struct CellRect {
        float Left, Right, Top, Bottom;
    };

    explicit LoopDisplay(QWidget* parent = nullptr);
    ~LoopDisplay() override;

    // Lays the grid out afresh for the shape, with every count 0 and every cell black, and
    // sets the control's own height. Play and mutant markers are left as they are.
    void SetStructure(int16_t Bars, int16_t Beats, int16_t Ticks);
    // Adds 1 to (or, RemoveActually, takes 1 from) the count of every cell the note
    // occupies, repeats wrapping around the loop; recolours the cells when Refresh.
    void AddNote(const clsNoteInfo& Note1, int16_t Bars, int16_t Beats, int16_t Ticks, bool Refresh,
                 bool RemoveActually) override;
    // Every count to 0; recolours when Refresh.
    void ClearNotes(bool Refresh);
    // Recolours every cell from the counts: black when empty, otherwise a blue from 62 up
    // to 255 for the fullest cells.
    void RefreshNotes();

    // Shows the note's cells as magenta markers; a click on any other cell is then reported.
    void SetMutant(const clsNoteInfo& Note1, int16_t Bars, int16_t Beats, int16_t Ticks);
    // Hides the markers. The muted state stays until the next SetMutant.
    void ClearMutants();
    // Turns the markers purple; cell clicks are no longer reported.
    void MuteMutants();
    bool MutantPresent() const { return MutantPresent_; }
    bool MutantsMuted() const { return MutantsMuted_; }

    // A random bar index from 0 to bars - 1, drawn from the program's generator.
    int16_t GetUnlockedBar();
    // The program's random generator; until set, the display seeds one of its own.
    void setRandomSource(RandomSource* random) { Random_ = random; }

    // Stores the position and marks it, leaving any earlier mark in place.
    void StartPlay(int16_t Bar, int16_t Beat, int16_t Tick);
    // Moves the mark from the stored position to the first tick of the beat.
    void MoveBeat(int16_t BarPos, int16_t BeatPos);
    // Wipes every play mark; cells and mutant markers stay.
    void StopPlay();
    // Repaints the control.
    void Refresh() { update(); }

    // Side of a cell and the gap around it, in twips; the next SetStructure uses them.
    float NoteSize() const { return NoteSize_; }
    void setNoteSize(float twips) { NoteSize_ = twips; }
    float NoteSpace() const { return NoteSpace_; }
    void setNoteSpace(float twips);
    float HalfSpace() const { return HalfSpace_; }
    // Empty space kept below the surface, in twips.
    float BottomGap() const { return BottomGap_; }
    void setBottomGap(float twips) { BottomGap_ = twips; }

    // ---- What the display holds, for its owner and for tests ---------------------------
    int16_t Bars() const { return Bars_; }
    int16_t Beats() const { return Beats_; }
    int16_t Ticks() const { return Ticks_; }
    int16_t PlayBar() const { return PlayBar_; }
    int16_t PlayBeat() const { return PlayBeat_; }
    int16_t PlayTick() const { return PlayTick_; }
    const std::vector<int16_t>& NoteCounts() const { return NoteCounts_; }
    // How many of a cell's notes are played early, and late.
    const std::vector<int16_t>& EarlyCounts() const { return EarlyCounts_; }
    const std::vector<int16_t>& LateCounts() const { return LateCounts_; }
    // The feel of the note under review: -1 early, 0 on the grid, 1 late.
    int MutantFeel() const { return MutantFeel_; }
    // The small tick at a cell's left (early) or right (late) edge.
    QRect FeelTickGeometry(int index, bool late) const;
    const std::vector<CellRect>& CellRects() const { return CellRects_; }
    // Index of the cell of (bar, beat, tick), each from 1.
    int CellIndex(int bar, int beat, int tick) const { return ((bar - 1) * Beats_ + (beat - 1)) * Ticks_ + (tick - 1); }
    // The colour a cell shows; it follows the counts only when they are refreshed.
    QColor CellColor(int index) const;
    // The cells the mutant markers cover, in the order they were laid; empty when hidden.
    std::vector<int> MutantCells() const;
    QColor MutantColor() const;
    // Cells marked as playing.
    std::vector<int> PlayMarks() const;

    // Cells outlined in white (the selected layer's, repeats included); the brightness of
    // the cells stays as the counts give it.
    void setOutlinedCells(std::vector<int> cells);
    const std::vector<int>& OutlinedCells() const { return OutlinedCells_; }
    // Each cell's tooltip (the layers that sound there), by cell index; empty: none.
    void setCellToolTips(std::vector<QString> tips);
    QString CellToolTip(int index) const;

    // Where things are, in logical pixels of the control.
    QRect SurfaceGeometry() const;
    QRect CellGeometry(int index) const;
    // The play mark around a cell: the gap half-way between it and its neighbours.
    QRect PlayMarkGeometry(int index) const;
    QRect BarLabelGeometry(int index) const;
    static QString BarToolTip(int index);

    QSize sizeHint() const override;

signals:
    // A mouse button went down on a cell (not while the mutant is muted).
    void noteClicked(int16_t Bar, int16_t Beat, int16_t Tick);
    // A bar number was clicked; Index counts from 0.
    void barPlayClicked(int16_t Index);
    // A new structure was set; the display has taken the height it needs for it.
    void structureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct PlayMark {
        int cell;
        int green;
    };

    // Draws (brightness 1) or erases (brightness 0) the play mark around a cell.
    void DrawPlayMarker(int index, float brightness);
    int cellAt(const QPoint& pos) const;
    int barLabelAt(const QPoint& pos) const;
    bool onMutantMarker(const QPoint& pos) const;
    void updateCursor(const QPoint& pos);
    int cellCount() const { return int(NoteCounts_.size()); }
    void paintLabels(QPainter& p) const;
    void paintFeelTicks(QPainter& p) const;

    int16_t Bars_ = 0;
    int16_t Beats_ = 0;
    int16_t Ticks_ = 0;
    int16_t TicksPerBar_ = 0;
    int16_t PlayBar_ = 1;
    int16_t PlayBeat_ = 1;
    int16_t PlayTick_ = 1;
    std::vector<int16_t> NoteCounts_;
    std::vector<int16_t> EarlyCounts_;
    std::vector<int16_t> LateCounts_;
    std::vector<CellRect> CellRects_;
    std::vector<QColor> CellColours_;
    float NoteSize_ = 225;
    float NoteSpace_ = 60;
    float HalfSpace_ = 30;
    float BottomGap_ = 0;
    QSize SurfaceSize_;  // logical pixels, border included

    std::vector<int> MutantCells_;
    int MutantFeel_ = 0;
    bool MutantsShown_ = false;
    bool MutantPresent_ = false;
    bool MutantsMuted_ = false;
    bool CellCursor_ = false;  // cells show the "click moves the note here" pointer
    QCursor MoveNoteCursor_;

    std::vector<PlayMark> PlayMarks_;
    std::vector<int> OutlinedCells_;
    std::vector<QString> CellToolTips_;
    int PressedBar_ = -1;

    RandomSource* Random_ = nullptr;
    std::unique_ptr<RandomSource> OwnRandom_;
};

}  // namespace tabulon
