// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Seamless &Loop": on by default, remembered in the settings, handed to the engine, and
// switching it mixes the loop as a fresh loop in the new mode would be, without touching
// the document; the window's menu item drives it.
#include <QAction>
#include <QSettings>
#include <QTest>
#include <vector>

#include "DocumentHostDouble.h"
#include "SeamlessLoopOption.h"
#include "TrackController.h"
#include "WindowFixture.h"
#include "clsTrack.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QString storedSetting() { return QSettings("Tabulonia", "Tabulonia").value("Options/SeamlessLoop").toString(); }

std::vector<int32_t> masterBuffer() {
    std::vector<int32_t> out(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(out.data(), int32_t(out.size()));
    return out;
}

// Clicks on, an open hihat on the last tick that rings past the loop's end, a kick on
// every beat, and a second layer muted.
void buildRhythm(DocumentHostDouble& host) {
    host.setStructure(1, 4, 4, 150);
    host.ToggleBeatClicks();
    host.addBuiltin("OHHAT1");
    host.docLayers.Strip(1).Track().AddNoteByPos(1, 4, 4, 0.9f, 0.3f, 1.2f, false, false, false, false, 0);
    host.addBuiltin("KICK3");
    host.docLayers.Strip(2).Track().AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, false, false, true, false, 0);
    host.addBuiltin("SNARE1");
    host.docLayers.Strip(3).Track().AddNoteByPos(1, 2, 3, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
    host.docLayers.Strip(3).Track().setIsAdded(false);
}

// The loop as a fresh rhythm in the given mode mixes it.
std::vector<int32_t> freshLoop(bool seamless) {
    set_seamless_loop(seamless ? 1 : 0);
    DocumentHostDouble host;
    buildRhythm(host);
    return masterBuffer();
}

}  // namespace

class SeamlessLoopOptionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }
    void cleanup() { set_seamless_loop(0); }

    void onByDefaultRememberedAndHandedToTheEngine() {
        DocumentHostDouble host;
        {
            SeamlessLoopOption option(host);
            QVERIFY(option.On());
            QCOMPARE(seamless_loop(), uint8_t(1));
            option.setOn(false);
            QCOMPARE(storedSetting(), QStringLiteral("False"));
            QCOMPARE(seamless_loop(), uint8_t(0));
        }
        {
            SeamlessLoopOption option(host);
            QVERIFY(!option.On());
            QCOMPARE(seamless_loop(), uint8_t(0));
            option.setOn(true);
            QCOMPARE(storedSetting(), QStringLiteral("True"));
        }
        QSettings("Tabulonia", "Tabulonia").setValue("Options/SeamlessLoop", "yes");
        QVERIFY(SeamlessLoopOption(host).On());
    }

    // Off and on again: each time the loop is exactly what a rhythm built in that mode
    // holds; the loop keeps playing, the reverb is rebuilt, the document stays saved.
    void switchingMixesTheLoopAsTheNewModeDoes() {
        const std::vector<int32_t> seamless = freshLoop(true);
        const std::vector<int32_t> cut = freshLoop(false);
        QVERIFY(seamless != cut);

        DocumentHostDouble host;
        SeamlessLoopOption option(host);
        buildRhythm(host);
        QCOMPARE(masterBuffer(), seamless);
        host.StartMaster(1, 1, 1);
        host.setFileSaved(true);
        host.ReverbMonitor().setMasterChanged(false);

        option.setOn(false);
        QCOMPARE(masterBuffer(), cut);
        QVERIFY(host.playing);
        QCOMPARE(host.starts, 2);
        QVERIFY(host.bFileSaved());
        QVERIFY(host.Song().MetronomeOn());
        QVERIFY(!host.docLayers.Strip(3).Track().IsAdded());

        option.setOn(true);
        QCOMPARE(masterBuffer(), seamless);
    }

    void windowMenuItemSwitchesTheOption() {
        WindowUnderTest w;
        QVERIFY(w->mnuSeamlessLoop != nullptr);
        QCOMPARE(w->mnuSeamlessLoop->text(), QStringLiteral("Seamless &Loop"));
        QVERIFY(w->mnuSeamlessLoop->isChecked());
        QCOMPARE(seamless_loop(), uint8_t(1));
        w->mnuSeamlessLoop->trigger();
        QVERIFY(!w->mnuSeamlessLoop->isChecked());
        QCOMPARE(seamless_loop(), uint8_t(0));
        QCOMPARE(storedSetting(), QStringLiteral("False"));
    }
};

QTEST_MAIN(SeamlessLoopOptionTest)
#include "seamless_loop_option_test.moc"
