// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Taking the rhythm into other programs, in the window as a user does it: the drag handle
// and a layer's grip (with and without Ctrl) offer files with the bytes tabulon-render
// writes for the opened document, as a file URL and the sequencer string pair; "Drag
// Length", "Copy Loop as File" and "Export Layers..."; and a folder that cannot be written
// starts no drag and says why.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "DragHandle.h"
#include "LoopDragCommands.h"
#include "MidiFileReader.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TrackController.h"
#include "WaveImages.h"
#include "WindowFixture.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QString q(const std::string& path) { return QString::fromStdString(path); }

bool runRender(const QStringList& arguments) {
    QProcess render;
    render.start(QStringLiteral(TABULON_RENDER_PATH), arguments);
    return render.waitForFinished(120000) && render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0;
}

struct Offered {
    QList<QUrl> urls;
    QByteArray stringPair;
};

// Drags from the handle as a user does (press, move past the drag distance) and returns
// what the drag offered; none when no drag started.
std::vector<Offered> dragFrom(QWidget* handle, bool ctrl) {
    std::vector<Offered> offered;
    DragHandle::setStarter([&](QWidget*, QMimeData* data) {
        offered.push_back({data->urls(), data->data(LoopDragCommands::kStringPairFormat)});
        delete data;
    });
    const Qt::KeyboardModifiers keys = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const QPoint centre(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, keys, centre);
    QTest::mouseMove(handle, centre + QPoint(QApplication::startDragDistance() + 4, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, keys, centre);
    DragHandle::setStarter(nullptr);
    return offered;
}

DragHandle* gripOf(frmTabulon& window, int layer) {
    return window.Layers().Strip(layer).findChild<DragHandle*>(QStringLiteral("picGrip"));
}

}  // namespace

class LoopDragTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QSettings("Tabulonia", "Tabulonia").clear();
        ::setenv("XDG_DATA_HOME", q(data / "share").toUtf8().constData(), 1);
        writeBytes(data / "a.wav", makeWave(3000, 3));
        // Three layers, the second muted, reverb and beat clicks on: what tabulon-render
        // writes for it is what the drags must offer.
        setUpEngineAsAtStartUp();
        TestRhythm rhythm(2, 4, 3, 120);
        rhythm.Options = {true, false, false, true, 1};
        rhythm.Info.setTitle("Samba");
        clsTrack& kick = rhythm.addBuiltin("KICK1", {50, 0, false, "KICK1"});
        kick.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, true, false, true, false, 0);
        clsTrack& snare = rhythm.addBuiltin("SNARE1", {50, 0, true, "SNARE1"});
        snare.AddNoteByPos(1, 2, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0);
        snare.setIsAdded(false);
        clsTrack& conga = rhythm.addImported(data / "a.wav", {70, 20, false, "Conga 1"});
        conga.AddNoteByPos(2, 4, 3, 0.9f, 0.4f, 0.7f, true, false, false, true, 0);
        rhythm.Song.setMetronomeOn(true);
        rhythm.save(data / "in.tbn");

        QVERIFY(runRender({q(data / "in.tbn"), q(data / "loop.wav")}));
        QVERIFY(runRender({"--passes", "4", q(data / "in.tbn"), q(data / "loop4.wav")}));
        QVERIFY(runRender({"--midi", q(data / "in.tbn"), q(data / "loop.mid")}));
        QVERIFY(runRender({"--stems", q(data / "stems"), q(data / "in.tbn")}));
    }

    void dragsOfferTheRenderersBytes();
    void dragLengthAndTheClipboard();
    void exportLayersWritesTheStems();
    void anUnwritableFolderStartsNoDrag();

private:
    TempFolder data;
    const std::string exports() const { return data / "share/tabulon/exports"; }
};

void LoopDragTest::dragsOfferTheRenderersBytes() {
    WindowUnderTest window(q(data / "in.tbn"));
    window->show();
    QCOMPARE(window->Layers().LayerCount(), 3);
    QCOMPARE(window->cmdDragLoop->toolTip(), QStringLiteral("Drag the loop into another program"));

    struct Case {
        const char* what;
        QWidget* from;
        bool ctrl;
        std::string file;
        std::string sameAs;
    };
    const Case cases[] = {
        {"loop", window->cmdDragLoop, false, "Samba 120 BPM 2 bars.wav", data / "loop.wav"},
        {"loop's notes", window->cmdDragLoop, true, "Samba 120 BPM 2 bars.mid", data / "loop.mid"},
        {"kick", gripOf(*window, 1), false, "Samba 120 BPM 2 bars - Kick Drum 1.wav", data / "stems/01 Kick Drum 1.wav"},
        {"conga", gripOf(*window, 3), false, "Samba 120 BPM 2 bars - Conga 1.wav", data / "stems/03 Conga 1.wav"},
    };
    for (const Case& c : cases) {
        QVERIFY2(c.from != nullptr, c.what);
        const std::vector<Offered> offered = dragFrom(c.from, c.ctrl);
        QVERIFY2(offered.size() == 1, c.what);
        const std::string path = exports() + "/" + c.file;
        QCOMPARE(offered[0].urls, QList<QUrl>{QUrl::fromLocalFile(q(path))});
        const bool midi = c.file.ends_with(".mid");
        QCOMPARE(offered[0].stringPair, (QString(midi ? "importedproject:" : "samplefile:") + q(path)).toUtf8());
        QVERIFY2(readBytes(path) == readBytes(c.sameAs), c.what);
    }

    // A layer's notes alone: the rhythm's first track and the conga's.
    const std::vector<Offered> notes = dragFrom(gripOf(*window, 3), true);
    QCOMPARE(notes.size(), size_t(1));
    const MidiFile file = readMidiFile(readBytes(notes[0].urls.value(0).toLocalFile().toStdString()));
    QCOMPARE(file.tracks.size(), size_t(2));
    QCOMPARE(QString::fromStdString(file.tracks[1].events.front().text()), QStringLiteral("a.wav"));

    // The muted layer's grip offers nothing (it has no stem). Nothing was told, and the
    // same drag again reuses its file.
    QVERIFY(dragFrom(gripOf(*window, 2), false).empty());
    QVERIFY(window.messages.texts.empty());
    const std::vector<Offered> again = dragFrom(window->cmdDragLoop, false);
    QCOMPARE(again[0].urls.value(0).toLocalFile(), q(exports() + "/Samba 120 BPM 2 bars.wav"));
    QVERIFY(window->bFileSaved());
}

void LoopDragTest::dragLengthAndTheClipboard() {
    {
        WindowUnderTest window(q(data / "in.tbn"));
        QAction* four = window->findChild<QAction*>(QStringLiteral("mnuDragLength4"));
        QVERIFY(four != nullptr);
        QVERIFY(window->findChild<QAction*>(QStringLiteral("mnuDragLength1"))->isChecked());
        four->trigger();
        QCOMPARE(window->LoopDrag().DragPasses(), 4);
    }
    WindowUnderTest window(q(data / "in.tbn"));
    QVERIFY(window->findChild<QAction*>(QStringLiteral("mnuDragLength4"))->isChecked());
    const std::vector<Offered> offered = dragFrom(window->cmdDragLoop, false);
    QCOMPARE(offered.size(), size_t(1));
    const std::string path = exports() + "/Samba 120 BPM 8 bars.wav";
    QCOMPARE(offered[0].urls.value(0).toLocalFile(), q(path));
    QVERIFY(readBytes(path) == readBytes(data / "loop4.wav"));
    // A layer's stem four passes long: the seamless loop's pass four times over, its header
    // sizes to match.
    const std::vector<Offered> kick = dragFrom(gripOf(*window, 1), false);
    QCOMPARE(kick.size(), size_t(1));
    const std::vector<uint8_t> onePass = readBytes(data / "stems/01 Kick Drum 1.wav");
    const std::vector<uint8_t> fourPasses = readBytes(kick[0].urls.value(0).toLocalFile().toStdString());
    QCOMPARE(fourPasses.size(), 44 + 4 * (onePass.size() - 44));
    QCOMPARE(uint32_t(fourPasses[40] | fourPasses[41] << 8 | fourPasses[42] << 16 | fourPasses[43] << 24),
             uint32_t(fourPasses.size() - 44));
    for (int pass = 0; pass < 4; ++pass)
        QVERIFY(std::equal(onePass.begin() + 44, onePass.end(), fourPasses.begin() + 44 + pass * (onePass.size() - 44)));

    // "Copy Loop as File" puts the same file on the clipboard, in the same two forms.
    QApplication::clipboard()->clear();
    window->findChild<QAction*>(QStringLiteral("mnuCopyLoop"))->trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    QCOMPARE(copied->urls(), offered[0].urls);
    QCOMPARE(copied->data(LoopDragCommands::kStringPairFormat), offered[0].stringPair);
    window->findChild<QAction*>(QStringLiteral("mnuDragLength1"))->trigger();
}

void LoopDragTest::exportLayersWritesTheStems() {
    WindowUnderTest window(q(data / "in.tbn"));
    TempFolder chosen;
    window.dialogs.willChooseFolder(q(chosen.path().string()));
    window->findChild<QAction*>(QStringLiteral("mnuExportLayers"))->trigger();
    QVERIFY(window.messages.texts.empty());
    std::vector<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(data / "stems")) expected.push_back(entry.path().filename());
    QVERIFY(chosen.names() == (std::sort(expected.begin(), expected.end()), expected));
    for (const std::string& name : expected) QVERIFY2(readBytes(chosen / name) == readBytes(data / ("stems/" + name)), name.c_str());

    // A folder that holds files gets a new one inside it, named after the rhythm.
    window.dialogs.willChooseFolder(q(chosen.path().string()));
    window->findChild<QAction*>(QStringLiteral("mnuExportLayers"))->trigger();
    QVERIFY(readBytes(chosen / "Samba 120 BPM 2 bars/Mix.wav") == readBytes(data / "stems/Mix.wav"));
}

void LoopDragTest::anUnwritableFolderStartsNoDrag() {
    WindowUnderTest window(q(data / "in.tbn"));
    // The exports folder cannot be made: a file stands where a folder on its path should be.
    const std::string blocked = data / "a.wav";
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    const std::vector<Offered> offered = dragFrom(window->cmdDragLoop, false);
    const std::vector<Offered> layer = dragFrom(gripOf(*window, 1), false);
    ::setenv("XDG_DATA_HOME", q(data / "share").toUtf8().constData(), 1);
    QVERIFY(offered.empty() && layer.empty());
    QCOMPARE(window.messages.texts.size(), size_t(2));
    const QString told = QString::fromStdString(window.messages.texts[0]);
    QVERIFY2(told.contains(q(blocked + "/tabulon/exports/Samba 120 BPM 2 bars.wav")) && told.contains("Not a directory"), qPrintable(told));
    QCOMPARE(window->Layers().LayerCount(), 3);
    QVERIFY(window->bFileSaved());
}

QTEST_MAIN(LoopDragTest)
#include "loop_drag_test.moc"
