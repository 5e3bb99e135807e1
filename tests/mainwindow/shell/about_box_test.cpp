// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "Twips.h"
#include "WindowTitleRoom.h"
#include "frmAbout.h"

using tabulon::frmAbout;

// The About box: its texts, its version and seed labels, how it closes, where it goes.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void versionAndSeedTexts_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0.1") << 1 << 0 << 1 << "V 1.0.1";
        QTest::newRow("0.1.0") << 0 << 1 << 0 << "V 0.1.0";
        QTest::newRow("many digits") << 10 << 20 << 300 << "V 10.20.300";
    }
    void versionAndSeedTexts() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(frmAbout::VersionText(major, minor, revision), text);
    }

    void boxShowsTextsVersionAndSeed() {
        QWidget owner;
        frmAbout box(&owner, 4294967295u);
        QCOMPARE(box.windowTitle(), QString(" About Tabulon"));
        // The design size, widened where a window manager needs more room for the title.
        QCOMPARE(box.height(), tabulon::px(3720));
        QCOMPARE(box.width(), std::max(tabulon::px(2655), tabulon::WidthForTitle(box)));
        QVERIFY(box.width() > tabulon::px(2655));
        QCOMPARE(box.minimumSize(), box.maximumSize());  // fixed
        QVERIFY(box.windowFlags() & Qt::Dialog);         // owned: not in the task bar
        QVERIFY(QRegularExpression("^V \\d+\\.\\d+\\.\\d+$").match(box.lblVersion()->text()).hasMatch());
        QCOMPARE(box.lblVersion()->text(), frmAbout::ProgramVersionText());
        QCOMPARE(box.lblSeed()->text(), QString("Seed 4294967295"));
        QCOMPARE(box.lblVersion()->font().pointSizeF(), 6.75);
        // The licence: named in the small print, stated in full in its tooltip.
        QCOMPARE(box.lblLicence()->text(), QString("Free software: GNU GPL 3 or later"));
        QCOMPARE(box.lblLicence()->font().pointSizeF(), 6.75);
        QVERIFY(box.lblLicence()->toolTip().contains("GNU General Public License, version 3 or (at your option) any "
                                                     "later version"));
        QStringList texts;
        for (QLabel* label : box.findChildren<QLabel*>()) texts << label->text();
        QVERIFY(texts.contains("Tabulon is brought to you by..."));
        // Every label fits inside the box.
        for (QLabel* label : box.findChildren<QLabel*>())
            QVERIFY2(box.rect().contains(label->geometry()), qPrintable(label->text()));
    }

    // The logo is drawn in a one-pixel black frame, with the picture itself inside it.
    void logoSitsInABlackFrame() {
        frmAbout box(nullptr, 1);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* logo = box.picLogo();
        QVERIFY(!logo->pixmap().isNull());
        QCOMPARE(logo->pixmap().deviceIndependentSize().toSize(), QSize(144, 96));
        const QImage shot = logo->grab().toImage();
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(shot.width() - 1, shot.height() / 2)), QColor(Qt::black));
        const QColor inside = shot.pixel(4, 4);
        QVERIFY(inside != QColor(Qt::black));
    }

    // OK is the default button (Enter) and the cancel button (Escape): both close the box.
    void okClosesOnEnterAndEscape() {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            QWidget owner;
            frmAbout box(&owner, 7);
            QVERIFY(box.cmdOK()->isDefault());
            QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, key); });
            QTimer::singleShot(2000, &box, [&] { box.done(99); });  // a box that does not close
            QVERIFY(box.exec() != 99);
        }
        QWidget owner;
        frmAbout box(&owner, 7);
        QTimer::singleShot(0, &box, [&] { box.cmdOK()->click(); });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
    }

    void placement_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("place");
        // The box is 100 x 200, the screen 1000 x 800.
        QTest::newRow("centred on the owner") << QRect(100, 100, 500, 400) << QPoint(300, 200);
        QTest::newRow("bottom pulled up") << QRect(300, 600, 300, 300) << QPoint(400, 600);
        QTest::newRow("right pulled left") << QRect(850, 100, 300, 400) << QPoint(900, 200);
        QTest::newRow("negative top becomes 0") << QRect(100, -300, 300, 200) << QPoint(200, 0);
        QTest::newRow("negative left becomes 0") << QRect(-400, 100, 300, 400) << QPoint(0, 200);
        QTest::newRow("owner larger than the screen") << QRect(-100, -100, 1200, 1000) << QPoint(450, 300);
    }
    void placement() {
        QFETCH(QRect, owner);
        QFETCH(QPoint, place);
        QCOMPARE(frmAbout::PlacementFor(owner, QSize(100, 200), QRect(0, 0, 1000, 800)), place);
    }

    void shownBoxIsCentredOnItsOwner() {
        QWidget owner;
        owner.setGeometry(100, 80, 500, 420);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        frmAbout box(&owner, 3);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint expected = frmAbout::PlacementFor(owner.frameGeometry(), box.frameGeometry().size(),
                                                       owner.screen()->availableGeometry());
        QCOMPARE(box.frameGeometry().topLeft(), expected);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
