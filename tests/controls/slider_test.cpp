// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "Slider.h"

using tabulon::Slider;

// A balance slider 86 px wide without a border and a 150-twip (10 px) thumb: the thumb's
// centre runs from x = 5 to x = 81 px, so x = 43 is the middle of the range.
class SliderTest : public QObject {
    Q_OBJECT

    static void balance(Slider& s) {
        s.setBorderStyle(0);
        s.setThumbWidth(150);
        s.setMin(-100);
        s.setMax(100);
        s.setVal(0);
        s.resize(86, 20);
    }
    static QLabel* tip(Slider& s) { return s.findChild<QLabel*>("lblVal"); }

private slots:
    void limitsPushEachOtherApart() {
        Slider s;
        QSignalSpy changed(&s, &Slider::changed);
        QCOMPARE(s.Val(), 100);
        s.setMax(0);
        QCOMPARE(s.Max(), 1);
        QCOMPARE(s.Val(), 1);
        s.setMin(100);
        QCOMPARE(s.Min(), 0);
        s.setVal(-5);
        QCOMPARE(s.Val(), 0);
        s.setVal(7);
        QCOMPARE(s.Val(), 1);
        s.setThumbWidth(60);
        QCOMPARE(s.ThumbWidth(), 120);
        QCOMPARE(changed.count(), 0);
    }

    void tipShowsValueWhileDragging_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("fully left") << -100 << 0 << "L 100" << -100;
        QTest::newRow("left of centre") << -100 << 30 << "L 34" << -34;
        QTest::newRow("centre") << -100 << 43 << "0" << 0;
        QTest::newRow("right of centre") << -100 << 60 << "R 45" << 45;
        QTest::newRow("beyond the right end") << -100 << 200 << "R 100" << 100;
        QTest::newRow("volume, plain digits") << 0 << 60 << "72" << 72;
    }
    void tipShowsValueWhileDragging() {
        QFETCH(int, min);
        QFETCH(int, x);
        QFETCH(QString, text);
        QFETCH(int, value);
        Slider s;
        balance(s);
        s.setMin(min);
        s.show();
        QVERIFY(tip(s)->isHidden());
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(43, 10));
        QTest::mouseMove(&s, QPoint(x, 10));
        QCOMPARE(s.Val(), value);
        QVERIFY(tip(s)->isVisible());
        QCOMPARE(tip(s)->text(), text);
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, 10));
        QVERIFY(tip(s)->isHidden());
        QCOMPARE(tip(s)->text(), QString());
    }

    // The tip sits right of the thumb in the lower half of the range and left of it in the
    // upper half, so that it never runs off the nearer end.
    void tipStaysOnTheRoomierSide() {
        Slider s;
        balance(s);
        s.show();
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(s.Val() < 0);
        const int thumbRight = 20 + 5;
        QCOMPARE(tip(s)->geometry().left(), thumbRight);
        QTest::mouseMove(&s, QPoint(70, 10));
        QVERIFY(s.Val() > 0);
        const int thumbLeft = 70 - 5;
        QCOMPARE(tip(s)->geometry().right() + 1, thumbLeft);
        QTest::mouseMove(&s, QPoint(43, 10));  // the middle counts as the upper half
        QCOMPARE(tip(s)->geometry().right() + 1, 43 - 5);
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(43, 10));
    }

    void dragRaisesChangeOnlyForANewValue() {
        Slider s;
        balance(s);
        s.show();
        QSignalSpy changed(&s, &Slider::changed);
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(43, 10));
        QTest::mouseMove(&s, QPoint(70, 10));
        QVERIFY(changed.isEmpty());  // nothing until the button comes up
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(70, 10));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 0);
        QCOMPARE(s.Val(), 71);

        // Away and back again: the drag ends where it started.
        QTest::mousePress(&s, Qt::RightButton, {}, QPoint(70, 10));
        QTest::mouseMove(&s, QPoint(10, 10));
        QTest::mouseMove(&s, QPoint(70, 10));
        QTest::mouseRelease(&s, Qt::RightButton, {}, QPoint(70, 10));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!s.Dragging());

        // Writes from code never raise it.
        s.setVal(-20);
        s.setMin(-10);
        s.setMax(-15);
        QCOMPARE(changed.count(), 1);
    }

    void escapeDuringADragRestoresTheValue() {
        Slider s;
        balance(s);
        s.setVal(-40);
        s.show();
        QSignalSpy changed(&s, &Slider::changed);
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(60, 10));
        QTest::mouseMove(&s, QPoint(75, 10));
        QVERIFY(s.Val() > 0);
        QTest::keyClick(&s, Qt::Key_A);  // other keys do nothing
        QVERIFY(s.Dragging());
        QTest::keyClick(&s, Qt::Key_Escape);
        QCOMPARE(s.Val(), -40);
        QVERIFY(!s.Dragging());
        QVERIFY(tip(s)->isHidden());
        // The rest of the gesture is ignored.
        QTest::mouseMove(&s, QPoint(80, 10));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(80, 10));
        QCOMPARE(s.Val(), -40);
        QVERIFY(changed.isEmpty());
    }

    // Every key moves the value and reports the move at once with the value before it.
    void keysMoveTheValue_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("right a step") << 0 << int(Qt::Key_Right) << 1;
        QTest::newRow("up a step") << 0 << int(Qt::Key_Up) << 1;
        QTest::newRow("left a step") << 0 << int(Qt::Key_Left) << -1;
        QTest::newRow("down a step") << 0 << int(Qt::Key_Down) << -1;
        QTest::newRow("page up a tenth") << 0 << int(Qt::Key_PageUp) << 20;
        QTest::newRow("page down a tenth") << 0 << int(Qt::Key_PageDown) << -20;
        QTest::newRow("page up stops at the end") << 95 << int(Qt::Key_PageUp) << 100;
        QTest::newRow("home") << 30 << int(Qt::Key_Home) << -100;
        QTest::newRow("end") << 30 << int(Qt::Key_End) << 100;
    }
    void keysMoveTheValue() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, value);
        Slider s;
        balance(s);
        s.setVal(start);
        s.show();
        QSignalSpy changed(&s, &Slider::changed);
        QTest::keyClick(&s, Qt::Key(key));
        QCOMPARE(s.Val(), value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), start);
        QTest::keyClick(&s, Qt::Key_End);
        QTest::keyClick(&s, Qt::Key_End);  // a key that cannot move it reports nothing
        QCOMPARE(changed.count(), value == 100 ? 1 : 2);
    }

    void wheelMovesTheValue() {
        Slider s;
        balance(s);
        s.show();
        QSignalSpy changed(&s, &Slider::changed);
        auto turn = [&](int angle) {
            QWheelEvent wheel(QPointF(43, 10), s.mapToGlobal(QPointF(43, 10)), QPoint(), QPoint(0, angle), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&s, &wheel);
        };
        const int step = std::max(1, QApplication::wheelScrollLines());
        turn(120);
        QCOMPARE(s.Val(), step);
        turn(-240);
        QCOMPARE(s.Val(), -step);
        turn(60);  // half a notch waits for the other half
        QCOMPARE(s.Val(), -step);
        turn(60);
        QCOMPARE(s.Val(), 0);
        QCOMPARE(changed.count(), 3);
    }

    // Tab reaches every slider; the value then shows beside the thumb, in the words the
    // owner gave, and a screen reader reads the slider's name and value.
    void tabReachesItAndItsValueShows() {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* first = new Slider;
        auto* feel = new Slider;
        layout->addWidget(first);
        layout->addWidget(feel);
        feel->setMin(-50);
        feel->setMax(50);
        feel->setVal(20);
        feel->setSideWords("early", "late", "%");
        feel->setAccessibleName("Feel");
        feel->setToolTip("Feel of the note");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_VERIFY(feel->hasFocus());
        QVERIFY(tip(*feel)->isVisible());
        QCOMPARE(tip(*feel)->text(), QString("late 20 %"));
        QTest::keyClick(feel, Qt::Key_Home);
        QCOMPARE(tip(*feel)->text(), QString("early 50 %"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(feel);
        QVERIFY(reader != nullptr);
        QCOMPARE(reader->role(), QAccessible::Slider);
        QCOMPARE(reader->text(QAccessible::Name), QString("Feel"));
        QCOMPARE(reader->text(QAccessible::Value), QString("early 50 %"));
        QVERIFY(reader->valueInterface() != nullptr);
        QCOMPARE(reader->valueInterface()->currentValue().toInt(), -50);
        QTest::keyClick(feel, Qt::Key_Backtab);
        QTRY_VERIFY(!feel->hasFocus());
        QVERIFY(tip(*feel)->isHidden());
    }

    void disabledSliderHidesItsThumbAndIgnoresTheMouse() {
        Slider s;
        balance(s);
        s.setBackColor(QColor(10, 200, 30));
        s.show();
        const QImage enabled = s.grab().toImage();
        s.setEnabled(false);
        QVERIFY(!s.Enabled());
        const QImage disabled = s.grab().toImage();
        // The track shows in its colour where the thumb was; the thumb covers it when enabled.
        const QPoint centre(43 * enabled.width() / 86, enabled.height() / 2);
        QCOMPARE(disabled.pixelColor(centre), QColor(10, 200, 30));
        QVERIFY(enabled.pixelColor(centre) != QColor(10, 200, 30));
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(80, 10));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(80, 10));
        QCOMPARE(s.Val(), 0);
    }
};

QTEST_MAIN(SliderTest)
#include "slider_test.moc"
