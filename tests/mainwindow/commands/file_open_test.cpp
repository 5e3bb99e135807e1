// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Open through the window stand-in: a saved rhythm comes back with its layers, notes,
// options and texts; the strips, menus, captions and remembered folder follow it; an
// invalid document gives its message and leaves the rhythm that was open as it was.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <vector>

#include "DocumentBytes.h"
#include "DocumentHostDouble.h"
#include "FileCommands.h"
#include "NewCheckBox.h"
#include "Slider.h"
#include "TempFolder.h"
#include "WaveImages.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QString q(const std::string& path) { return QString::fromStdString(path); }

std::vector<int32_t> masterLoop() {
    std::vector<int32_t> values(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(values.data(), int32_t(values.size()));
    return values;
}

struct NoteShape {
    int bar, beat, tick;
    bool operator==(const NoteShape&) const = default;
};

std::vector<NoteShape> notesOf(clsTrack& track) {
    std::vector<NoteShape> out;
    for (const auto& note : track.ExistingNotes()) out.push_back({note->RootBar(), note->Beat(), note->Tick()});
    return out;
}

}  // namespace

class FileOpenTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    // A rhythm saved and opened again: layers in order with their notes (order included),
    // strip settings and tooltips; options as the menus show them, clicks switched off;
    // the muted layer left out of the loop, which is what it was without the clicks.
    void savedRhythmComesBack() {
        TempFolder dir;
        writeBytes(dir / "wood.wav", makeWave(5000, 7, 2));
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        files.NewFileOnStart();
        QVERIFY(files.NewFile(100, 2, 3, 4));
        host.addBuiltin("KICK3");
        host.addWaveFile(q(dir / "wood.wav"));
        host.addBuiltin("SNARE1");
        host.docLayers.Strip(1).Track().AddNoteByPos(2, 3, 1, 0.8f, -0.25f, 1.0f, false, false, false, false, 0);
        host.docLayers.Strip(1).Track().AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        host.docLayers.Strip(2).Track().AddNoteByPos(1, 2, 3, 0.7f, 0.5f, 1.0f, false, false, true, false, 0);
        host.docLayers.Strip(3).Track().AddNoteByPos(1, 1, 2, 0.9f, 0.0f, 1.0f, false, false, false, false, 0);
        host.docLayers.Strip(3).sldVolume()->setVal(30);
        host.docLayers.Strip(3).Track().setIsAdded(false);
        host.docLayers.Strip(3).ncbMuted()->setValue(true);
        host.normalNotes = true;
        host.RunReverbItem(1);
        host.Info().setTitle("  Wooden steps ");
        host.ToggleBeatClicks();  // clicks off: the loop as it will be heard after opening
        QVERIFY(!host.Song().MetronomeOn());
        const std::vector<int32_t> loop = masterLoop();
        const auto kickNotes = notesOf(host.docLayers.Strip(1).Track());
        host.ToggleBeatClicks();  // stored on, read back off
        host.answered.willSave(q(dir / "steps.tbn"));
        QVERIFY(files.SaveFile(false));

        QVERIFY(files.NewFile(120, 1, 4, 4));
        QCOMPARE(host.docLayers.LayerCount(), 0);
        QVERIFY(!host.normalNotes);
        host.Info().setTitle("Other");

        files.OpenFile(q(dir / "steps.tbn"));
        QVERIFY(host.messages.texts.empty());
        QCOMPARE(host.docLayers.LayerCount(), 3);
        QCOMPARE(notesOf(host.docLayers.Strip(1).Track()), kickNotes);
        QCOMPARE(host.docLayers.Strip(2).Track().NoteCount(), int16_t(1));
        // A layer stored by its key is shown, and tipped, by its caption.
        QCOMPARE(host.docLayers.Strip(1).NameToolTip(), QString("Kick Drum 2 [built-in Tabulon sound]"));
        QVERIFY(host.docLayers.Strip(2).NameToolTip().endsWith(" [saved as part of Tabulon file]"));
        QVERIFY(!host.docLayers.Strip(2).NameToolTip().startsWith(' '));
        QVERIFY(host.docLayers.Strip(3).Muted());
        QVERIFY(!host.docLayers.Strip(3).Track().IsAdded());
        QCOMPARE(host.docLayers.Strip(3).sldVolume()->Val(), 30);
        QVERIFY(host.docLayers.Strip(1).Track().IsAdded());
        QCOMPARE(host.docLayers.SelectedLayer(), 1);

        QCOMPARE(host.Song().Tempo(), int16_t(100));
        QCOMPARE(host.PosDisplay1().Bars(), int16_t(2));
        QCOMPARE(host.PosDisplay1().Beats(), int16_t(3));
        QVERIFY(!host.clicksChecked);
        QVERIFY(!host.Song().MetronomeOn());
        QVERIFY(host.normalNotes);
        QVERIFY(!host.singleNotes);
        QCOMPARE(host.reverbItem, int16_t(1));
        QCOMPARE(host.presetIndex, int16_t(1));
        QCOMPARE(host.Info().Title().substr(0, 16), std::string("  Wooden steps  "));
        QCOMPARE(host.Info().Title().size(), size_t(100));
        QCOMPARE(masterLoop(), loop);

        QCOMPARE(files.CurrentFile(), q(dir / "steps.tbn"));
        QVERIFY(!files.IsUntitled());
        QVERIFY(host.bFileSaved());
        QCOMPARE(host.Window()->windowTitle(), QString("Tabulon - steps.tbn"));
        QCOMPARE(host.tempoInfo, QString("Tempo  :  100"));
        QCOMPARE(host.titleInfo, QString("Title  :  \"Wooden steps\""));
        QVERIFY(!host.docLayers.addInfoVisible);
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastOpened").toString(),
                 q(dir.path().string()) + '/');
        // Opening plays the loop, with the reverb rebuilt for it.
        QVERIFY(host.playing);
        QVERIFY(!host.ReverbMonitor().MasterChanged());
    }

    // A document stored with the reverb off keeps its preset for the tooltip.
    void reverbOffKeepsThePresetInTheTooltip() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.RunReverbItem(2);
        host.RunReverbItem(WindowHost::kReverbOff);
        host.answered.willSave(q(dir / "dry.tbn"));
        QVERIFY(files.SaveFile(false));
        QVERIFY(files.NewFile(120, 1, 4, 4));
        QCOMPARE(host.reverbToolTip, QString("Reverb (1 Tick Delay)"));
        host.RunReverbItem(0);

        files.OpenFile(q(dir / "dry.tbn"));
        QCOMPARE(host.reverbItem, WindowHost::kReverbOff);
        QCOMPARE(host.presetIndex, int16_t(2));
        QCOMPARE(host.reverbToolTip, QString("Reverb (Multiple Delay)"));
    }

    // The Open command asks for a file in the folder saved to last (none at first: the
    // dialog's own default); cancelling leaves the rhythm and restarts a loop that played.
    void openDialogAndItsCancel() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("KICK3");
        host.StartMaster(1, 1, 1);

        host.answered.willOpen(QString());
        files.OpenFile(FileCommands::kNoFile);
        const FileDialogRequest& asked = host.answered.requests.back();
        QCOMPARE(asked.title, QString("Open Tabulon File"));
        QCOMPARE(asked.filter, QString("Tabulon Files (*.tbn)"));
        QCOMPARE(asked.folder, QString());
        QCOMPARE(host.docLayers.LayerCount(), 1);
        QVERIFY(host.playing);

        host.answered.willSave(q(dir / "x.tbn"));
        QVERIFY(files.SaveFile(false));
        host.answered.willOpen(q(dir / "x.tbn"));
        files.OpenFile(FileCommands::kNoFile);
        QCOMPARE(host.answered.requests.back().folder, q(dir.path().string()) + '/');
        QCOMPARE(files.CurrentFile(), q(dir / "x.tbn"));
        QCOMPARE(host.docLayers.LayerCount(), 1);
    }

    // Declining at the unsaved-changes question leaves everything as it was.
    void cancelAtTheQuestionKeepsTheRhythm() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("KICK3");
        host.saved = false;
        host.StartMaster(1, 1, 1);
        host.messages.answer = MessageAnswer::Cancel;
        files.OpenFile(FileCommands::kNoFile);
        QVERIFY(host.answered.requests.empty());
        QCOMPARE(host.docLayers.LayerCount(), 1);
        QVERIFY(!host.bFileSaved());
        QVERIFY(host.playing);
    }

    // A file that cannot be opened (not a rhythm document, the first bytes of one, a
    // document whose last layer cannot be played, a missing file, a folder): the exact
    // message, and the rhythm that was open stays as it was, down to the master loop, its
    // name and its unsaved changes, and plays on.
    void invalidDocumentKeepsTheRhythm() {
        TempFolder dir;
        writeBytes(dir / "wood.wav", makeWave(3000, 5));
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        files.NewFileOnStart();
        QVERIFY(files.NewFile(90, 2, 5, 3));
        host.addBuiltin("KICK3");
        host.addWaveFile(q(dir / "wood.wav"));
        host.docLayers.Strip(1).Track().AddNoteByPos(1, 2, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0);
        host.docLayers.Strip(2).Track().AddNoteByPos(2, 1, 2, 0.6f, 0.3f, 1.0f, false, false, false, false, 0);
        host.Info().setTitle("Kept");
        host.answered.willSave(q(dir / "kept.tbn"));
        QVERIFY(files.SaveFile(false));
        const std::vector<uint8_t> document = readBytes(dir / "kept.tbn");

        // Changes after the save, reverb and options included.
        host.RunReverbItem(2);
        host.normalNotes = true;
        host.docLayers.Strip(1).Track().AddNoteByPos(2, 4, 1, 0.5f, 0.0f, 1.0f, false, false, false, false, 0);
        host.Info().setAuthor("Someone");
        host.saved = false;
        host.messages.answer = MessageAnswer::No;  // the unsaved-changes question: go on
        const std::vector<int32_t> loop = masterLoop();
        const auto kickNotes = notesOf(host.docLayers.Strip(1).Track());
        const LoopInfo info = host.Info();

        writeBytes(dir / "junk.tbn", std::vector<uint8_t>(600, 0x41));
        writeBytes(dir / "cut.tbn", std::vector<uint8_t>(document.begin(), document.begin() + 1000));
        std::vector<uint8_t> unplayable = document;
        unplayable.at(size_t(get32(document, bankIndexOffset(document) + 4)) - 1 + 3) = 'X';  // "RIFX"
        writeBytes(dir / "unplayable.tbn", unplayable);

        // Each refusal names its cause, as the renderer does, under a warning sign; a pipe is
        // refused before it is opened, so the window never waits on it.
        const std::string pipe = dir / "pipe.tbn";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        const std::pair<const char*, const char*> refusals[] = {
            {"junk.tbn", "not a Tabulon rhythm document (wrong identifier words)"},
            {"cut.tbn", "the layer count 2 is larger than the file can hold (the file ends early)"},
            {"unplayable.tbn", nullptr},
            {"missing.tbn", "no such file"},
            {"", "it is a folder, not a file"},
            {"pipe.tbn", "it is not an ordinary file (a pipe, device or socket)"},
        };
        for (const auto& [name, reason] : refusals) {
            const QString bad = q(dir / name);
            host.messages.texts.clear();
            host.StartMaster(1, 1, 1);
            files.OpenFile(bad);
            const QString shown = QString::fromStdString(host.messages.texts.back());
            QVERIFY2(shown.startsWith("'" + bad + "'\ncannot be opened: "), qPrintable(shown));
            if (reason) QCOMPARE(shown, "'" + bad + "'\ncannot be opened: " + reason + ".");
            QCOMPARE(host.messages.buttons.back(), MessageButtons::OKWarning);
            QCOMPARE(host.messages.titles.back(), std::string("Tabulon"));
            QCOMPARE(host.docLayers.LayerCount(), 2);
            QCOMPARE(notesOf(host.docLayers.Strip(1).Track()), kickNotes);
            QVERIFY(host.docLayers.Strip(2).Track().IsAdded());
            QVERIFY(masterLoop() == loop);
            QCOMPARE(host.Song().Tempo(), int16_t(90));
            QCOMPARE(host.Song().BeatsPerBar(), int16_t(5));
            QVERIFY(host.Song().MetronomeOn());
            QVERIFY(host.clicksChecked);
            QVERIFY(host.normalNotes);
            QCOMPARE(host.reverbItem, int16_t(2));
            QCOMPARE(host.Info().Title(), info.Title());
            QCOMPARE(host.Info().Author(), info.Author());
            QCOMPARE(files.CurrentFile(), q(dir / "kept.tbn"));
            QCOMPARE(host.Window()->windowTitle(), QString("Tabulon - kept.tbn"));
            QVERIFY(!host.bFileSaved());
            QVERIFY(!host.StatusBar1().Active());
            QVERIFY(host.playing);
            QVERIFY(host.Window()->isEnabled());
        }
        QVERIFY(readBytes(dir / "kept.tbn") == document);
    }

    void commandLinePath_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/home/me/beat.tbn" << "/home/me/beat.tbn";
        QTest::newRow("blanks around") << "   /a/b c.tbn  " << "/a/b c.tbn";
        QTest::newRow("quoted") << " \"/a/b c.tbn\" " << "/a/b c.tbn";
        QTest::newRow("quote opened only") << "\"/a/b.tbn" << "/a/b.tb";
        QTest::newRow("lone quote") << "\"" << "";
        QTest::newRow("empty quotes") << "\"\"" << "";
        QTest::newRow("nothing") << "   " << "";
    }
    void commandLinePath() {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        QCOMPARE(FileCommands::CommandLinePath(argument), path);
    }

    // The command line's document opens at start-up; no document, nothing opens.
    void commandLineOpensTheDocument() {
        TempFolder dir;
        {
            DocumentHostDouble host;
            FileCommands files(host);
            files.NewFileOnStart();
            host.addBuiltin("CONGHI1");
            host.answered.willSave(q(dir / "cl.tbn"));
            QVERIFY(files.SaveFile(false));
        }
        // The engine holds one loop: the second window comes after the first has gone.
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        files.OpenCommandLine("  ");
        QVERIFY(files.IsUntitled());
        files.OpenCommandLine("\"" + q(dir / "cl.tbn") + "\"");
        QCOMPARE(files.CurrentFile(), q(dir / "cl.tbn"));
        QCOMPARE(host.docLayers.LayerCount(), 1);
    }
};

QTEST_MAIN(FileOpenTest)
#include "file_open_test.moc"
