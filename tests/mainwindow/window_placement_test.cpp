// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the main window opens, for stored places on and off a screen whose free area
// starts below a panel, frame included.
#include <QTest>
#include <optional>

#include "WindowPlacement.h"

using tabulon::PlaceWindow;

namespace {

const QRect kArea(0, 40, 1280, 984);        // a 1280 x 1024 screen less a 40-pixel panel on top
const QMargins kFrame(4, 28, 4, 4);         // title bar 28 (with its border), border 4
const QSize kDefault(491, 414);             // 7365 x 6210 twips

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void placement_data() {
        QTest::addColumn<std::optional<QRect>>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        const QRect centred(QPoint(394, 40 + (984 - 414 - 32) / 2 + 28), kDefault);
        QTest::newRow("nothing stored: centred") << std::optional<QRect>() << kDefault << centred;
        QTest::newRow("on the area: kept") << std::optional<QRect>(QRect(100, 200, 491, 414)) << kDefault
                                           << QRect(100, 200, 491, 414);
        QTest::newRow("flush with the area, frame included: kept")
            << std::optional<QRect>(QRect(4, 68, 491, 414)) << kDefault << QRect(4, 68, 491, 414);
        QTest::newRow("title bar under the panel: centred")
            << std::optional<QRect>(QRect(4, 50, 491, 414)) << kDefault << centred;
        QTest::newRow("at 0,0: centred") << std::optional<QRect>(QRect(0, 0, 491, 414)) << kDefault << centred;
        QTest::newRow("past the right edge: centred")
            << std::optional<QRect>(QRect(1000, 200, 491, 414)) << kDefault << centred;
        QTest::newRow("past the bottom: centred")
            << std::optional<QRect>(QRect(100, 700, 491, 414)) << kDefault << centred;
        // A 200 % window stored bigger than the area: as large as the area allows, centred.
        QTest::newRow("taller than the area")
            << std::optional<QRect>(QRect(0, 0, 982, 1200)) << kDefault << QRect(149, 68, 982, 952);
        QTest::newRow("default larger than a small area")
            << std::optional<QRect>() << QSize(2000, 2000) << QRect(4, 68, 1272, 952);
    }
    void placement() {
        QFETCH(std::optional<QRect>, stored);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        const QRect placed = PlaceWindow(stored, size, kFrame, kArea);
        QCOMPARE(placed, expected);
        QVERIFY(kArea.contains(placed.marginsAdded(kFrame)));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
