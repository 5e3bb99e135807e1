// The window as it opens: the first rhythm, the switches, the menus with their captions and
// check marks, and the document named on the command line.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "WindowFixture.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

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
        QCOMPARE(w->windowTitle(), QStringLiteral(" Tabulon - untitled.tbn"));
        QCOMPARE(w->Song().Tempo(), int16_t(120));
        QCOMPARE(w->Song().Bars(), int16_t(1));
        QCOMPARE(w->Song().BeatsPerBar(), int16_t(4));
        QCOMPARE(w->Song().TicksPerBeat(), int16_t(4));
        QCOMPARE(w->Song().MetroVolume(), 0.075f);
        QVERIFY(w->Song().MetronomeOn());
        QVERIFY(loopHasSound());  // the clicks are in the loop
        QCOMPARE(w->PosDisplay1().Bars(), int16_t(1));
        QCOMPARE(w->PosDisplay1().Beats(), int16_t(4));
        QCOMPARE(w->PosDisplay1().Ticks(), int16_t(4));
        QVERIFY(w->bFileSaved());
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(w.messages.texts.empty());
        QCOMPARE(w->lblTempoInfo->text(), QStringLiteral("Tempo  :  120"));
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
        QCOMPARE(w->chkReverb->toolTip(), QStringLiteral("Reverb (1 Tick Delay)"));
        QVERIFY(!w->ReverbMonitor().ReverbOn());
        QCOMPARE(w->ReverbTypeIndex(), int16_t(0));
        // The lines of the first preset wait for the reverb to be switched on.
        QCOMPARE(w->ReverbMonitor().lines().size(), size_t(3));
        QCOMPARE(w->ReverbMonitor().wetvolume(), 0.05f);
    }

    void menusAndTips() {
        WindowUnderTest w;
        QStringList bar;
        for (QAction* action : w->menuBar()->actions()) bar << action->text();
        QCOMPARE(bar, (QStringList{"&File", "&Options", "&Help"}));
        QCOMPARE(captionsOf(w->mnuFile), (QStringList{"&New", "&Open", "&Save", "Save &As...", "-", "&Record (Export)", "-",
                                                      "Rhythm &Properties", "-", "E&xit"}));
        QCOMPARE(captionsOf(w->mnuOptions), (QStringList{"Beat-&Clicks [x]", "-", "&Reverb", "-", "&Normal Notes",
                                                         "&Single Notes", "-", "&Explain Options"}));
        QCOMPARE(captionsOf(w->mnuEchoes),
                 (QStringList{"&Off [x]", "-", "1 Tick Delay", "3 Tick Delay", "Multiple Delay"}));
        QCOMPARE(captionsOf(w->mnuHelp), (QStringList{"&Contents", "&Show Tips on Startup [x]", "-", "&About Tabulon",
                                                      "&Quillfen on the Web"}));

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

    void commandLineText_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("document");
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("plain path") << "  /home/u/groove.tbn " << "/home/u/groove.tbn";
        QTest::newRow("quoted path") << "\"/home/u/my groove.tbn\"" << "/home/u/my groove.tbn";
        QTest::newRow("quoted with blanks around") << "  \"/a b/c.tbn\"  " << "/a b/c.tbn";
    }
    void commandLineText() {
        QFETCH(QString, given);
        QFETCH(QString, document);
        QCOMPARE(frmTabulon::CommandLineDocument(given), document);
    }

    void commandLineDocumentStillStartsNewRhythm() {
        WindowUnderTest w(QStringLiteral("\"/tmp/a groove.tbn\""));
        QCOMPARE(w.messages.texts.size(), size_t(1));
        QVERIFY(QString::fromStdString(w.messages.texts[0]).startsWith("'/tmp/a groove.tbn'"));
        QCOMPARE(w.messages.titles[0], std::string("Tabulon"));
        QCOMPARE(w->windowTitle(), QStringLiteral(" Tabulon - untitled.tbn"));
        QCOMPARE(w->Song().Tempo(), int16_t(120));
    }
};

QTEST_MAIN(WindowStartupTest)
#include "window_startup_test.moc"
