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
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QSettings store() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

void storePlacement(double left, double top, double width, double height, int state) {
    QSettings s = store();
    s.setValue("MainForm/Left", QString::number(left));
    s.setValue("MainForm/Top", QString::number(top));
    s.setValue("MainForm/Width", QString::number(width));
    s.setValue("MainForm/Height", QString::number(height));
    s.setValue("MainForm/WindowState", QString::number(state));
}

QRect screenArea() { return QGuiApplication::primaryScreen()->geometry(); }

}  // namespace

class WindowSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { store().clear(); }

    void firstRunWithEmptyStore() {
        WindowUnderTest w;
        QCOMPARE(w->geometry(), QRect(0, 0, px(7365), px(6210)));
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
        QTest::newRow("not a number") << -7 << false;
    }
    void storedPlacement() {
        QFETCH(int, state);
        QFETCH(bool, maximised);
        storePlacement(1500, 750, 6000, 4995, state);
        if (state == -7) store().setValue("MainForm/WindowState", "big");
        WindowUnderTest w;
        QCOMPARE(w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry(), QRect(100, 50, 400, 333));
        QCOMPARE(bool(w->windowState() & Qt::WindowMaximized), maximised);
        QVERIFY(!(w->windowState() & Qt::WindowMinimized));
    }

    void placementPulledOntoTheScreen_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<QPoint>("expected");
        const QRect area = screenArea();
        const int farLeft = area.width() - 400;
        const int farTop = area.height() - 333;
        QTest::newRow("negative") << -3000.0 << -15.0 << QPoint(0, 0);
        QTest::newRow("off the right") << twips(area.width() - 10) << 300.0 << QPoint(farLeft, 20);
        QTest::newRow("off the bottom") << 300.0 << twips(area.height()) << QPoint(20, farTop);
        QTest::newRow("off both") << 1.0e6 << 1.0e6 << QPoint(farLeft, farTop);
    }
    void placementPulledOntoTheScreen() {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(QPoint, expected);
        storePlacement(left, top, 6000, 4995, 0);
        WindowUnderTest w;
        QCOMPARE(w->geometry().topLeft(), expected);
        QCOMPARE(w->geometry().size(), QSize(400, 333));
    }

    void placementWrittenAtClose() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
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
            QSignalSpy changed(w.window.get(), &frmTabulon::tipsOptionChanged);
            w->mnuShowTips->trigger();
            QCOMPARE(store().value("HelpOptions/StartTips").toString(), QStringLiteral("True"));
            w->mnuShowTips->trigger();
            QCOMPARE(store().value("HelpOptions/StartTips").toString(), QStringLiteral("False"));
            QVERIFY(!w->ShowTips());
            QCOMPARE(changed.size(), 2);
            QCOMPARE(changed.at(1).at(0).toBool(), false);
        }
        WindowUnderTest later;
        QVERIFY(!later->mnuShowTips->isChecked());
    }

    void cancelledCloseKeepsTheWindowOpenAndStopped() {
        WindowUnderTest w;
        w->show();
        w->setFileSaved(false);
        w.messages.answer = MessageAnswer::Cancel;
        bool closedOthers = false;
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
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
        QVERIFY(!store().contains("MainForm/Width"));  // nothing saved
    }

    void closeWhilePlayingStopsAndLetsTheTimersFinish() {
        WindowUnderTest w;
        w->show();
        w->StartMaster(1, 1, 1);
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 2; }));
        QVERIFY(w->close());
        QVERIFY(!w->bMasterPlaying());
        QCOMPARE(prop_num_timers(), 0);
    }

    void exitMenuCloses() {
        WindowUnderTest w;
        w->show();
        w->mnuExit->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(store().contains("MainForm/Width"));
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
