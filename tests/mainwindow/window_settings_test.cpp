// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's place and the tips option in the settings store: read when the window
// opens (pulled back onto the screen), written when it closes; and the closing sequence.
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "LoopDisplay.h"
#include "Twips.h"
#include "WindowFixture.h"
#include "WindowPlacement.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// Each call opens the same store anew, so a test can read what a window has just written without
// holding a QSettings object across the window's life.
QSettings store() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

// Place and size are in twips, 15 to the pixel, and go into the store as text. QString::number
// keeps six significant digits, so 1.0e6 is stored as "1e+06" and the window has to read that form
// too.
void storePlacement(double left, double top, double width, double height, int state) {
    QSettings s = store();
    s.setValue("MainForm/Left", QString::number(left));
    s.setValue("MainForm/Top", QString::number(top));
    s.setValue("MainForm/Width", QString::number(width));
    s.setValue("MainForm/Height", QString::number(height));
    s.setValue("MainForm/WindowState", QString::number(state));
}

// Read from the real screen at run time, so the expectations below hold for whatever screen size
// the tests run on.
QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The window's rectangle centred on the screen's free area, with the frame it expects.
QRect centredOnTheScreen(const frmTabulon& w, QSize size) {
    // The expectation comes from PlaceWindow itself, so these tests check that the window passes
    // it the right size, frame and area. Its arithmetic is checked with fixed numbers in the
    // placement test.
    return PlaceWindow(std::nullopt, size, ExpectedFrame(w), screenArea());
}

}  // namespace

class WindowSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Closing a window writes to the store, so without
    // this a test would start with the place left by the one before, and the checks that a key is
    // missing or present would prove nothing.
    void init() { store().clear(); }

    // The first start opens the window at its design size, centred on the screen's free
    // area with its frame, not at 0,0 where a window manager puts the title bar off it.
    void firstRunWithEmptyStore() {
        WindowUnderTest w;
        // 7365 x 6210 twips at 15 to the pixel is 491 x 414 pixels.
        QCOMPARE(w->geometry(), centredOnTheScreen(*w, QSize(px(7365), px(6210))));
        // geometry() leaves out the frame, so the title bar's height is taken off before comparing
        // with the top of the free area.
        QVERIFY(w->geometry().top() - ExpectedFrame(*w).top() >= screenArea().top());
        QVERIFY(w->mnuShowTips->isChecked());
        QVERIFY(w->ShowTips());
        QCOMPARE(w->windowState(), Qt::WindowNoState);
    }

    void storedPlacement_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << 0 << false;
        QTest::newRow("minimised opens normal") << 1 << false;
        QTest::newRow("maximised") << 2 << true;
        // -7 is only a marker for the test function, which replaces the stored state with a word.
        QTest::newRow("not a number") << -7 << false;
    }
    void storedPlacement() {
        QFETCH(int, state);
        QFETCH(bool, maximised);
        // In pixels: 1500 / 15 = 100, 750 / 15 = 50, 7200 / 15 = 480 and 5400 / 15 = 360, the
        // rectangle expected below.
        storePlacement(1500, 750, 7200, 5400, state);
        if (state == -7) store().setValue("MainForm/WindowState", "big");
        WindowUnderTest w;
        // A maximised window's geometry() is the enlarged one, so the stored bounds are looked for
        // in normalGeometry(). Where that is not valid, geometry() is compared.
        QCOMPARE(w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry(), QRect(100, 50, 480, 360));
        QCOMPARE(bool(w->windowState() & Qt::WindowMaximized), maximised);
        QVERIFY(!(w->windowState() & Qt::WindowMinimized));
    }

    // A stored place off the screen's free area, frame included, opens centred on it; a
    // stored size larger than the area shrinks to it.
    void placementOffTheScreenIsCentred_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("height");
        const QRect area = screenArea();
        QTest::newRow("negative") << -3000.0 << -15.0 << 4995.0;
        // Top 0 puts the contents at the screen's upper edge, which leaves the title bar above it.
        QTest::newRow("title bar off the top") << 300.0 << 0.0 << 4995.0;
        // Starts ten pixels short of the area's width, so most of the 480-pixel window would lie
        // beyond the edge.
        QTest::newRow("off the right") << twips(area.width() - 10) << 300.0 << 4995.0;
        QTest::newRow("off the bottom") << 300.0 << twips(area.height()) << 4995.0;
        QTest::newRow("off both") << 1.0e6 << 1.0e6 << 4995.0;
        QTest::newRow("taller than the screen") << 300.0 << 750.0 << twips(area.height() + 100);
    }
    void placementOffTheScreenIsCentred() {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, height);
        storePlacement(left, top, 7200, height, 0);
        WindowUnderTest w;
        // For the row taller than the screen, px(height) is still the full stored height;
        // PlaceWindow cuts it down to the area less the frame, on the expected side as well.
        QCOMPARE(w->geometry(), centredOnTheScreen(*w, QSize(480, px(height))));
        QVERIFY(screenArea().contains(w->geometry().marginsAdded(ExpectedFrame(*w))));
    }

    void placementWrittenAtClose() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // Set after the window is exposed, so that its first placing on the screen cannot override
        // the values. They are saved as 40 x 15 = 600, 30 x 15 = 450, 500 x 15 = 7500 and 420 x 15
        // = 6300.
        w->setGeometry(40, 30, 500, 420);
        QVERIFY(w->close());
        QSettings s = store();
        QCOMPARE(s.value("MainForm/Left").toString(), QStringLiteral("600"));
        QCOMPARE(s.value("MainForm/Top").toString(), QStringLiteral("450"));
        QCOMPARE(s.value("MainForm/Width").toString(), QStringLiteral("7500"));
        QCOMPARE(s.value("MainForm/Height").toString(), QStringLiteral("6300"));
        QCOMPARE(s.value("MainForm/WindowState").toString(), QStringLiteral("0"));

        WindowUnderTest again;  // and read back
        QCOMPARE(again->geometry(), QRect(40, 30, 500, 420));
    }

    void maximisedWindowSavesItsNormalBounds() {
        WindowUnderTest w;
        // Set before maximising, so that these become the normal bounds. They are what closing
        // must save, with state 0, so the next window opens at normal size.
        w->setGeometry(40, 30, 500, 420);
        w->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QVERIFY(w->close());
        QSettings s = store();
        QCOMPARE(s.value("MainForm/Width").toString(), QStringLiteral("7500"));
        QCOMPARE(s.value("MainForm/Height").toString(), QStringLiteral("6300"));
        QCOMPARE(s.value("MainForm/WindowState").toString(), QStringLiteral("0"));
    }

    void tipsOption() {
        store().setValue("HelpOptions/StartTips", "False");
        {
            WindowUnderTest w;
            QVERIFY(!w->mnuShowTips->isChecked());
            // The spy starts after the window has read the option, so it counts only the two
            // triggers below.
            QSignalSpy changed(w.window.get(), &frmTabulon::tipsOptionChanged);
            w->mnuShowTips->trigger();
            QCOMPARE(store().value("HelpOptions/StartTips").toString(), QStringLiteral("True"));
            w->mnuShowTips->trigger();
            QCOMPARE(store().value("HelpOptions/StartTips").toString(), QStringLiteral("False"));
            QVERIFY(!w->ShowTips());
            QCOMPARE(changed.size(), 2);
            QCOMPARE(changed.at(1).at(0).toBool(), false);
        }
        // The first window is gone by now, so the unchecked mark can only come from the store.
        WindowUnderTest later;
        QVERIFY(!later->mnuShowTips->isChecked());
    }

    void cancelledCloseKeepsTheWindowOpenAndPlaying() {
        WindowUnderTest w;
        w->show();
        w->setFileSaved(false);
        w.messages.answer = MessageAnswer::Cancel;
        bool closedOthers = false;
        // closingWindows is emitted even though the close is then cancelled; the owned window
        // below is hidden in the same attempt.
        QObject::connect(w.window.get(), &frmTabulon::closingWindows, [&] { closedOthers = true; });
        auto* review = new QWidget(w.window.get(), Qt::Tool);  // a window owned by the main one
        review->show();
        w->StartMaster(1, 1, 1);
        QVERIFY(!w->close());
        QCOMPARE(w.messages.texts.size(), size_t(1));
        QCOMPARE(w.messages.buttons[0], MessageButtons::YesNoCancel);
        QVERIFY(closedOthers);
        QVERIFY(!review->isVisible());  // stays closed although closing was cancelled
        QVERIFY(w->isVisible());
        QVERIFY(w->bMasterPlaying());  // the loop played on under the question
        QVERIFY(!store().contains("MainForm/Width"));  // nothing saved
    }

    void closeWhilePlayingStopsAndLetsTheTimersFinish() {
        WindowUnderTest w;
        w->show();
        w->StartMaster(1, 1, 1);
        // Waiting for beat 2 makes sure that the loop is really running when the window closes.
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 2; }));
        QVERIFY(w->close());
        QVERIFY(!w->bMasterPlaying());
        // Checked straight after close() with no wait, so the timers must have ended before
        // close() returned.
        QCOMPARE(prop_num_timers(), 0);
    }

    void exitMenuCloses() {
        WindowUnderTest w;
        w->show();
        w->mnuExit->trigger();
        QVERIFY(!w->isVisible());
        // init() emptied the store, so the key shows that the menu entry takes the same saving
        // path as closing the window.
        QVERIFY(store().contains("MainForm/Width"));
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
