// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "StatusBar.h"

using tabulon::StatusBar;

class StatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void runGrowsTheBarThenHidesIt() {
        StatusBar bar;
        bar.resize(302, 19);  // inner area 300 px wide
        bar.show();
        QVERIFY(!bar.Active());
        bar.Max_Let(3, std::string("Exporting Rhythm..."));
        QVERIFY(bar.Active());
        QCOMPARE(bar.Max(), 3);
        QCOMPARE(bar.Caption(), QString("Exporting Rhythm..."));
        QCOMPARE(bar.BarRect().width(), 0);
        bar.Advance();
        QCOMPARE(bar.BarRect(), QRect(1, 1, 100, 17));
        bar.Advance();
        QCOMPARE(bar.BarRect().width(), 200);
        QVERIFY(bar.Active());
        bar.Advance();
        QVERIFY(!bar.Active());
        QVERIFY(bar.BarRect().isEmpty());
        QCOMPARE(bar.StepsDone(), 3);
    }

    // The caption is drawn over the whole box and again, in the highlighted text colour,
    // where the bar lies under it.
    void captionChangesColourOverTheBar() {
        StatusBar bar;
        bar.resize(302, 19);
        bar.show();
        bar.Max_Let(2, QString(QChar(0x2588)).repeated(10));  // full blocks in the middle
        bar.Advance();
        const QImage image = bar.grab().toImage();
        const QPalette& pal = bar.palette();
        const int y = 9;
        bool textInBar = false, textBeyond = false;
        for (int x = 1; x < 150; ++x) textInBar |= image.pixelColor(x, y).rgb() == pal.color(QPalette::HighlightedText).rgb();
        for (int x = 152; x < 300; ++x) textBeyond |= image.pixelColor(x, y).rgb() == pal.color(QPalette::WindowText).rgb();
        QVERIFY(textInBar);
        QVERIFY(textBeyond);
        QCOMPARE(image.pixelColor(40, y).rgb(), pal.color(QPalette::Highlight).rgb());
        QCOMPARE(image.pixelColor(260, y).rgb(), pal.color(QPalette::Window).rgb());
    }

    void countBelowOneEndsTheRun() {
        StatusBar bar;
        bar.Advance();  // nothing started: nothing to advance
        QCOMPARE(bar.StepsDone(), 0);
        QVERIFY(!bar.Active());
        bar.Max_Let(4, std::string("Mixing..."));
        bar.Advance();
        bar.Max_Let(0, std::string("ignored"));
        QVERIFY(!bar.Active());
        QVERIFY(bar.BarRect().isEmpty());
        QCOMPARE(bar.Max(), 4);  // the step count stays
        QCOMPARE(bar.Caption(), QString("Mixing..."));
    }
};

QTEST_MAIN(StatusBarTest)
#include "status_bar_test.moc"
