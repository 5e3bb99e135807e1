// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "GroupCheck.h"
#include "NewCheckBox.h"

using tabulon::GroupCheck;
using tabulon::NewCheckBox;

namespace {

// A picture of one flat colour, to see where a control draws its picture.
QIcon flat(const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

}  // namespace

// The picture check box and the picture toggle button: which of their events a click and
// a write from code raise, and in what order.
class ToggleTest : public QObject {
    Q_OBJECT

private slots:
    void checkBoxClickRaisesExternalChangeThenStateChange() {
        NewCheckBox box;
        box.show();
        QStringList order;
        connect(&box, &NewCheckBox::externalChanged, [&](bool v) { order << QString("external %1").arg(v); });
        connect(&box, &NewCheckBox::stateChanged, [&](bool v) { order << QString("state %1").arg(v); });
        QTest::mousePress(&box, Qt::LeftButton);
        QCOMPARE(box.Value(), true);
        QTest::mousePress(&box, Qt::RightButton);  // any button toggles
        QCOMPARE(box.Value(), false);
        QCOMPARE(order, QStringList({"external 1", "state 1", "external 0", "state 0"}));
    }

    void checkBoxWriteRaisesOnlyExternalChangeAndOnlyOnAChange() {
        NewCheckBox box;
        QSignalSpy external(&box, &NewCheckBox::externalChanged);
        QSignalSpy state(&box, &NewCheckBox::stateChanged);
        box.setValue(true);
        QCOMPARE(external.count(), 1);
        QCOMPARE(external.at(0).at(0).toBool(), true);
        box.setValue(true);
        QCOMPARE(external.count(), 1);
        box.setValue(false);
        QCOMPARE(external.count(), 2);
        QCOMPARE(external.at(1).at(0).toBool(), false);
        QVERIFY(state.isEmpty());
    }

    // Unchecked shows the raised button with its picture, checked the 32 x 32 picture on
    // the button face, disabled only the control's background, and clicks do nothing.
    void checkBoxLooks() {
        NewCheckBox box;
        box.resize(20, 20);
        box.setUncheckedPicture(flat(Qt::blue));
        box.setCheckedPicture(flat(Qt::red));
        box.show();
        QCOMPARE(box.grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
        box.setValue(true);
        QCOMPARE(box.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
        box.setEnabled(false);
        QVERIFY(!box.Enabled());
        const QImage disabled = box.grab().toImage();
        QCOMPARE(disabled.pixelColor(10, 10).rgb(), box.palette().color(QPalette::Window).rgb());
        QSignalSpy state(&box, &NewCheckBox::stateChanged);
        QTest::mousePress(&box, Qt::LeftButton);
        QVERIFY(state.isEmpty());
        QCOMPARE(box.Value(), true);
    }

    void groupCheckClickToggles_WriteRaisesNothing() {
        GroupCheck toggle;
        toggle.show();
        QSignalSpy state(&toggle, &GroupCheck::stateChanged);
        QTest::mousePress(&toggle, Qt::LeftButton);
        QCOMPARE(toggle.Value(), true);
        QTest::mousePress(&toggle, Qt::MiddleButton);
        QCOMPARE(toggle.Value(), false);
        QCOMPARE(state.count(), 2);
        QCOMPARE(state.at(0).at(0).toBool(), true);
        QCOMPARE(state.at(1).at(0).toBool(), false);
        toggle.setValue(true);
        toggle.setValue(false);
        QCOMPARE(state.count(), 2);
    }

    // Up: a raised button (light top-left edge). Down: a single-line frame, the picture
    // sunk inside it; disabled: the picture greyed.
    void groupCheckLooks() {
        GroupCheck toggle;
        toggle.resize(24, 24);
        toggle.SuckImage(flat(QColor(0, 160, 0)));
        toggle.show();
        const QPalette& pal = toggle.palette();
        QImage up = toggle.grab().toImage();
        QCOMPARE(up.pixelColor(0, 0).rgb(), pal.color(QPalette::Light).rgb());
        QCOMPARE(up.pixelColor(12, 12), QColor(0, 160, 0));
        toggle.setValue(true);
        QImage down = toggle.grab().toImage();
        QCOMPARE(down.pixelColor(0, 0).rgb(), pal.color(QPalette::Shadow).rgb());
        QCOMPARE(down.pixelColor(23, 23).rgb(), pal.color(QPalette::Shadow).rgb());
        QCOMPARE(down.pixelColor(12, 12), QColor(0, 160, 0));
        toggle.setEnabled(false);
        const QColor greyed = toggle.grab().toImage().pixelColor(12, 12);
        QVERIFY(greyed != QColor(0, 160, 0));
        QCOMPARE(greyed.red(), greyed.green());
    }
};

QTEST_MAIN(ToggleTest)
#include "toggle_test.moc"
