#include <QLabel>
#include <QSignalSpy>
#include <QTest>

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
