// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ResetStructure: a new shape or tempo rebuilds the loop from the layers; notes are fitted
// only when the shape changed, muted layers stay out, and the clicks follow the new beats.
#include <QTest>
#include <vector>

#include "DocumentHostDouble.h"
#include "FileCommands.h"
#include "NewCheckBox.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

std::vector<int32_t> masterLoop() {
    std::vector<int32_t> values(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(values.data(), int32_t(values.size()));
    return values;
}

struct NoteShape {
    int bar, beat, tick;
    bool operator==(const NoteShape&) const = default;
};

std::vector<NoteShape> notesOf(const clsTrack& track) {
    std::vector<NoteShape> out;
    for (const auto& note : track.ExistingNotes()) out.push_back({note->RootBar(), note->Beat(), note->Tick()});
    return out;
}

// A rhythm of 4 bars, 4 beats, 4 ticks with a kick on notes in bars 1 and 3, on beat 4
// and on tick 4, and a muted snare.
void buildRhythm(DocumentHostDouble& host, FileCommands& files, int16_t tempo = 120) {
    files.NewFileOnStart();
    QVERIFY(files.NewFile(tempo, 4, 4, 4));
    host.addBuiltin("KICK3");
    clsTrack& kick = host.docLayers.Strip(1).Track();
    kick.AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
    kick.AddNoteByPos(3, 2, 1, 0.6f, 0.3f, 1.0f, false, false, false, false, 0);
    kick.AddNoteByPos(2, 4, 1, 0.7f, 0.0f, 1.0f, false, false, false, false, 0);
    kick.AddNoteByPos(1, 2, 4, 0.5f, 0.0f, 1.0f, false, false, false, false, 0);
    host.addBuiltin("SNARE1");
    host.docLayers.Strip(2).Track().AddNoteByPos(1, 3, 1, 0.9f, 0.0f, 1.0f, true, false, false, false, 0);
    host.docLayers.Strip(2).Track().setIsAdded(false);
    host.docLayers.Strip(2).ncbMuted()->setValue(true);
}

// The loop this rhythm has when built afresh at the structure it holds now: a new loop,
// the clicks if they are on, the unmuted layers mixed in.
std::vector<int32_t> loopBuiltAfresh(DocumentHostDouble& host) {
    clsSongStructure& song = host.Song();
    const bool clicks = song.MetronomeOn();
    for (int layer = 1; layer <= host.docLayers.LayerCount(); ++layer)
        host.docLayers.Strip(layer).Track().setIsAdded(false);
    song.SetStructure(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), song.Tempo());
    song.setMetronomeOn(clicks);
    for (int layer = 1; layer <= host.docLayers.LayerCount(); ++layer)
        if (!host.docLayers.Strip(layer).Muted()) host.docLayers.Strip(layer).Track().setIsAdded(true);
    return masterLoop();
}

}  // namespace

class StructureResetTest : public QObject {
    Q_OBJECT

private slots:
    void tempoAloneKeepsEveryNote() {
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        buildRhythm(host, files);
        const auto kick = notesOf(host.docLayers.Strip(1).Track());
        files.ResetStructure(4, 4, 4, 97);
        QCOMPARE(host.Song().Tempo(), int16_t(97));
        QCOMPARE(notesOf(host.docLayers.Strip(1).Track()), kick);
        QVERIFY(host.Song().MetronomeOn());
        QVERIFY(!host.docLayers.Strip(2).Track().IsAdded());
        QVERIFY(host.ReverbMonitor().MasterChanged());
        QVERIFY(host.Window()->isEnabled());
        const std::vector<int32_t> rebuilt = masterLoop();
        QCOMPARE(rebuilt.size(), size_t(2) * size_t(host.Song().LoopLength()));
        QCOMPARE(rebuilt, loopBuiltAfresh(host));
    }

    // Fewer bars fold the notes of the lost bars onto the first ones; fewer beats or ticks
    // delete the notes that stood on them. Clicks on or off, the loop is what building
    // the rhythm afresh at the new shape gives.
    void shapeChangesFitTheNotes_data() {
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("beats");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("clicks");
        QTest::addColumn<QList<int>>("expected");  // bar, beat, tick of each kick note
        QTest::newRow("two bars fold bar 3 onto bar 1") << 2 << 4 << 4 << true << QList<int>{1, 1, 1, 1, 2, 1, 2, 4, 1, 1, 2, 4};
        QTest::newRow("three beats drop beat 4") << 4 << 3 << 4 << true << QList<int>{1, 1, 1, 3, 2, 1, 1, 2, 4};
        QTest::newRow("three ticks drop tick 4") << 4 << 4 << 3 << false << QList<int>{1, 1, 1, 3, 2, 1, 2, 4, 1};
    }
    void shapeChangesFitTheNotes() {
        QFETCH(int, bars);
        QFETCH(int, beats);
        QFETCH(int, ticks);
        QFETCH(bool, clicks);
        QFETCH(QList<int>, expected);
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        buildRhythm(host, files);
        if (!clicks) host.ToggleBeatClicks();
        files.ResetStructure(int16_t(bars), int16_t(beats), int16_t(ticks), 120);

        std::vector<NoteShape> want;
        for (int i = 0; i + 2 < expected.size(); i += 3) want.push_back({expected[i], expected[i + 1], expected[i + 2]});
        QCOMPARE(notesOf(host.docLayers.Strip(1).Track()), want);
        QCOMPARE(host.PosDisplay1().Bars(), int16_t(bars));
        QCOMPARE(host.PosDisplay1().Beats(), int16_t(beats));
        QCOMPARE(host.PosDisplay1().Ticks(), int16_t(ticks));
        QCOMPARE(host.Song().MetronomeOn(), clicks);
        QVERIFY(!host.docLayers.Strip(2).Track().IsAdded());
        QCOMPARE(masterLoop(), loopBuiltAfresh(host));
    }

    // With only the clicks in the loop, they stand exactly on the new beats.
    void clicksFollowTheNewBeats() {
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        files.NewFileOnStart();
        files.ResetStructure(2, 3, 3, 150);
        const std::vector<int32_t> loop = masterLoop();
        const int32_t beat = clsSongStructure::BeatLengthFor(150);
        QCOMPARE(loop.size(), size_t(2) * size_t(beat) * 6);
        for (int b = 0; b < 6; ++b) {
            bool sounds = false;
            for (size_t v = size_t(2) * size_t(b * beat); v < size_t(2) * size_t(b * beat + 200); ++v)
                sounds = sounds || loop.at(v) != 0;
            QVERIFY2(sounds, qPrintable(QString("no click on beat %1").arg(b + 1)));
        }

        host.ToggleBeatClicks();
        files.ResetStructure(1, 4, 4, 120);
        for (int32_t value : masterLoop()) QCOMPARE(value, 0);
    }
};

QTEST_MAIN(StructureResetTest)
#include "structure_reset_test.moc"
