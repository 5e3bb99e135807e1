// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as it opens: the first rhythm, the switches, the menus with their captions and
// check marks, and the document named on the command line.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <QTemporaryDir>

#include "GroupCheck.h"
#include "SampleDocuments.h"
#include "LoopDisplay.h"
#include "WindowFixture.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// Turns a menu into a list that can be compared in one step. A separator becomes "-", a checked
// entry gets " [x]", and other texts stay raw, with their & and the shortcut after a tab. An entry
// without the mark may be unchecked or not checkable at all; the list does not tell them apart.
// Submenus appear by title only.
QStringList captionsOf(const QMenu* menu) {
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
        if (action->isCheckable() && action->isChecked()) caption += QStringLiteral(" [x]");
        captions << caption;
    }
    return captions;
}

// Any value of the master loop that is not silence.
bool loopHasSound() {
    // The first call, with no buffer, only asks for the loop's length; the second fills a vector
    // of that size. An empty loop gives false.
    std::vector<int32_t> loop(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(loop.data(), int32_t(loop.size()));
    for (int32_t v : loop)
        if (v != 0) return true;
    return false;
}

}  // namespace

class WindowStartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstRhythm() {
        WindowUnderTest w;
        // windowTitle() returns the raw text with Qt's [*] placeholder, whether or not the rhythm
        // is changed. That is why bFileSaved() is checked separately below.
        QCOMPARE(w->windowTitle(), QStringLiteral("Tabulon - untitled.tbn[*]"));
        QCOMPARE(w->Song().Tempo(), int16_t(120));
        QCOMPARE(w->Song().Bars(), int16_t(1));
        QCOMPARE(w->Song().BeatsPerBar(), int16_t(4));
        QCOMPARE(w->Song().TicksPerBeat(), int16_t(4));
        QCOMPARE(w->Song().MetroVolume(), 0.075f);
        QVERIFY(w->Song().MetronomeOn());
        // No layer has been added yet, so a value other than zero can only come from the
        // metronome.
        QVERIFY(loopHasSound());  // the clicks are in the loop
        QCOMPARE(w->PosDisplay1().Bars(), int16_t(1));
        QCOMPARE(w->PosDisplay1().Beats(), int16_t(4));
        QCOMPARE(w->PosDisplay1().Ticks(), int16_t(4));
        QVERIFY(w->bFileSaved());
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(w.messages.texts.empty());
        QCOMPARE(w->lblTempoInfo->text(), QStringLiteral("Tempo  :  120"));
        // The button needs a layer that is heard, and a new rhythm has none.
        QVERIFY(!w->cmdAddRandomNote->isEnabled());
    }

    void switchesAtStart() {
        WindowUnderTest w;
        QVERIFY(w->mnuClicks->isChecked());
        QVERIFY(w->ncbMetro->Value());
        QCOMPARE(w->ncbMetro->toolTip(), QStringLiteral("Beat-Clicks"));
        QVERIFY(w->mnuNoReverb->isChecked());
        for (QAction* entry : w->mnuReverb) QVERIFY(!entry->isChecked());
        QVERIFY(!w->chkReverb->Value());
        // The tooltip names the preset that the toggle would switch on, so it already shows the
        // first one while the reverb is off.
        QCOMPARE(w->chkReverb->toolTip(), QStringLiteral("Reverb (1 Tick Delay)"));
        QVERIFY(!w->ReverbMonitor().ReverbOn());
        QCOMPARE(w->ReverbTypeIndex(), int16_t(0));
        // The lines of the first preset wait for the reverb to be switched on.
        QCOMPARE(w->ReverbMonitor().lines().size(), size_t(3));
        // The same volume that choosing "1 Tick Delay" from the menu gives, so switching the
        // reverb on at the start needs no preset chosen first.
        QCOMPARE(w->ReverbMonitor().wetvolume(), 0.05f);
    }

    void menusAndTips() {
        WindowUnderTest w;
        QStringList bar;
        // The top-level names are gathered here without captionsOf, which takes a menu and not a
        // menu bar.
        for (QAction* action : w->menuBar()->actions()) bar << action->text();
        QCOMPARE(bar, (QStringList{"&File", "&Edit", "&Layer", "&Options", "&Help"}));
        QCOMPARE(captionsOf(w->mnuLayer), (QStringList{"&Propose Note\tP", "-", "Select Layer &Above\tUp",
                                                       "Select Layer &Below\tDown", "-", "&Mute Layer\tM",
                                                       "&Solo Layer\tS", "-", "&Duplicate Layer", "&Rename Layer...",
                                                       "Move Layer &Up", "Move Layer Do&wn"}));
        QCOMPARE(captionsOf(w->mnuFile), (QStringList{"&New", "&Open", "&Save", "Save &As...", "-", "&Record (Export)",
                                                      "Export &MIDI...", "Cop&y Loop as File", "Export &Layers...", "-",
                                                      "Rhythm &Properties", "-", "E&xit"}));
        // The marks are part of the comparison, so this also fixes which options are on at the
        // start: clicks, seamless loop, steady level and guided proposals.
        QCOMPARE(captionsOf(w->mnuOptions), (QStringList{"Beat-&Clicks [x]", "-", "&Reverb", "Seamless &Loop [x]",
                                                         "Steady Le&vel [x]", "&Drag Length", "&Audio Output", "-",
                                                         "&Normal Notes", "&Single Notes", "&Guided Proposals [x]",
                                                         "&Humanise Proposals", "-", "&Explain Options"}));
        // This is the submenu behind "&Reverb" in the options list above, where only its title
        // appears.
        QCOMPARE(captionsOf(w->mnuEchoes),
                 (QStringList{"&Off [x]", "-", "1 Tick Delay", "3 Tick Delay", "Multiple Delay"}));
        QCOMPARE(captionsOf(w->mnuHelp), (QStringList{"&Contents", "&Show Tips on Startup [x]", "-", "&About Tabulon",
                                                      "&Quillfen on the Web"}));

        // Pairs each button with its tooltip, so a button added to the toolbar needs only one more
        // row here.
        const std::pair<QToolButton*, const char*> tips[] = {
            {w->cmdNew, "New"},
            {w->cmdOpen, "Open"},
            {w->cmdSave, "Save"},
            {w->cmdRecord, "Record (Export)"},
            {w->cmdPlay, "Start Loop"},
            {w->cmdStop, "Stop Loop"},
            {w->cmdProperties, "Rhythm Properties"},
            {w->cmdMuteAll, "Mute all layers"},
            {w->cmdAllOn, "Un-mute all layers"},
            {w->cmdAddRandomNote, "Add NEW note to random track"},
        };
        for (const auto& [button, tip] : tips) QCOMPARE(button->toolTip(), QString::fromLatin1(tip));
        QCOMPARE(w->lblTempoInfo->toolTip(), QStringLiteral("Beats Per Minute"));
        QCOMPARE(w->lblTitle->text(), QStringLiteral("Title  :  \"Untitled\""));
    }

    // A document named on the command line (quoted, with blanks around) is opened and
    // plays; one that cannot be read is reported and a new rhythm takes its place.
    void documentOnTheCommandLine() {
        QTemporaryDir dir;
        // The blank in the file name makes the quotes matter: split at blanks, the path would not
        // be found.
        const QString path = dir.filePath("my groove.tbn");
        {
            // Two bars, three beats, four ticks, tempo 100. Bars, beats and tempo differ from the
            // new rhythm's 1, 4 and 120, so the checks below cannot pass on a window that ignored
            // the document.
            TestRhythm rhythm(2, 3, 4, 100);
            rhythm.Info.setTitle("Night Market");
            rhythm.addBuiltin("SNARE1");
            // Saved inside this block, so the file is complete before the window is built and
            // opens it.
            rhythm.save(path.toStdString());
        }
        // The argument becomes two blanks, the quoted path and one more blank; both the blanks and
        // the quotes have to be stripped before the file is opened.
        WindowUnderTest w("  \"" + path + "\" ");
        QVERIFY(w.messages.texts.empty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Tabulon - my groove.tbn[*]"));
        QCOMPARE(w->Song().Tempo(), int16_t(100));
        QCOMPARE(w->Song().Bars(), int16_t(2));
        QCOMPARE(w->PosDisplay1().Beats(), int16_t(3));
        QCOMPARE(w->lblTempoInfo->text(), QStringLiteral("Tempo  :  100"));
        QCOMPARE(w->lblTitle->text(), QStringLiteral("Title  :  \"Night Market\""));
        QCOMPARE(w->lblTitle->toolTip(), QStringLiteral("\"Night Market\""));
        // An opened document starts to play by itself, unlike the new rhythm in firstRhythm().
        QVERIFY(w->bMasterPlaying());
    }

    // After File > Open the random-layer button is enabled exactly when a layer is heard.
    void randomLayerButtonAfterOpen_data() {
        QTest::addColumn<bool>("firstMuted");
        QTest::addColumn<bool>("secondMuted");
        QTest::newRow("all heard") << false << false;
        // Mutes only the first layer, so the second is still heard and the button must stay
        // enabled.
        QTest::newRow("one muted") << true << false;
        QTest::newRow("all muted") << true << true;
    }
    void randomLayerButtonAfterOpen() {
        QFETCH(bool, firstMuted);
        QFETCH(bool, secondMuted);
        QTemporaryDir dir;
        const QString path = dir.filePath("two layers.tbn");
        {
            TestRhythm rhythm(1, 4, 4, 120);
            StripSettings strip;
            // One strip serves both layers; its Muted flag is set again before each is added.
            strip.Muted = firstMuted;
            rhythm.addBuiltin("SNARE1", strip);
            strip.Muted = secondMuted;
            rhythm.addBuiltin("KICK3", strip);
            rhythm.save(path.toStdString());
        }
        WindowUnderTest w;
        // The answer has to be ready before the trigger, as the file dialog is asked for while the
        // menu entry is being handled.
        w.dialogs.willOpen(path);
        w->mnuOpen->trigger();
        QVERIFY(w.messages.texts.empty());
        QCOMPARE(w->Layers().LayerCount(), 2);
        // Enabled unless both layers are muted: with true and false this gives !(true && false),
        // which is true; with true and true it gives false.
        QCOMPARE(w->cmdAddRandomNote->isEnabled(), !(firstMuted && secondMuted));
    }

    void unreadableDocumentOnTheCommandLine() {
        WindowUnderTest w(QStringLiteral("\"/nowhere/a groove.tbn\""));
        // Comparing the whole list shows that there was exactly one message and that the path is
        // reported without its quotes.
        QCOMPARE(w.messages.texts, std::vector<std::string>{"'/nowhere/a groove.tbn'\ncannot be opened: no such file."});
        // From here on the values are those of firstRhythm(): the failed open must leave a
        // complete new rhythm, with its clicks on and nothing to save.
        QCOMPARE(w->windowTitle(), QStringLiteral("Tabulon - untitled.tbn[*]"));
        QCOMPARE(w->Song().Tempo(), int16_t(120));
        QVERIFY(w->Song().MetronomeOn());
        QVERIFY(w->bFileSaved());
    }

    void blankCommandLineOpensNothing() {
        // Blanks alone count as no document. Had they been taken for a file name, there would be a
        // message as in the test above; had something been opened, the loop would be playing.
        WindowUnderTest w(QStringLiteral("   "));
        QVERIFY(w.messages.texts.empty());
        QVERIFY(!w->bMasterPlaying());
    }
};

QTEST_MAIN(WindowStartupTest)
#include "window_startup_test.moc"
