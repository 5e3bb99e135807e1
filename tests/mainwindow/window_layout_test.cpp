// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's layout as it follows the window's size: rhythm panel, layers panel, progress
// bar, scroll range of the layer strips and the arrow keys on it. Run at 100 % and, through
// QT_SCALE_FACTOR, at 200 %: the layout in logical pixels is the same at both.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "ElidedLabel.h"
#include "FileCommands.h"
#include "LoopDisplay.h"
#include "RhythmPropertiesTarget.h"
#include "SampleDocuments.h"
#include "StatusBar.h"
#include "TrackController.h"
#include "Twips.h"
#include "WindowFixture.h"
#include "frmMutant.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

int border(const QFrame* f) { return f->width() - f->contentsRect().width(); }
QRect inParent(const QWidget* w) { return w->geometry(); }

// Visible strip rows as the layers panel offers them.
int rowsOf(frmTabulon& w) {
    return (w.picTracks->contentsRect().height() - w.picTrackHeader->height()) / px(375);
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void panelsFollowTheWindowSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(px(7365), px(6210));
        QTest::newRow("wide") << QSize(900, 420);
        QTest::newRow("tall") << QSize(520, 760);
    }
    void panelsFollowTheWindowSize() {
        QFETCH(QSize, size);
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->resize(size);
        QVERIFY(waitFor([&] { return w->size() == size; }));
        const int W = w->centralWidget()->width();
        const int H = w->centralWidget()->height();
        const int gap = px(90);

        const QRect layout = inParent(w->picLayout);
        QCOMPARE(layout.topLeft(), pointTw(60, 600));
        QCOMPARE(layout.width(), W - 2 * layout.left());
        const QRect display = inParent(&w->PosDisplay1());
        QCOMPARE(layout.height(), display.bottom() + 1 + 2 * border(w->picLayout));
        QCOMPARE(display.width(), w->picLayout->contentsRect().width() - display.left());
        QCOMPARE(w->cmdLoop->geometry(), QRect(0, 0, w->picLayout->contentsRect().width(), px(585)));
        QCOMPARE(w->picLoop->geometry(), QRect(px(30), px(30), w->cmdLoop->width() - px(60), px(525)));

        const QRect tracks = inParent(w->picTracks);
        QCOMPARE(tracks.left(), px(60));
        QCOMPARE(tracks.top(), layout.bottom() + 1 + gap);
        QCOMPARE(tracks.width(), W - 2 * tracks.left());
        QCOMPARE(tracks.height(), H - tracks.top() - gap - (w->StatusBar1().height() + gap));
        const QRect status = inParent(&w->StatusBar1());
        QCOMPARE(status.right(), tracks.right());
        QCOMPARE(status.top(), tracks.bottom() + 1 + gap);
        QCOMPARE(status.size(), sizeTw(2175, 255));

        const int inner = w->picTracks->contentsRect().width();
        QCOMPARE(w->cmdHeader->geometry(), QRect(0, 0, inner, w->picTrackHeader->height() + px(60)));
        QCOMPARE(w->picTrackHeader->x(), px(30));
        QCOMPARE(w->picTrackHeader->width(), w->cmdHeader->width() - px(60));
        QCOMPARE(w->scrTracks->geometry(),
                 QRect(inner - px(315), w->cmdHeader->height(), px(315),
                       w->picTracks->contentsRect().height() - w->cmdHeader->height()));
        QCOMPARE(w->picTrackBed->x(), 0);
        QCOMPARE(w->picTrackBed->width(), inner - w->scrTracks->width());

        // The column captions stand centred over the strip's columns.
        auto* strip = w->picTrackBed->findChild<TrackController*>();
        QVERIFY(strip != nullptr);
        QCOMPARE(strip->width(), w->picTrackBed->width());
        const std::pair<QLabel*, float> columns[] = {{w->lblInstrument, strip->CTRInstrument()},
                                                     {w->lblVolume, strip->CTRVolume()},
                                                     {w->lblBalance, strip->CTRPan()},
                                                     {w->lblMute, strip->CTRMute()}};
        for (const auto& [label, centre] : columns) QVERIFY(qAbs(label->x() + label->width() / 2 - px(centre)) <= 1);
    }

    // With n strips in use (the layers and the empty one) and room for v rows, the scroll
    // bar offers n - v positions; with room for all it is off and back at the top.
    void scrollRangeAndArrowKeys() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->Layers().AddLayer();
        w->Layers().AddLayer();  // three strips in use
        int sawRows2 = 0, sawRows3 = 0;
        for (int height = 300; height <= 700; height += 4) {
            w->resize(520, height);
            QVERIFY(waitFor([&] { return w->height() == height; }));
            const int rows = rowsOf(*w);
            if (rows == 2 && !sawRows2++) {
                QVERIFY(w->scrTracks->isEnabled());
                QCOMPARE(w->scrTracks->maximum(), 1);
                QTest::keyClick(w->picLayout, Qt::Key_Down);
                QCOMPARE(w->scrTracks->value(), 1);
                QTest::keyClick(w->picLayout, Qt::Key_Down);
                QCOMPARE(w->scrTracks->value(), 1);
                QTest::keyClick(w->picLayout, Qt::Key_Up);
                QCOMPARE(w->scrTracks->value(), 0);
                QTest::keyClick(w->picLayout, Qt::Key_Up);
                QCOMPARE(w->scrTracks->value(), 0);
                QTest::keyClick(w->picLayout, Qt::Key_Down);
            }
            if (rows == 3 && !sawRows3++) {
                QVERIFY(!w->scrTracks->isEnabled());
                QCOMPARE(w->scrTracks->value(), 0);
                QTest::keyClick(w->picLayout, Qt::Key_Down);  // nothing to scroll
                QCOMPARE(w->scrTracks->value(), 0);
            }
            QCOMPARE(w->scrTracks->isEnabled(), rows < 3);
        }
        QVERIFY(sawRows2 && sawRows3);
    }

    // A change of structure lays the window out at once: the rhythm panel holds the whole
    // loop display and the layers panel starts below it.
    void structureChangeLaysTheWindowOut_data() {
        QTest::addColumn<bool>("newRhythm");
        QTest::addColumn<int>("bars");
        QTest::newRow("properties: 2 bars") << false << 2;
        QTest::newRow("properties: 4 bars") << false << 4;
        QTest::newRow("new rhythm of 4 bars") << true << 4;
    }
    void structureChangeLaysTheWindowOut() {
        QFETCH(bool, newRhythm);
        QFETCH(int, bars);
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        const int displayHeight = w->PosDisplay1().height();
        if (newRhythm)
            QVERIFY(w->Files().NewFile(120, int16_t(bars), 4, 4));
        else
            w->Files().ResetStructure(int16_t(bars), 4, 4, 120);
        QVERIFY(w->PosDisplay1().height() > displayHeight);
        const QRect display = w->PosDisplay1().geometry();
        QCOMPARE(w->picLayout->height(), display.bottom() + 1 + 2 * border(w->picLayout));
        QCOMPARE(w->picTracks->y(), w->picLayout->geometry().bottom() + 1 + px(90));
    }

    // A long title ends in an ellipsis at the rhythm panel's edge, and follows its width.
    void longTitleEndsInAnEllipsis() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto* title = qobject_cast<ElidedLabel*>(w->lblTitle);
        QVERIFY(title != nullptr);
        QCOMPARE(title->shownText(), title->text());
        w->ShowRhythmCaptions("Tempo  :  120", TitleCaption(QString(200, QLatin1Char('x'))));
        for (int width : {900, 500}) {
            w->resize(width, w->height());
            QVERIFY(waitFor([&] { return w->width() == width; }));
            const QString drawn = title->shownText();
            QVERIFY(drawn.endsWith(QChar(0x2026)));
            QVERIFY(title->x() + title->fontMetrics().horizontalAdvance(drawn) <= w->picLoop->width());
        }
    }

    void minimisedWindowKeepsItsLayout() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->resize(600, 500);
        QVERIFY(waitFor([&] { return w->width() == 600; }));
        const int width = w->picLayout->width();
        w->setWindowState(Qt::WindowMinimized);
        w->centralWidget()->resize(800, 500);
        w->ResizeFormElements();
        QCOMPARE(w->picLayout->width(), width);
        w->setWindowState(Qt::WindowNoState);
        QVERIFY(waitFor([&] { return w->picLayout->width() == w->centralWidget()->width() - 2 * px(60); }));
    }

    // The review window's layer number sits below its box's title, whole.
    void reviewLayerNumberInsideItsBox() {
        WindowUnderTest w;
        w->show();
        frmMutant& review = w->Mutant();
        review.SetStructure(1, 4, 4, 7, true);
        review.show();
        QVERIFY(QTest::qWaitForWindowExposed(&review));
        const QGroupBox* box = review.fraLayer();
        const QLabel* number = review.lblLayer();
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        QVERIFY(number->isVisible());
        QVERIFY2(!number->geometry().intersects(title), "the number overlaps the title");
        QVERIFY(box->rect().contains(number->geometry()));
        QVERIFY(number->height() >= number->fontMetrics().height());
    }

    // The first window, without a stored size, shows every layer of the document it opens,
    // as far as the screen allows.
    void firstWindowShowsEveryLayer() {
        {
            QSettings settings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia"));
            settings.remove(QStringLiteral("MainForm"));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("seven.tbn");
        {
            TestRhythm rhythm(1, 4, 4, 120);
            for (const char* key : {"KICK1", "KICK3", "SNARE1", "CHHAT1", "OHHAT1", "CONGHI1", "CLAP2"})
                rhythm.addBuiltin(key);
            rhythm.save(path.toStdString());
        }
        WindowUnderTest w(path);
        QCOMPARE(w->Layers().LayerCount(), 7);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        const QRect area = w->screen()->availableGeometry();
        // Wider than a small screen only as far as the smallest window needs.
        const QRect frame = w->frameGeometry();
        QVERIFY(frame.top() >= area.top() && frame.bottom() <= area.bottom());
        QVERIFY(frame.width() <= std::max(area.width(), w->minimumWidth() + (frame.width() - w->width())));
        QVERIFY2(rowsOf(*w) >= 8 || frame.height() >= area.height() - px(375),
                 qPrintable(QStringLiteral("%1 rows in a window of %2 on %3")
                                .arg(rowsOf(*w))
                                .arg(w->frameGeometry().height())
                                .arg(area.height())));
    }

    // At any scale the window is drawn with the screen's own pixels: a 200 % screen gets a
    // picture of twice the size, not a stretched one.
    void drawnAtTheScreensScale() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        const qreal ratio = w->windowHandle()->devicePixelRatio();
        const QPixmap picture = w->grab();
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.width(), qRound(w->width() * ratio));
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
