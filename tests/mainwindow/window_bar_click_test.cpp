// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A click on a bar number of the loop display plays the loop from that bar: the marker
// starts on it and the sound card receives that bar's frames first.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "LoopDisplay.h"
#include "WindowFixture.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

std::vector<int16_t> readCapture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<int16_t> values(size_t(bytes.size() / 2));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return values;
}

// Plays with the virtual device writing what it plays to path, until the display has
// reached (bar, beat), then stops.
void captureUntil(WindowUnderTest& w, const QString& path, const std::function<void()>& start, int bar, int beat) {
    qputenv("MIXCORE_AUDIO_CAPTURE", path.toLocal8Bit());
    start();
    qunsetenv("MIXCORE_AUDIO_CAPTURE");
    QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBar() == bar && w->PosDisplay1().PlayBeat() == beat; }));
    w->StopAll();
}

}  // namespace

class WindowBarClickTest : public QObject {
    Q_OBJECT
private slots:
    void barClickPlaysFromThatBar() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // Two bars at 160, the clicks in both, and a sound of its own in the second bar so
        // that the bars differ.
        w->Song().SetStructure(2, 4, 4, 160);
        w->PosDisplay1().SetStructure(2, 4, 4);
        w->Song().setMetronomeOn(true);
        std::vector<int16_t> ramp(3000);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t((int(i) * 37) % 20000 - 10000);
        const int32_t bar2 = w->Song().GetAbsPos(2, 1, 1);
        paste_buffer(ramp.data(), int32_t(ramp.size()), bar2 + 700, 1, 100.0f, 0.0f, 1.0f);
        const int32_t beatValues = 2 * tabulon::clsSongStructure::BeatLengthFor(160);

        QTemporaryDir dir;
        const QString whole = dir.filePath("whole.raw");
        const QString fromBar2 = dir.filePath("bar2.raw");
        captureUntil(w, whole, [&] { w->StartMaster(1, 1, 1); }, 2, 2);

        captureUntil(
            w, fromBar2,
            [&] {
                QTest::mouseClick(&w->PosDisplay1(), Qt::LeftButton, {},
                                  w->PosDisplay1().BarLabelGeometry(1).center());
                // The marker starts on the clicked bar at once.
                QVERIFY(w->bMasterPlaying());
                QCOMPARE(w->PosDisplay1().PlayMarks(), std::vector<int>{w->PosDisplay1().CellIndex(2, 1, 1)});
            },
            2, 2);

        const std::vector<int16_t> a = readCapture(whole);
        const std::vector<int16_t> b = readCapture(fromBar2);
        QVERIFY(a.size() >= size_t(2 * bar2 + beatValues));
        QVERIFY(b.size() >= size_t(beatValues));
        const std::vector<int16_t> bar1Start(a.begin(), a.begin() + beatValues);
        const std::vector<int16_t> bar2Start(a.begin() + 2 * bar2, a.begin() + 2 * bar2 + beatValues);
        const std::vector<int16_t> played(b.begin(), b.begin() + beatValues);
        QVERIFY(bar1Start != bar2Start);
        QVERIFY(played == bar2Start);
    }

    void markerGoesOnFromTheClickedBar() {
        WindowUnderTest w;
        w->Song().SetStructure(4, 3, 4, 160);
        w->PosDisplay1().SetStructure(4, 3, 4);
        std::vector<std::pair<int, int>> seen;
        QObject::connect(w.window.get(), &frmTabulon::positionShown,
                         [&](int bar, int beat) { seen.emplace_back(bar, beat); });
        emit w->PosDisplay1().barPlayClicked(3);  // the last bar
        QCOMPARE(w->PosDisplay1().PlayBar(), int16_t(4));
        QVERIFY(waitFor([&] { return seen.size() >= 5; }));
        seen.resize(5);
        QCOMPARE(seen, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}, {1, 1}, {1, 2}}));
    }
};

QTEST_MAIN(WindowBarClickTest)
#include "window_bar_click_test.moc"
