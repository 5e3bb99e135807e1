// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopDisplay.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "Bevel.h"
#include "NoteExpansion.h"
#include "NoteFeel.h"
#include "RandomSource.h"
#include "Twips.h"
#include "clsNoteInfo.h"

namespace tabulon {

namespace {

// Design places, in twips within the control.
constexpr double kSurfaceLeftTw = 630;
// Twips convert at 15 to the pixel, so 630 by 420 puts the surface's top left corner at pixel (42,
// 28).
constexpr double kSurfaceTopTw = 420;
constexpr double kBarLabelLeftTw = 480;
constexpr double kBarLabelTopTw = 525;
constexpr double kLabelSideTw = 195;
constexpr double kBeatLabelTopTw = 0;
constexpr double kTickLabelTopTw = 210;
constexpr double kLegendLeftTw = 150;
constexpr double kBarLegendLeftTw = 60;
// The surface's sunken edge, two pixels on each side.
constexpr int kBorderPx = 2;

const QColor kMagenta(255, 0, 255);
const QColor kPurple(128, 0, 128);
const QColor kFeelTick(255, 200, 0);

// -1 for a note played early, 1 for one played late, 0 for one on the grid.
int feelSign(float feel) { return feel < 0.0f ? -1 : (feel > 0.0f ? 1 : 0); }
// Judges the note as a whole by its NormPos sign. SetMutant uses this, while AddNote asks
// positionFeel for each place a note falls on, so one note can mark its repeats differently.
int feelSign(const clsNoteInfo& note) { return feelSign(note.NormPos()); }

// 6.75 points is 9 pixels at 96 dpi. Where "Small Fonts" is not installed, Qt substitutes another
// family.
QFont labelFont() {
    QFont font("Small Fonts");
    font.setPointSizeF(6.75);
    return font;
}

// The pointer over the cells while a note is under review: a magenta cell with a white
// cross-hair, saying "a click moves the note here".
QCursor moveNoteCursor() {
    // 64 device pixels at a ratio of 2 make a 32 by 32 logical picture, and the painter works in
    // logical units. The white arms start at 15.5 and are 1 wide inside black arms 2 wide, which
    // leaves a black rim of half a logical pixel on each side. The hot spot (16, 16) is the centre
    // of the cross.
    QPixmap picture(64, 64);
    picture.setDevicePixelRatio(2.0);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(QRect(15, 1, 2, 30), Qt::black);
    p.fillRect(QRect(1, 15, 30, 2), Qt::black);
    p.fillRect(QRect(10, 10, 12, 12), Qt::black);
    p.fillRect(QRect(11, 11, 10, 10), kMagenta);
    p.fillRect(QRectF(15.5, 2, 1, 28), Qt::white);
    p.fillRect(QRectF(2, 15.5, 28, 1), Qt::white);
    // The painter has to let go of the pixmap before the cursor takes it.
    p.end();
    return QCursor(picture, 16, 16);
}

}  // namespace

// Mouse tracking delivers move events with no button held, which updateCursor relies on. Until
// SetStructure runs there are no cells, and the surface is only its border plus one gap: 4 + 4 = 8
// pixels square by default.
LoopDisplay::LoopDisplay(QWidget* parent) : QWidget(parent), MoveNoteCursor_(moveNoteCursor()) {
    QFont font("Arial");
    font.setPointSizeF(8.25);
    setFont(font);
    setMouseTracking(true);
    SurfaceSize_ = QSize(2 * kBorderPx + px(NoteSpace_), 2 * kBorderPx + px(NoteSpace_));
}

// Defined here, where RandomSource is a complete type; the header only forward-declares it, and
// destroying the unique_ptr needs the full definition.
LoopDisplay::~LoopDisplay() = default;

void LoopDisplay::setNoteSpace(float twips) {
    NoteSpace_ = twips;
    HalfSpace_ = twips / 15 / 2 * 15;
}

// Negative sizes count as 0, which gives an empty grid. One gap comes before the first cell and
// one follows each cell, hence the extra NoteSpace_ in both directions. With the default 225 and
// 60 the pitch is 19 pixels, so 2 bars of 4 beats of 4 ticks need 4 + 16 * 19 + 4 = 312 by 4 + 2 *
// 19 + 4 = 46 pixels.
void LoopDisplay::SetStructure(int16_t Bars, int16_t Beats, int16_t Ticks) {
    Bars_ = std::max<int16_t>(Bars, 0);
    Beats_ = std::max<int16_t>(Beats, 0);
    Ticks_ = std::max<int16_t>(Ticks, 0);
    TicksPerBar_ = int16_t(Beats_ * Ticks_);
    const double pitch = double(NoteSize_) + NoteSpace_;
    const double border = twips(2 * kBorderPx);
    const double width = border + pitch * TicksPerBar_ + NoteSpace_;
    const double height = pitch * Bars_ + NoteSpace_ + border;
    SurfaceSize_ = QSize(px(width), px(height));
    setFixedHeight(px(kSurfaceTopTw + height + BottomGap_));

    // These vectors must keep the same length: cellCount() is the size of NoteCounts_, and the
    // drawing code indexes the others up to it. RefreshNotes brings CellColours_ to that length
    // afterwards.
    const int cells = Bars_ * TicksPerBar_;
    NoteCounts_.assign(size_t(cells), 0);
    EarlyCounts_.assign(size_t(cells), 0);
    LateCounts_.assign(size_t(cells), 0);
    CellRects_.assign(size_t(cells), CellRect{});
    // Cells sit on whole pixels; their rectangles are kept as laid, in twips.
    const float side = float(twips(px(NoteSize_)));
    int j = 0;
    for (int i = 0; i < Bars_; ++i)
        for (int m = 0; m < TicksPerBar_; ++m, ++j) {
            // Each place is rounded from its exact product and not by adding up rounded pitches,
            // so a fractional pitch never drifts by more than the rounding of one cell.
            const float left = float(twips(px(NoteSpace_ + pitch * m)));
            const float top = float(twips(px(NoteSpace_ + pitch * i)));
            CellRects_[size_t(j)] = CellRect{left, left + side, top, top + side};
        }
    // Colours and layout are settled before the signal goes out, so a slot connected directly sees
    // the finished grid.
    RefreshNotes();
    updateGeometry();
    emit structureChanged();
}

// Removal undoes an addition only if the note and the shape are the same as when it was added,
// since the cells and their feel are worked out anew each time. Counts are not held at 0;
// RefreshNotes and paintFeelTicks treat anything below 1 as empty.
void LoopDisplay::AddNote(const clsNoteInfo& Note1, int16_t Bars, int16_t Beats, int16_t Ticks, bool Refresh,
                          bool RemoveActually) {
    const int16_t step = RemoveActually ? -1 : 1;
    forEachGridPosition(Note1, Bars, Beats, Ticks, [&](GridPosition at) {
        const int index = CellIndex(at.bar, at.beat, at.tick);
        if (index < 0 || index >= cellCount()) return;  // not on this grid
        int16_t& count = NoteCounts_[size_t(index)];
        count = int16_t(count + step);
        // A swung repeat is marked late where it plays late.
        const int feel = feelSign(positionFeel(Note1, at, Ticks));
        if (feel != 0) {
            int16_t& marked = (feel < 0 ? EarlyCounts_ : LateCounts_)[size_t(index)];
            marked = int16_t(marked + step);
        }
    });
    if (Refresh) RefreshNotes();
}

void LoopDisplay::ClearNotes(bool Refresh) {
    std::fill(NoteCounts_.begin(), NoteCounts_.end(), int16_t(0));
    std::fill(EarlyCounts_.begin(), EarlyCounts_.end(), int16_t(0));
    std::fill(LateCounts_.begin(), LateCounts_.end(), int16_t(0));
    if (Refresh) RefreshNotes();
}

// Brightness is relative to the fullest cell, so one added note can change the colour of others,
// and all cells are recomputed together.
void LoopDisplay::RefreshNotes() {
    int fullest = 0;
    for (int16_t count : NoteCounts_) fullest = std::max<int>(fullest, count);
    CellColours_.resize(NoteCounts_.size());
    for (size_t j = 0; j < NoteCounts_.size(); ++j) {
        const int count = NoteCounts_[j];
        if (count <= 0) {
            CellColours_[j] = Qt::black;
            continue;
        }
        // A cell that gets here has a count of at least 1, so fullest is never 0. With a fullest
        // count of 4, a single note gives 62 + 193 / 4 = 110.25, stored as 110, and four notes
        // give 255.
        const double blue = 62 + 193.0 * count / fullest;
        CellColours_[j] = QColor(0, 0, int(std::nearbyint(blue)));
    }
    update();
}

QColor LoopDisplay::CellColor(int index) const {
    if (index < 0 || size_t(index) >= CellColours_.size()) return Qt::black;
    return CellColours_[size_t(index)];
}

// Cell indices are stored unchecked. One off the grid gets an empty rectangle from CellGeometry,
// so it is neither painted nor hit.
void LoopDisplay::SetMutant(const clsNoteInfo& Note1, int16_t Bars, int16_t Beats, int16_t Ticks) {
    ClearMutants();
    MutantCells_.clear();
    forEachGridPosition(Note1, Bars, Beats, Ticks, [&](GridPosition at) {
        MutantCells_.push_back(CellIndex(at.bar, at.beat, at.tick));
    });
    MutantFeel_ = feelSign(Note1);
    MutantsShown_ = true;
    MutantPresent_ = true;
    MutantsMuted_ = false;
    CellCursor_ = true;
    // Changing the markers causes no mouse event, so the pointer is re-evaluated at its present
    // place; otherwise it would keep its old shape until the next move.
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

// MutantCells_ and MutantsMuted_ are kept: the first is hidden through MutantsShown_, and the
// second goes on blocking cell clicks.
void LoopDisplay::ClearMutants() {
    MutantsShown_ = false;
    MutantPresent_ = false;
    CellCursor_ = false;
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void LoopDisplay::MuteMutants() {
    MutantsMuted_ = true;
    CellCursor_ = false;
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

std::vector<int> LoopDisplay::MutantCells() const { return MutantsShown_ ? MutantCells_ : std::vector<int>{}; }

QColor LoopDisplay::MutantColor() const { return MutantsMuted_ ? kPurple : kMagenta; }

// The cast drops the fraction: a draw of 0.6 with 4 bars gives 2.4 and so bar 2. With no bars the
// result is 0. The display's own generator is made once and reused if the source is later set back
// to null.
int16_t LoopDisplay::GetUnlockedBar() {
    if (!Random_) {
        if (!OwnRandom_) OwnRandom_ = std::make_unique<RandomSource>(RandomSource::sessionSeed());
        Random_ = OwnRandom_.get();
    }
    return int16_t(Random_->next() * float(Bars_));
}

void LoopDisplay::StartPlay(int16_t Bar, int16_t Beat, int16_t Tick) {
    Q_ASSERT(QThread::currentThread() == thread());
    PlayBar_ = Bar;
    PlayBeat_ = Beat;
    PlayTick_ = Tick;
    DrawPlayMarker(CellIndex(Bar, Beat, Tick), 1);
}

void LoopDisplay::MoveBeat(int16_t BarPos, int16_t BeatPos) {
    Q_ASSERT(QThread::currentThread() == thread());
    // Erase first: the old cell is known only from the stored position, which the next lines
    // overwrite.
    DrawPlayMarker(CellIndex(PlayBar_, PlayBeat_, PlayTick_), 0);
    PlayBar_ = BarPos;
    PlayBeat_ = BeatPos;
    PlayTick_ = 1;
    DrawPlayMarker(CellIndex(BarPos, BeatPos, 1), 1);
}

void LoopDisplay::StopPlay() {
    Q_ASSERT(QThread::currentThread() == thread());
    PlayMarks_.clear();
    update();
}

// The play marks tile the gaps between cells exactly, so erasing one (drawing it in the
// surface's black) never touches another: the display keeps the marks drawn and paints
// them, which also keeps them through a repaint. A place off the grid draws nothing.
void LoopDisplay::DrawPlayMarker(int index, float brightness) {
    if (index < 0 || index >= cellCount()) return;
    // Brightness 0 gives green 0 and 1 gives 255; the exponent lifts values between, so 0.5 gives
    // 203. A green of 0 only removes the mark, and removing before adding keeps at most one mark
    // per cell.
    const int green = int(std::nearbyint(255 * std::pow(double(brightness), 0.33)));
    std::erase_if(PlayMarks_, [&](const PlayMark& mark) { return mark.cell == index; });
    if (green > 0) PlayMarks_.push_back(PlayMark{index, green});
    update(PlayMarkGeometry(index));
}

std::vector<int> LoopDisplay::PlayMarks() const {
    std::vector<int> cells;
    for (const PlayMark& mark : PlayMarks_) cells.push_back(mark.cell);
    return cells;
}

// ---- Geometry ------------------------------------------------------------------------

QRect LoopDisplay::SurfaceGeometry() const { return QRect(pointTw(kSurfaceLeftTw, kSurfaceTopTw), SurfaceSize_); }

QRect LoopDisplay::CellGeometry(int index) const {
    if (index < 0 || index >= cellCount()) return {};
    const CellRect& r = CellRects_[size_t(index)];
    const QPoint origin = SurfaceGeometry().topLeft() + QPoint(kBorderPx, kBorderPx);
    return QRect(origin.x() + px(r.Left), origin.y() + px(r.Top), px(r.Right - r.Left), px(r.Bottom - r.Top));
}

// Reaches half a gap beyond the cell on each side. This QRect constructor takes the bottom right
// pixel as included, hence the 15 twips (one pixel) taken off. By default, cell 0 spans 60 to 285
// twips, so its mark covers pixels 2 to 20, and the next one starts at 21.
QRect LoopDisplay::PlayMarkGeometry(int index) const {
    if (index < 0 || index >= cellCount()) return {};
    const CellRect& r = CellRects_[size_t(index)];
    const QPoint origin = SurfaceGeometry().topLeft() + QPoint(kBorderPx, kBorderPx);
    const double h = HalfSpace_;
    return QRect(origin + QPoint(px(r.Left - h), px(r.Top - h)),
                 origin + QPoint(px(r.Right + h - 15), px(r.Bottom + h - 15)));
}

// The area for clicks and tooltips, reaching up to the surface's left edge. paintLabels takes only
// its horizontal extent and centres the number on the row of cells.
QRect LoopDisplay::BarLabelGeometry(int index) const {
    if (index < 0 || index >= Bars_) return {};
    const double pitch = double(NoteSize_) + NoteSpace_;
    const int left = px(kBarLabelLeftTw);
    return QRect(left, px(kBarLabelTopTw + pitch * index), SurfaceGeometry().left() - left, px(kLabelSideTw));
}

void LoopDisplay::setOutlinedCells(std::vector<int> cells) {
    OutlinedCells_ = std::move(cells);
    update();
}

void LoopDisplay::setCellToolTips(std::vector<QString> tips) { CellToolTips_ = std::move(tips); }

QString LoopDisplay::CellToolTip(int index) const {
    return index >= 0 && size_t(index) < CellToolTips_.size() ? CellToolTips_[size_t(index)] : QString();
}

QString LoopDisplay::BarToolTip(int index) {
    return QStringLiteral("Start playing rhythm from Bar ") + QString::number(index + 1);
}

// QRect::right() and bottom() name the last pixel inside, so 1 is added to get a size.
QSize LoopDisplay::sizeHint() const {
    const QRect surface = SurfaceGeometry();
    return QSize(surface.right() + 1, surface.bottom() + 1 + px(BottomGap_));
}

// Returns -1 in the gaps between cells as well as outside the grid.
int LoopDisplay::cellAt(const QPoint& pos) const {
    for (int j = 0; j < cellCount(); ++j)
        if (CellGeometry(j).contains(pos)) return j;
    return -1;
}

int LoopDisplay::barLabelAt(const QPoint& pos) const {
    for (int i = 0; i < Bars_; ++i)
        if (BarLabelGeometry(i).contains(pos)) return i;
    return -1;
}

bool LoopDisplay::onMutantMarker(const QPoint& pos) const {
    if (!MutantsShown_) return false;
    return std::any_of(MutantCells_.begin(), MutantCells_.end(),
                       [&](int cell) { return CellGeometry(cell).contains(pos); });
}

// ---- Input ---------------------------------------------------------------------------

void LoopDisplay::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Only the left button arms a bar number, while a cell click is reported for any button.
    if (event->button() == Qt::LeftButton) PressedBar_ = barLabelAt(pos);
    if (onMutantMarker(pos)) return;  // the marker lies over the cell and takes the click
    const int cell = cellAt(pos);
    if (cell < 0 || MutantsMuted_) return;
    const int ticks = Ticks_, beats = Beats_;
    // The inverse of CellIndex. With 4 beats of 4 ticks, cell 22 gives bar 22 / 16 + 1 = 2, beat 5
    // % 4 + 1 = 2 and tick 22 % 4 + 1 = 3. A hit cell proves the grid is not empty, so neither
    // divisor is 0.
    emit noteClicked(int16_t(cell / (beats * ticks) + 1), int16_t(cell / ticks % beats + 1),
                     int16_t(cell % ticks + 1));
}

// A bar click counts only if the left button comes up over the same number it went down on.
// Releasing any button disarms it, so sliding off cancels.
void LoopDisplay::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = PressedBar_;
    PressedBar_ = -1;
    if (event->button() != Qt::LeftButton || pressed < 0) return;
    if (barLabelAt(event->position().toPoint()) == pressed) emit barPlayClicked(int16_t(pressed));
}

void LoopDisplay::mouseMoveEvent(QMouseEvent* event) { updateCursor(event->position().toPoint()); }

void LoopDisplay::leaveEvent(QEvent*) { unsetCursor(); }

// Bar numbers take precedence. Cells under a marker keep the normal pointer because
// mousePressEvent ignores clicks there.
void LoopDisplay::updateCursor(const QPoint& pos) {
    if (barLabelAt(pos) >= 0) {
        setCursor(Qt::PointingHandCursor);
    } else if (CellCursor_ && cellAt(pos) >= 0 && !onMutantMarker(pos)) {
        setCursor(MoveNoteCursor_);
    } else {
        unsetCursor();
    }
}

bool LoopDisplay::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int bar = barLabelAt(help->pos());
        if (bar >= 0) {
            QToolTip::showText(help->globalPos(), BarToolTip(bar), this, BarLabelGeometry(bar));
            return true;
        }
        const int cell = cellAt(help->pos());
        // Over a gap the cell is -1, for which CellToolTip returns an empty string, so no separate
        // check is needed. The rectangle given to showText makes the tip disappear once the
        // pointer leaves it.
        if (!CellToolTip(cell).isEmpty()) {
            QToolTip::showText(help->globalPos(), CellToolTip(cell), this, CellGeometry(cell));
            return true;
        }
        QToolTip::hideText();
    }
    return QWidget::event(event);
}

// ---- Drawing -------------------------------------------------------------------------

void LoopDisplay::paintLabels(QPainter& p) const {
    p.setFont(labelFont());
    p.setPen(palette().color(QPalette::WindowText));
    const int labelHeight = px(kLabelSideTw);
    const int beatTop = px(kBeatLabelTopTw), tickTop = px(kTickLabelTopTw);
    // With no cells there is no first column, so the legends align to the surface's edge instead.
    const int firstColumn = CellGeometry(0).isValid() ? CellGeometry(0).left() : SurfaceGeometry().left();
    const int legendLeft = px(kLegendLeftTw);
    p.drawText(QRect(legendLeft, beatTop, firstColumn - 3 - legendLeft, labelHeight),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Beats:"));
    p.drawText(QRect(legendLeft, tickTop, firstColumn - 3 - legendLeft, labelHeight),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Ticks:"));
    const int barLegendLeft = px(kBarLegendLeftTw);
    p.drawText(QRect(barLegendLeft, px(kBarLabelTopTw), px(kBarLabelLeftTw) - barLegendLeft, labelHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bars:"));

    // Beat and tick numbers centred over their columns, bar numbers beside their rows.
    for (int m = 0; m < TicksPerBar_; ++m) {
        const QRect column = CellGeometry(m);
        const QRect wide = column.adjusted(-4, 0, 4, 0);
        // The loop body runs only when a bar has ticks, so Ticks_ is not 0 here. With 4 ticks per
        // beat, column 4 starts beat 2 and shows tick 1.
        if (m % Ticks_ == 0)
            p.drawText(QRect(wide.left(), beatTop, wide.width(), labelHeight), Qt::AlignCenter,
                       QString::number(m / Ticks_ + 1));
        p.drawText(QRect(wide.left(), tickTop, wide.width(), labelHeight), Qt::AlignCenter,
                   QString::number(m % Ticks_ + 1));
    }
    for (int i = 0; i < Bars_; ++i) {
        const QRect row = CellGeometry(i * TicksPerBar_);
        const QRect label = BarLabelGeometry(i);
        p.drawText(QRect(label.left(), row.top(), label.width() - 1, row.height()), Qt::AlignCenter,
                   QString::number(i + 1));
    }
}

void LoopDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    paintLabels(p);

    // The black surface in a sunken edge.
    const QRect surface = SurfaceGeometry();
    // Each fill covers part of the one before and leaves a one-pixel line showing: Light at the
    // outer bottom and right, Mid at the outer top and left, Midlight at the inner bottom and
    // right, Shadow at the inner top and left.
    p.fillRect(surface, pal.color(QPalette::Light));
    p.fillRect(surface.adjusted(0, 0, -1, -1), pal.color(QPalette::Mid));
    p.fillRect(surface.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight));
    p.fillRect(surface.adjusted(1, 1, -2, -2), pal.color(QPalette::Shadow));
    const QRect inner = surface.adjusted(kBorderPx, kBorderPx, -kBorderPx, -kBorderPx);
    p.fillRect(inner, Qt::black);
    // From here on nothing can paint over the sunken edge. Later layers cover earlier ones:
    // markers hide a cell's blue, outlines stay visible on markers, and feel ticks come last.
    p.setClipRect(inner);

    for (const PlayMark& mark : PlayMarks_) drawOutline(p, PlayMarkGeometry(mark.cell), QColor(0, mark.green, 0));
    for (int j = 0; j < cellCount(); ++j) p.fillRect(CellGeometry(j), CellColor(j));
    if (MutantsShown_) {
        const QColor colour = MutantColor();
        for (int cell : MutantCells_) p.fillRect(CellGeometry(cell), colour);
    }
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    // setOutlinedCells stores indices as given, so they are checked here. A one-pixel pen draws
    // one pixel past the rectangle's width and height, and the adjustment keeps the outline inside
    // the cell.
    for (int cell : OutlinedCells_)
        if (cell >= 0 && cell < cellCount()) p.drawRect(CellGeometry(cell).adjusted(0, 0, -1, -1));
    paintFeelTicks(p);
}

QRect LoopDisplay::FeelTickGeometry(int index, bool late) const {
    const QRect cell = CellGeometry(index);
    if (!cell.isValid()) return {};
    // Two pixels wide, half the cell's height, centred on its edge.
    const int height = std::max(2, cell.height() / 2);
    const int top = cell.top() + (cell.height() - height) / 2;
    // Either tick straddles the edge, with one pixel column in the cell and one in the gap. A cell
    // 15 pixels high gets a tick 7 high, starting 4 below its top.
    return late ? QRect(cell.right(), top, 2, height) : QRect(cell.left() - 1, top, 2, height);
}

void LoopDisplay::paintFeelTicks(QPainter& p) const {
    // A cell holding both early and late notes shows both ticks.
    for (int j = 0; j < cellCount(); ++j) {
        if (EarlyCounts_[size_t(j)] > 0) p.fillRect(FeelTickGeometry(j, false), kFeelTick);
        if (LateCounts_[size_t(j)] > 0) p.fillRect(FeelTickGeometry(j, true), kFeelTick);
    }
    if (MutantsShown_ && MutantFeel_ != 0)
        for (int cell : MutantCells_) p.fillRect(FeelTickGeometry(cell, MutantFeel_ > 0), kFeelTick);
}

}  // namespace tabulon
