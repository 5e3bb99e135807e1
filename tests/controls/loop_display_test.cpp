// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "LoopDisplay.h"
#include "RandomSource.h"
#include "Twips.h"
#include "clsNoteInfo.h"

#include <algorithm>

using tabulon::LoopDisplay;
using tabulon::clsNoteInfo;

namespace {

clsNoteInfo note(int bar, int beat, int tick, bool allBars = false, bool allBeats = false, bool allTicks = false) {
    clsNoteInfo n;
    n.setRootBar(int16_t(bar));
    n.setBeat(int16_t(beat));
    n.setTick(int16_t(tick));
    n.setAllBars(allBars);
    n.setAllBeats(allBeats);
    n.setAllTicks(allTicks);
    return n;
}

struct Cell {
    int bar, beat, tick;
};

// Every pixel of the picture that has the colour.
QList<QPoint> pixelsOf(const QImage& image, const QColor& colour) {
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) found << QPoint(x, y);
    return found;
}

// The pixels of a one-pixel outline just inside r.
QList<QPoint> outlineOf(const QRect& r) {
    QList<QPoint> points;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (x == r.left() || x == r.right() || y == r.top() || y == r.bottom()) points << QPoint(x, y);
    return points;
}

}  // namespace

Q_DECLARE_METATYPE(clsNoteInfo)
Q_DECLARE_METATYPE(std::vector<int>)

class LoopDisplayTest : public QObject {
    Q_OBJECT

    // A display of bars x beats x ticks, shown, 400 px wide.
    static void shape(LoopDisplay& display, int bars, int beats, int ticks) {
        display.resize(400, 10);
        display.SetStructure(int16_t(bars), int16_t(beats), int16_t(ticks));
        display.show();
    }
    // The pointer moving over the display with no button down.
    static void hover(LoopDisplay& display, QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, pos, display.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&display, &move);
    }
    static QPoint centreOf(const LoopDisplay& display, Cell c) {
        return display.CellGeometry(display.CellIndex(c.bar, c.beat, c.tick)).center();
    }

private slots:
    void layoutFollowsTheStructure() {
        LoopDisplay display;
        shape(display, 4, 4, 3);
        QCOMPARE(display.NoteCounts().size(), size_t(48));
        QVERIFY(display.BarLabelGeometry(3).isValid());

        display.SetStructure(1, 3, 3);
        QCOMPARE(display.NoteCounts().size(), size_t(9));
        QVERIFY(!display.BarLabelGeometry(1).isValid());
        // 9 columns of 285 twips and one more gap of 60, inside a 2-pixel edge.
        const QRect surface = display.SurfaceGeometry();
        QCOMPARE(surface.topLeft(), tabulon::pointTw(630, 420));
        QCOMPARE(surface.width(), tabulon::px(9 * 285 + 60) + 4);
        QCOMPARE(surface.height(), tabulon::px(285 + 60) + 4);
        QCOMPARE(display.height(), surface.bottom() + 1);
        display.setBottomGap(150);
        display.SetStructure(1, 3, 3);
        QCOMPARE(display.height(), surface.bottom() + 1 + 10);

        // Cells are 225 twips square, 285 apart, one row per bar.
        const auto& rects = display.CellRects();
        QCOMPARE(rects[0].Left, 60.0f);
        QCOMPARE(rects[0].Right, 285.0f);
        QCOMPARE(rects[8].Left, 60.0f + 8 * 285);
        QCOMPARE(display.CellGeometry(1), display.CellGeometry(0).translated(19, 0));
        QCOMPARE(display.CellGeometry(0).size(), QSize(15, 15));
        display.SetStructure(2, 3, 3);
        QCOMPARE(display.CellGeometry(9), display.CellGeometry(0).translated(0, 19));

        // Sizes take effect at the next layout; the half gap follows the gap.
        display.setNoteSpace(90);
        QCOMPARE(display.HalfSpace(), 45.0f);
        display.setNoteSize(300);
        QCOMPARE(display.CellGeometry(0).size(), QSize(15, 15));
        display.SetStructure(2, 3, 3);
        QCOMPARE(display.CellGeometry(0).size(), QSize(20, 20));
        QCOMPARE(display.CellGeometry(1).left() - display.CellGeometry(0).left(), 26);
    }

    // Repeats start at the note's own place and wrap once around the loop, bars
    // outermost, ticks innermost; the mutant markers are laid in that order.
    void repeatsWrapAroundTheLoop_data() {
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<clsNoteInfo>("n");
        QTest::addColumn<std::vector<int>>("cells");
        LoopDisplay d;
        d.SetStructure(4, 4, 4);
        QTest::newRow("bar 4 in every bar") << 4 << 4 << note(4, 2, 1, true)
            << std::vector<int>{d.CellIndex(4, 2, 1), d.CellIndex(1, 2, 1), d.CellIndex(2, 2, 1), d.CellIndex(3, 2, 1)};
        QTest::newRow("tick 3 on every tick") << 4 << 4 << note(1, 1, 3, false, false, true)
            << std::vector<int>{d.CellIndex(1, 1, 3), d.CellIndex(1, 1, 4), d.CellIndex(1, 1, 1), d.CellIndex(1, 1, 2)};
        QTest::newRow("beat 4 on every beat of every bar") << 4 << 4 << note(2, 4, 2, true, true)
            << std::vector<int>{d.CellIndex(2, 4, 2), d.CellIndex(2, 1, 2), d.CellIndex(2, 2, 2), d.CellIndex(2, 3, 2),
                                d.CellIndex(3, 4, 2), d.CellIndex(3, 1, 2), d.CellIndex(3, 2, 2), d.CellIndex(3, 3, 2),
                                d.CellIndex(4, 4, 2), d.CellIndex(4, 1, 2), d.CellIndex(4, 2, 2), d.CellIndex(4, 3, 2),
                                d.CellIndex(1, 4, 2), d.CellIndex(1, 1, 2), d.CellIndex(1, 2, 2), d.CellIndex(1, 3, 2)};
    }
    void repeatsWrapAroundTheLoop() {
        QFETCH(int, bars);
        QFETCH(int, ticks);
        QFETCH(clsNoteInfo, n);
        QFETCH(std::vector<int>, cells);
        LoopDisplay display;
        display.SetStructure(int16_t(bars), 4, int16_t(ticks));
        display.SetMutant(n, int16_t(bars), 4, int16_t(ticks));
        QCOMPARE(display.MutantCells(), cells);
        display.AddNote(n, int16_t(bars), 4, int16_t(ticks), false, false);
        std::vector<int> counted;
        for (int j = 0; j < int(display.NoteCounts().size()); ++j)
            if (display.NoteCounts()[size_t(j)] == 1) counted.push_back(j);
        std::sort(cells.begin(), cells.end());
        QCOMPARE(counted, cells);
    }

    void countsColourTheCells() {
        LoopDisplay display;
        shape(display, 1, 4, 4);
        const clsNoteInfo once = note(1, 1, 1);
        const clsNoteInfo twice = note(1, 2, 1);
        display.AddNote(once, 1, 4, 4, false, false);
        display.AddNote(twice, 1, 4, 4, false, false);
        display.AddNote(twice, 1, 4, 4, false, false);
        QCOMPARE(display.NoteCounts()[4], int16_t(2));
        // Counts fed without a refresh show only once the cells are recoloured.
        QCOMPARE(display.grab().toImage().pixelColor(centreOf(display, {1, 2, 1})), QColor(Qt::black));
        display.RefreshNotes();
        QImage image = display.grab().toImage();
        QCOMPARE(image.pixelColor(centreOf(display, {1, 1, 1})), QColor(0, 0, 158));  // 158.5 to even
        QCOMPARE(image.pixelColor(centreOf(display, {1, 2, 1})), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(centreOf(display, {1, 3, 1})), QColor(Qt::black));
        // Every pixel of the cell, and only the cell, takes the colour.
        QCOMPARE(pixelsOf(image, QColor(0, 0, 255)).size(), 15 * 15);

        display.AddNote(twice, 1, 4, 4, true, true);
        display.AddNote(twice, 1, 4, 4, true, true);
        image = display.grab().toImage();
        QCOMPARE(image.pixelColor(centreOf(display, {1, 2, 1})), QColor(Qt::black));
        QCOMPARE(image.pixelColor(centreOf(display, {1, 1, 1})), QColor(0, 0, 255));

        // A count below zero shows black, like an empty cell; clearing empties the grid.
        display.AddNote(twice, 1, 4, 4, true, true);
        QCOMPARE(display.NoteCounts()[4], int16_t(-1));
        QCOMPARE(display.CellColor(4), QColor(Qt::black));
        display.ClearNotes(false);
        QCOMPARE(display.CellColor(0), QColor(0, 0, 255));
        display.ClearNotes(true);
        QCOMPARE(display.CellColor(0), QColor(Qt::black));
        // A new layout starts from black.
        display.AddNote(once, 1, 4, 4, true, false);
        display.SetStructure(1, 4, 4);
        QCOMPARE(display.NoteCounts()[0], int16_t(0));
        QCOMPARE(display.CellColor(0), QColor(Qt::black));
    }

    // A note played early or late stays in its cell, counted there, with a small yellow
    // tick at the cell's left (early) or right (late) edge; taking it off clears the tick.
    // The note under review shows its own.
    void earlyAndLateNotesAreTickedAtTheCellsEdge() {
        LoopDisplay display;
        shape(display, 1, 4, 4);
        const QColor tick(255, 200, 0);
        clsNoteInfo late = note(1, 2, 2, false, true);  // every beat, tick 2
        late.setNormPos(0.33f);
        clsNoteInfo early = note(1, 1, 1);
        early.setNormPos(-0.1f);
        display.AddNote(late, 1, 4, 4, false, false);
        display.AddNote(early, 1, 4, 4, false, false);
        display.AddNote(note(1, 1, 1), 1, 4, 4, true, false);
        QCOMPARE(display.NoteCounts()[0], int16_t(2));
        QCOMPARE(display.EarlyCounts()[0], int16_t(1));
        QCOMPARE(display.LateCounts()[0], int16_t(0));
        for (int beat = 1; beat <= 4; ++beat) QCOMPARE(display.LateCounts()[size_t(4 * beat - 3)], int16_t(1));

        QList<QPoint> expected;
        auto add = [&](const QRect& r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) expected << QPoint(x, y);
        };
        add(display.FeelTickGeometry(0, false));
        for (int beat = 1; beat <= 4; ++beat) add(display.FeelTickGeometry(4 * beat - 3, true));
        auto sorted = [](QList<QPoint> points) {
            std::sort(points.begin(), points.end(),
                      [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
            return points;
        };
        QCOMPARE(sorted(pixelsOf(display.grab().toImage(), tick)), sorted(expected));
        QVERIFY(display.FeelTickGeometry(0, false).left() < display.CellGeometry(0).left());
        QVERIFY(display.FeelTickGeometry(1, true).right() > display.CellGeometry(1).right());

        display.AddNote(late, 1, 4, 4, true, true);
        display.AddNote(early, 1, 4, 4, true, true);
        QVERIFY(pixelsOf(display.grab().toImage(), tick).isEmpty());
        QCOMPARE(display.NoteCounts()[0], int16_t(1));

        clsNoteInfo mutant = note(1, 3, 4);
        mutant.setNormPos(0.5f);
        display.SetMutant(mutant, 1, 4, 4);
        QCOMPARE(display.MutantFeel(), 1);
        const QRect mark = display.FeelTickGeometry(display.CellIndex(1, 3, 4), true);
        QCOMPARE(pixelsOf(display.grab().toImage(), tick).size(), mark.width() * mark.height());
        display.ClearMutants();
        QVERIFY(pixelsOf(display.grab().toImage(), tick).isEmpty());
    }

    void mutantMarkersAndCellClicks() {
        LoopDisplay display;
        shape(display, 2, 3, 4);
        QSignalSpy clicks(&display, &LoopDisplay::noteClicked);
        QTest::mousePress(&display, Qt::LeftButton, {}, centreOf(display, {2, 3, 1}));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0), (QList<QVariant>{int16_t(2), int16_t(3), int16_t(1)}));

        const clsNoteInfo mutant = note(1, 2, 3, false, false, true);
        display.SetMutant(mutant, 2, 3, 4);
        QVERIFY(display.MutantPresent());
        QImage image = display.grab().toImage();
        QCOMPARE(pixelsOf(image, QColor(255, 0, 255)).size(), 4 * 15 * 15);
        QCOMPARE(image.pixelColor(centreOf(display, {1, 2, 1})), QColor(255, 0, 255));
        // A click on a marker does nothing; any other cell, any button, is reported.
        QTest::mousePress(&display, Qt::LeftButton, {}, centreOf(display, {1, 2, 4}));
        QCOMPARE(clicks.count(), 1);
        QTest::mousePress(&display, Qt::RightButton, {}, centreOf(display, {1, 3, 2}));
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks.at(1), (QList<QVariant>{int16_t(1), int16_t(3), int16_t(2)}));
        // Nor does a click in the gap between cells.
        QTest::mousePress(&display, Qt::LeftButton, {}, display.CellGeometry(0).bottomRight() + QPoint(2, 2));
        QCOMPARE(clicks.count(), 2);

        display.MuteMutants();
        QVERIFY(display.MutantPresent());
        image = display.grab().toImage();
        QCOMPARE(pixelsOf(image, QColor(128, 0, 128)).size(), 4 * 15 * 15);
        QVERIFY(pixelsOf(image, QColor(255, 0, 255)).isEmpty());
        QTest::mousePress(&display, Qt::LeftButton, {}, centreOf(display, {2, 1, 1}));
        QCOMPARE(clicks.count(), 2);

        // Hidden markers take no clicks, but the muted state lasts until the next SetMutant.
        display.ClearMutants();
        QVERIFY(!display.MutantPresent());
        QVERIFY(display.MutantsMuted());
        image = display.grab().toImage();
        QVERIFY(pixelsOf(image, QColor(128, 0, 128)).isEmpty());
        QTest::mousePress(&display, Qt::LeftButton, {}, centreOf(display, {1, 2, 3}));
        QCOMPARE(clicks.count(), 2);
        display.SetMutant(note(2, 1, 1), 2, 3, 4);
        QVERIFY(!display.MutantsMuted());
        QTest::mousePress(&display, Qt::LeftButton, {}, centreOf(display, {1, 2, 3}));
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(pixelsOf(display.grab().toImage(), QColor(255, 0, 255)).size(), 15 * 15);
    }

    // While a note is under review the cells show a pointer of their own (a click moves the
    // note there); the markers and a muted note show the ordinary one.
    void pointerShowsWhereAClickMovesTheNote() {
        LoopDisplay display;
        shape(display, 1, 4, 4);
        const QPoint free = centreOf(display, {1, 2, 1}), marker = centreOf(display, {1, 1, 1});
        hover(display, free);
        QCOMPARE(display.cursor().shape(), Qt::ArrowCursor);
        display.SetMutant(note(1, 1, 1), 1, 4, 4);
        hover(display, marker);
        QCOMPARE(display.cursor().shape(), Qt::ArrowCursor);
        hover(display, free);
        QCOMPARE(display.cursor().shape(), Qt::BitmapCursor);
        hover(display, display.BarLabelGeometry(0).center());
        QCOMPARE(display.cursor().shape(), Qt::PointingHandCursor);
        display.MuteMutants();
        hover(display, free);
        QCOMPARE(display.cursor().shape(), Qt::ArrowCursor);
        display.SetMutant(note(1, 1, 1), 1, 4, 4);
        hover(display, free + QPoint(1, 0));
        QCOMPARE(display.cursor().shape(), Qt::BitmapCursor);
        display.ClearMutants();
        hover(display, free);
        QCOMPARE(display.cursor().shape(), Qt::ArrowCursor);
    }

    // The play mark is a one-pixel green frame in the gap around the first tick of the
    // playing beat; moving it leaves exactly one.
    void playMarkerFollowsTheBeats() {
        LoopDisplay display;
        shape(display, 2, 4, 4);
        const QColor green(0, 255, 0);
        display.StartPlay(1, 1, 1);
        const QRect first = display.PlayMarkGeometry(0);
        QCOMPARE(first, display.CellGeometry(0).adjusted(-2, -2, 2, 2));
        QCOMPARE(pixelsOf(display.grab().toImage(), green), outlineOf(first));

        display.MoveBeat(1, 2);
        QCOMPARE(display.PlayTick(), int16_t(1));
        const QRect second = display.PlayMarkGeometry(display.CellIndex(1, 2, 1));
        QCOMPARE(pixelsOf(display.grab().toImage(), green), outlineOf(second));
        // Neighbouring frames share no pixel, so erasing one leaves the other whole.
        QVERIFY(!display.PlayMarkGeometry(display.CellIndex(1, 1, 4)).intersects(second));

        // StartPlay leaves any earlier mark; StopPlay wipes them all, cells stay.
        display.AddNote(note(2, 3, 1), 2, 4, 4, true, false);
        display.StartPlay(2, 3, 1);
        QCOMPARE(display.PlayMarks().size(), size_t(2));
        display.StopPlay();
        const QImage image = display.grab().toImage();
        QVERIFY(pixelsOf(image, green).isEmpty());
        QCOMPARE(image.pixelColor(centreOf(display, {2, 3, 1})), QColor(0, 0, 255));

        // A place off the grid is stored but draws nothing.
        display.MoveBeat(3, 1);
        QCOMPARE(display.PlayBar(), int16_t(3));
        QVERIFY(display.PlayMarks().empty());
        display.MoveBeat(2, 4);
        QCOMPARE(display.PlayMarks(), std::vector<int>{display.CellIndex(2, 4, 1)});
    }

    void barNumbersStartPlayFromTheirBar() {
        LoopDisplay display;
        shape(display, 4, 3, 3);
        QSignalSpy bars(&display, &LoopDisplay::barPlayClicked);
        QSignalSpy cells(&display, &LoopDisplay::noteClicked);
        const QRect third = display.BarLabelGeometry(2);
        QVERIFY(third.right() < display.SurfaceGeometry().left());
        QCOMPARE(third.center().y(), display.CellGeometry(display.CellIndex(3, 1, 1)).center().y());
        QTest::mouseClick(&display, Qt::LeftButton, {}, third.center());
        QCOMPARE(bars.count(), 1);
        QCOMPARE(bars.at(0).at(0).value<int16_t>(), int16_t(2));
        QTest::mouseClick(&display, Qt::LeftButton, {}, display.BarLabelGeometry(0).center());
        QCOMPARE(bars.at(1).at(0).value<int16_t>(), int16_t(0));
        QVERIFY(cells.isEmpty());
        // Pressing on one number and letting go elsewhere is no click.
        QTest::mousePress(&display, Qt::LeftButton, {}, third.center());
        QTest::mouseRelease(&display, Qt::LeftButton, {}, display.BarLabelGeometry(3).center());
        QCOMPARE(bars.count(), 2);

        QHelpEvent help(QEvent::ToolTip, third.center(), display.mapToGlobal(third.center()));
        QApplication::sendEvent(&display, &help);
        QCOMPARE(QToolTip::text(), QString("Start playing rhythm from Bar 3"));
    }

    void unlockedBarIsARandomBarIndex() {
        LoopDisplay display;
        display.SetStructure(1, 4, 4);
        for (int i = 0; i < 50; ++i) QCOMPARE(display.GetUnlockedBar(), int16_t(0));
        tabulon::RandomSource random(7), reference(7);
        display.setRandomSource(&random);
        display.SetStructure(4, 4, 4);
        QSet<int> seen;
        for (int i = 0; i < 200; ++i) {
            const int16_t bar = display.GetUnlockedBar();
            QCOMPARE(bar, int16_t(reference.next() * 4.0f));
            seen << bar;
        }
        QCOMPARE(seen, (QSet<int>{0, 1, 2, 3}));
    }
};

QTEST_MAIN(LoopDisplayTest)
#include "loop_display_test.moc"
