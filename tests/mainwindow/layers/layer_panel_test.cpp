// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The layers panel driven as a user would: instruments chosen from the menu, the master
// loop after every change compared bit for bit with the loop it must equal, mute, solo,
// mute all, deletion with its question, imports heard at their pitch and length.
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sndfile.h>

#include <algorithm>
#include <memory>

#include "HostDouble.h"
#include "LayerPanel.h"
#include "NewCheckBox.h"
#include "Slider.h"
#include "SoundFixtures.h"
#include "TrackController.h"
#include "WaveImport.h"
#include "clsTrack.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// Searches depth first and returns the first entry whose text matches exactly, or null if there is
// none. A submenu's entries are tried before its own title, so an entry inside wins over a submenu
// of the same name.
QAction* findItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->menu())
            if (QAction* found = findItem(action->menu(), text)) return found;
        if (action->text() == text) return action;
    }
    return nullptr;
}

// The first call, with no buffer, only asks how many values the loop holds; the second copies
// them. The size counts single values, not frames: left and right alternate, so frame f sits at 2f
// and 2f + 1. No layer or song is passed in, because there is one mix for the whole process.
std::vector<int32_t> masterLoop() {
    std::vector<int32_t> values(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(values.data(), int32_t(values.size()));
    return values;
}

// An empty loop counts as silent too, since all_of holds for an empty range.
bool silent(const std::vector<int32_t>& loop) {
    return std::all_of(loop.begin(), loop.end(), [](int32_t v) { return v == 0; });
}

// A note as the tests place them: position, volume, pan and the every-bar repeat.
struct NoteSpec {
    int16_t bar, beat, tick;
    float volume, pan;
    bool allBars;
};

// The second note repeats in every bar yet counts as one, so a layer with these notes reports a
// NoteCount of 2.
const std::vector<NoteSpec> kNotesA = {{1, 1, 1, 0.9f, -0.4f, false}, {1, 3, 2, 0.6f, 0.3f, true}};
const std::vector<NoteSpec> kNotesB = {{1, 2, 1, 0.7f, 0.8f, false}, {1, 4, 3, 0.5f, 0.0f, false}};
const std::vector<NoteSpec> kNotesC = {{1, 1, 3, 1.0f, -1.0f, false}};
const std::vector<NoteSpec> kNotesD = {{1, 2, 4, 0.4f, 0.5f, true}};

// Notes go straight into the track and the panel is not told, so a caller working on a panel's
// layer has to refresh it when the strip must show them.
void addNotes(clsTrack& layer, const std::vector<NoteSpec>& notes) {
    for (const NoteSpec& n : notes)
        layer.AddNoteByPos(n.bar, n.beat, n.tick, n.volume, n.pan, 1.0f, n.allBars, false, false, false, 0);
}

// The window stand-in with the panel in it.
struct Fixture {
    explicit Fixture(bool tips = false) {
        // The tips setting has to be in place before the panel is built, because the tests check
        // which hints show straight after construction.
        host.tips = tips;
        LayerPanelControls controls;
        controls.picTrackBed = host.picTrackBed;
        controls.scrTracks = host.scrTracks;
        controls.SoundSelect1 = host.SoundSelect1;
        controls.cmdMuteAll = host.cmdMuteAll;
        controls.cmdAllOn = host.cmdAllOn;
        controls.cmdAddRandomNote = host.cmdAddRandomNote;
        controls.mnuNormalNotes = host.mnuNormalNotes;
        controls.mnuSingleNotes = host.mnuSingleNotes;
        controls.picTrackHeader = host.picTrackHeader;
        panel = std::make_unique<LayerPanel>(host, controls);
        host.panel = panel.get();
        // Drops what the host logged while the panel was being built, so a test's first takeLog()
        // holds only what the test caused.
        host.takeLog();
    }

    // The strip with the highest index is the empty one. Once it gets an instrument a new one is
    // appended, so the next call returns a different strip; keep the reference if the filled strip
    // is still needed.
    TrackController& emptyStrip() { return *panel->TC(panel->TCUpperBound()); }

    // Opens the chooser with the strip's instrument button and picks the entry.
    void choose(TrackController& strip, const QString& caption) {
        // The click returns while the menu is still open, which is what lets the next lines
        // inspect it and trigger an entry.
        QTest::mouseClick(strip.cmdSelect(), Qt::LeftButton);
        QMenu* menu = host.SoundSelect1->BuiltInMenu();
        // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
        // test goes on with its next statement.
        QVERIFY2(menu->isVisible(), "the chooser did not open");
        QAction* item = findItem(menu, caption);
        QVERIFY(item);
        item->trigger();
        // Triggering an action from code does not close the menu it belongs to, so it is closed by
        // hand and cannot get in the way of later clicks.
        menu->close();
    }

    // A new layer with the instrument and notes.
    TrackController& addLayer(const QString& caption, const std::vector<NoteSpec>& notes) {
        // Taken before the choice: the same strip object turns into the new layer, and afterwards
        // emptyStrip() would give the one below it.
        TrackController& strip = emptyStrip();
        choose(strip, caption);
        addNotes(strip.Track(), notes);
        // The new layer is the last one, so its number equals the layer count. The refresh lets
        // the strip catch up with the notes added behind the panel's back.
        panel->RefreshLayer(panel->LayerCount());
        return strip;
    }

    // The layers' strips in panel order.
    TrackController& layer(int number) { return panel->Strip(number); }

    // Declared before the panel so that it is destroyed after it; the panel holds on to the host
    // and its widgets for its whole life.
    HostDouble host;
    std::unique_ptr<LayerPanel> panel;
};

// What a loop holds when built from nothing with these layers (sample key and notes).
std::vector<int32_t> loopBuiltFrom(const std::vector<std::pair<const char*, std::vector<NoteSpec>>>& layers) {
    clsSongStructure song;
    // Has to match the structure of the host's song, or the two loops would differ in length or
    // note positions.
    song.SetStructure(2, 4, 4, 120);
    // Declared after the song, so the tracks go first and never outlive the structure they point
    // to.
    std::vector<std::unique_ptr<clsTrack>> built;
    for (const auto& [key, notes] : layers) {
        auto layer = std::make_unique<clsTrack>();
        // Set before the wave and the notes, as bar, beat and tick only become a place in the loop
        // through the song's structure.
        layer->setSongStructure(&song);
        layer->LoadTrackWave(key, true);
        addNotes(*layer, notes);
        built.push_back(std::move(layer));
    }
    // The values are copied before the local tracks are destroyed, so the result does not depend
    // on what their removal does to the mix.
    return masterLoop();
}

// The progress bar's caption and step count as the first strip reports its new mute state,
// that is, while the panel's run is under way (each layer's mixing then advances it).
struct ProgressWatch {
    // Only the first report is kept, because a caption that is no longer empty blocks later ones.
    // The connection captures this object and is not undone when it goes, so the watch must stay
    // in place, uncopied, for as long as the strip can still change its mute state.
    ProgressWatch(TrackController& strip, StatusBar& bar) {
        QObject::connect(&strip, &TrackController::MutedChange, [this, &bar](bool) {
            if (caption.isEmpty()) {
                caption = bar.Caption();
                steps = bar.Max();
            }
        });
    }
    QString caption;
    int16_t steps = 0;
};

// Counts steps from below zero to zero or above, one per cycle of a sine. The start from exactly
// zero is not counted, so half a second at 441 Hz, 220.5 cycles, gives about 220. The loop must
// hold at least 2 * frames values.
int upwardCrossings32(const std::vector<int32_t>& loop, int channel, int frames) {
    int count = 0;
    for (int f = 1; f < frames; ++f)
        if (loop[size_t(2 * (f - 1) + channel)] < 0 && loop[size_t(2 * f + channel)] >= 0) ++count;
    return count;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Each test builds its own Fixture, but the
// master buffer is common to them all.
class LayerPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. The limit applies to the whole process, so the import test
    // has its room without setting it again.
    void initTestCase() { set_maxbufferbytes(kImportMaxDataBytes); }

    void firstInstrumentOnNewRhythm_data() {
        QTest::addColumn<bool>("tips");
        QTest::newRow("tips on") << true;
        QTest::newRow("tips off") << false;
    }
    void firstInstrumentOnNewRhythm() {
        QFETCH(bool, tips);
        Fixture f(tips);
        QCOMPARE(f.panel->LayerCount(), 0);
        // The control count stays two above the layer count in these tests: 2 without layers, 3
        // with one, 4 with two.
        QCOMPARE(f.panel->TCCount(), 2);
        QCOMPARE(f.emptyStrip().TrackName(), QString("       {new layer}"));
        // isHidden() looks at the widget's own state, so the result does not depend on whether the
        // window around it is on screen.
        QCOMPARE(f.panel->picNewLayerInfo()->isHidden(), !tips);
        QVERIFY(f.panel->picAddInfo()->isHidden());

        TrackController& first = f.emptyStrip();
        // With nothing playing, choosing an instrument lets it be heard once. While the loop plays
        // there is no such audition, as changingTheInstrumentRemixesTheNotes checks.
        QSignalSpy heard(&first, &TrackController::PlayClick);
        f.choose(first, "Kick Drum 2");

        QCOMPARE(f.panel->LayerCount(), 1);
        // The strip is reused, not replaced: the object that was empty is now layer 1.
        QCOMPARE(&f.panel->Strip(1), &first);
        // Captions and sample keys are numbered differently: "Kick Drum 2" loads KICK3 and "Snare
        // 3" loads SNARE4. Only the start of the path is compared.
        QCOMPARE(first.Track().SourcePath().substr(0, 5), std::string("KICK3"));
        QCOMPARE(heard.size(), 1);
        QVERIFY(first.Selected());
        QCOMPARE(first.Caption(), QString("1."));
        QCOMPARE(f.panel->SelectedLayer(), 1);
        // A second empty strip waits below, and the hints have switched.
        QCOMPARE(f.panel->TCCount(), 3);
        QVERIFY(!f.emptyStrip().Loaded());
        // Strips are 375 twips apart, so layer n stands at (n - 1) * 375 and the empty strip below
        // one layer at 375.
        QCOMPARE(f.emptyStrip().pos(), pointTw(0, 375));
        QVERIFY(f.panel->picNewLayerInfo()->isHidden());
        QCOMPARE(f.panel->picAddInfo()->isHidden(), !tips);
        QCOMPARE(f.panel->AddInfoShowing(), tips);
        // Both hints are drawn over every strip, the empty one made after them included.
        const QObjectList stacking = f.host.picTrackBed->children();
        // Qt lists child widgets from bottom to top, so a higher position in children() means
        // drawn later and on top.
        for (int index = 1; index <= f.panel->TCUpperBound(); ++index)
            for (QWidget* hint : {f.panel->picNewLayerInfo(), f.panel->picAddInfo()})
                QVERIFY(stacking.indexOf(hint) > stacking.indexOf(f.panel->TC(index)));
        QVERIFY(f.host.cmdAddRandomNote->isEnabled());
        QVERIFY(!f.host.saved);

        // The first-note hint leaves the empty strip free: its instrument button opens the
        // menu for a second layer.
        QVERIFY(!f.panel->picAddInfo()->geometry().intersects(f.emptyStrip().geometry()));
        f.host.takeLog();
        QTest::mouseClick(f.emptyStrip().cmdSelect(), Qt::LeftButton);
        QVERIFY(f.host.SoundSelect1->BuiltInMenu()->isVisible());
        // The loop plays on while the menu is open.
        QVERIFY(f.host.takeLog().isEmpty());
        f.host.SoundSelect1->BuiltInMenu()->close();
    }

    // Exchanges the sample under existing notes while the loop plays. The result must equal a loop
    // that never held the old instrument, so any remainder of the kick in the sum would fail the
    // comparison.
    void changingTheInstrumentRemixesTheNotes() {
        Fixture f;
        TrackController& kick = f.addLayer("Kick Drum 2", kNotesA);
        f.addLayer("Clap", kNotesB);
        f.host.StartMaster(1, 1, 1);
        f.host.takeLog();
        QSignalSpy heard(&kick, &TrackController::PlayClick);
        // Adding the layers has already moved these counters, so the checks below compare with the
        // values taken here and not with zero.
        const int reviewsSettled = f.host.dealWithMeCalls;
        const int rebuilds = f.host.reverbRebuilds;

        f.choose(kick, "Snare 3");

        QVERIFY(f.host.dealWithMeCalls > reviewsSettled);
        QCOMPARE(kick.Track().SourcePath().substr(0, 6), std::string("SNARE4"));
        QCOMPARE(kick.TrackName(), QString("Snare 3"));
        QCOMPARE(kick.NoteCount(), int16_t(2));
        QVERIFY(kick.Track().IsAdded());
        QCOMPARE(heard.size(), 0);  // the playing loop sounds the new instrument; no audition
        QVERIFY(f.host.playing);
        QCOMPARE(f.panel->LayerCount(), 2);
        QCOMPARE(f.panel->TCCount(), 4);
        QVERIFY(f.host.reverbRebuilds > rebuilds);  // the restarted loop's reverb follows
        // Copied before the layers are removed, since the reference is then built in the same
        // buffer.
        const std::vector<int32_t> changed = masterLoop();
        f.panel->RemoveAllLayers(true);
        QVERIFY(changed == loopBuiltFrom({{"SNARE4", kNotesA}, {"CLAP2", kNotesB}}));
    }

    // A sound that cannot be loaded after all leaves the layer as it was, heard as before.
    void soundThatFailsToLoadKeepsThePreviousOne() {
        Fixture f;
        TrackController& kick = f.addLayer("Kick Drum 2", kNotesA);
        const std::vector<int32_t> before = masterLoop();
        // The panel's handlers take the index of the control, not the layer number;
        // TrackControls() translates, with layer 1 at position 0.
        const int16_t index = f.panel->TrackControls()[0];

        // Called directly because the menu has no entry for a key that does not exist.
        f.panel->SoundSelect1_ClickSelect(index, "NOSUCHKEY", "No Such Drum", true);

        QCOMPARE(f.host.messages.texts.size(), size_t(1));
        // The reason given in the brackets is left out of the check; only the text before and
        // after it is fixed.
        QVERIFY(QString::fromStdString(f.host.messages.texts[0]).startsWith("\"No Such Drum\" could not be loaded ("));
        QVERIFY(QString::fromStdString(f.host.messages.texts[0]).endsWith("The layer keeps its previous instrument."));
        QCOMPARE(kick.TrackName(), QString("Kick Drum 2"));
        QCOMPARE(kick.NameToolTip(), QString("Kick Drum 2 [built-in Tabulon sound]"));
        QCOMPARE(kick.Track().SourcePath().substr(0, 5), std::string("KICK3"));
        QVERIFY(kick.Track().IsAdded());
        QVERIFY(masterLoop() == before);

        // On the empty strip no layer comes of it.
        f.panel->SoundSelect1_ClickSelect(int16_t(f.panel->TCUpperBound()), "NOSUCHKEY", "No Such Drum", true);
        QCOMPARE(f.panel->LayerCount(), 1);
        QVERIFY(!f.emptyStrip().Loaded());
        QVERIFY(kick.Selected());
        QVERIFY(masterLoop() == before);
    }

    // Muting takes a layer out of the mix and unmuting puts it back. The loop is compared as
    // integers for equality, so even a rounding difference of one in a single value would show.
    void muteRulesAndBitExactUnmute() {
        Fixture f;
        f.addLayer("Kick Drum 2", kNotesA);
        f.addLayer("Clap", kNotesB);
        f.addLayer("Cowbell", kNotesC);
        const std::vector<int32_t> before = masterLoop();
        // The layer added last is the selected one, which makes layer 1 an unselected layer to
        // mute.
        QCOMPARE(f.panel->SelectedLayer(), 3);
        f.host.StartMaster(1, 1, 1);
        const int rebuilds = f.host.reverbRebuilds;
        f.host.takeLog();

        // Muting a layer that is not selected leaves the selection.
        QTest::mouseClick(f.layer(1).ncbMuted(), Qt::LeftButton);
        QVERIFY(f.layer(1).Muted());
        QVERIFY(!f.layer(1).Track().IsAdded());
        QCOMPARE(f.panel->SelectedLayer(), 3);
        QVERIFY(masterLoop() != before);
        QCOMPARE(f.host.reverbRebuilds, rebuilds + 1);
        QVERIFY(f.host.playing);
        // The order matters: playback stops before the mix is changed, the window is disabled
        // during the change, and the loop starts again from 1,1,1, where it was started above,
        // only once the window is enabled.
        QCOMPARE(f.host.takeLog(),
                 (QStringList{"StopSound", "DisableForm", "StopAll", "EnableForm", "StartMaster(1,1,1)"}));

        // Muting the selected layer settles a pending review first and moves the selection
        // to the one audible layer left.
        const int reviewsSettled = f.host.dealWithMeCalls;
        QTest::mouseClick(f.layer(3).ncbMuted(), Qt::LeftButton);
        QVERIFY(f.host.dealWithMeCalls > reviewsSettled);
        QCOMPARE(f.panel->SelectedLayer(), 2);
        // OnlyUnMutedLayer() gives a control index, so it is compared with the entry for layer 2
        // and not with the number 2.
        QCOMPARE(f.panel->OnlyUnMutedLayer(), f.panel->TrackControls()[1]);

        // A muted strip's name does not select it.
        QTest::mouseClick(f.layer(1).lblName(), Qt::LeftButton);
        QCOMPARE(f.panel->SelectedLayer(), 2);

        // Layers were muted in the order 1, 3 and come back as 3, 1, so the match below also shows
        // that the order leaves no trace in the sum.
        QTest::mouseClick(f.layer(3).ncbMuted(), Qt::LeftButton);
        QTest::mouseClick(f.layer(1).ncbMuted(), Qt::LeftButton);
        QVERIFY(masterLoop() == before);
        QVERIFY(!f.host.saved);
    }

    void volumeChangeWhilePlaying() {
        Fixture f;
        TrackController& kick = f.addLayer("Kick Drum 2", kNotesA);
        f.host.StartMaster(1, 1, 1);
        f.host.takeLog();
        Slider* slider = kick.sldVolume();
        const int y = slider->height() / 2;
        // The rightmost pixel inside the slider is width() - 1, and a press there gives the full
        // volume of 1.0.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));

        QCOMPARE(kick.Track().Volume(), 1.0f);
        // One stop and one start for press and release together: the pair leads to a single remix.
        QCOMPARE(f.host.takeLog(),
                 (QStringList{"StopSound", "DisableForm", "StopAll", "EnableForm", "StartMaster(1,1,1)"}));
        QVERIFY(f.host.playing);
        const std::vector<int32_t> changed = masterLoop();
        f.panel->RemoveAllLayers(true);
        // Built by hand because loopBuiltFrom has no way to set a layer's volume. The volume is
        // set before the notes, so they are mixed in at that level from the start.
        clsSongStructure song;
        song.SetStructure(2, 4, 4, 120);
        clsTrack layer;
        layer.setSongStructure(&song);
        layer.LoadTrackWave("KICK3", true);
        layer.setVolume(1.0f);
        addNotes(layer, kNotesA);
        QVERIFY(changed == masterLoop());
    }

    void soloLayerThreeOfFourThenUnmuteAll() {
        Fixture f;
        f.addLayer("Kick Drum 2", kNotesA);
        f.addLayer("Clap", kNotesB);
        f.addLayer("Cowbell", kNotesC);
        f.addLayer("Snare 3", kNotesD);
        // Puts the selection away from layer 3, so that the solo visibly has to move it there.
        f.panel->SelectLayer(1);
        const std::vector<int32_t> all = masterLoop();
        f.host.StartMaster(1, 1, 1);

        QTest::mouseClick(&f.layer(3), Qt::RightButton, {}, QPoint(2, 2));
        // The menu names the layer under the mouse, 3, although layer 1 is the selected one.
        QCOMPARE(f.panel->mnuSoloLayer()->text(), QString("Solo Layer 3"));
        QCOMPARE(f.panel->mnuDeleteLayer()->text(), QString("Delete Layer 3"));
        QVERIFY(f.panel->mnuTrackContext()->isVisible());
        f.panel->mnuSoloLayer()->trigger();
        f.panel->mnuTrackContext()->close();

        QCOMPARE((QList<bool>{f.layer(1).Muted(), f.layer(2).Muted(), f.layer(3).Muted(), f.layer(4).Muted()}),
                 (QList<bool>{true, true, false, true}));
        QCOMPARE(f.panel->SelectedLayer(), 3);
        QVERIFY(f.host.playing);
        const std::vector<int32_t> solo = masterLoop();

        // Made after the solo, so that the mute change of layer 1 caused by it is not the one
        // recorded. Layer 1 is muted now and will report when it is restored.
        ProgressWatch progress(f.layer(1), f.host.StatusBar1());
        QTest::mouseClick(f.host.cmdAllOn, Qt::LeftButton);
        QVERIFY(!f.panel->AllLayersMuted());
        for (int n = 1; n <= 4; ++n) QVERIFY(!f.layer(n).Muted());
        QCOMPARE(progress.caption, QString("Restoring tracks..."));
        // The steps count all four layers, although only three of them are muted.
        QCOMPARE(progress.steps, int16_t(4));
        QVERIFY(masterLoop() == all);

        f.panel->RemoveAllLayers(true);
        // The solo loop must equal the cowbell alone, built from nothing: the three muted layers
        // may leave nothing behind.
        QVERIFY(solo == loopBuiltFrom({{"COWBELL", kNotesC}}));
    }

    void muteAllThenUnmuteAll() {
        Fixture f;
        // Without layers both buttons must do nothing; the empty log shows that playback was not
        // stopped and the window not disabled.
        QTest::mouseClick(f.host.cmdMuteAll, Qt::LeftButton);
        QTest::mouseClick(f.host.cmdAllOn, Qt::LeftButton);
        QVERIFY(f.host.takeLog().isEmpty());

        f.addLayer("Kick Drum 2", kNotesA);
        f.addLayer("Clap", kNotesB);
        const std::vector<int32_t> before = masterLoop();
        f.host.StartMaster(1, 1, 1);
        const int rebuilds = f.host.reverbRebuilds;
        ProgressWatch progress(f.layer(1), f.host.StatusBar1());
        QTest::mouseClick(f.host.cmdMuteAll, Qt::LeftButton);
        QVERIFY(f.panel->AllLayersMuted());
        // Every value has to be exactly zero, so what muting takes out is precisely what mixing
        // put in.
        QVERIFY(silent(masterLoop()));
        QVERIFY(!f.host.cmdAddRandomNote->isEnabled());
        QCOMPARE(progress.caption, QString("Muting tracks..."));
        QCOMPARE(progress.steps, int16_t(2));
        // One rebuild for the whole run, not one for each of the two layers.
        QCOMPARE(f.host.reverbRebuilds, rebuilds + 1);
        QVERIFY(f.host.playing);
        QVERIFY(f.host.Window()->isEnabled());

        QTest::mouseClick(f.host.cmdAllOn, Qt::LeftButton);
        QVERIFY(f.host.cmdAddRandomNote->isEnabled());
        QVERIFY(masterLoop() == before);
    }

    void deleteLayerTwoOfThree_data() {
        QTest::addColumn<int>("answer");
        // The answer travels as an int and is cast back in the test, so the enum needs no
        // registration as a Qt meta type.
        QTest::newRow("yes") << int(MessageAnswer::Yes);
        QTest::newRow("no") << int(MessageAnswer::No);
        QTest::newRow("cancel") << int(MessageAnswer::Cancel);
    }
    void deleteLayerTwoOfThree() {
        QFETCH(int, answer);
        Fixture f;
        f.addLayer("Kick Drum 2", kNotesA);
        // After a yes this strip has left the panel, so the reference is used only up to the
        // deletion.
        TrackController& second = f.addLayer("Clap", kNotesB);
        TrackController& third = f.addLayer("Cowbell", kNotesC);
        const std::vector<int32_t> before = masterLoop();
        f.host.StartMaster(1, 1, 1);
        // Set to true so that both outcomes can be told apart: a refused deletion must leave it, a
        // confirmed one must clear it.
        f.host.saved = true;
        const int rebuilds = f.host.reverbRebuilds;
        f.host.messages.answer = MessageAnswer(answer);

        QTest::mouseClick(&second, Qt::RightButton, {}, QPoint(2, 2));
        f.panel->mnuDeleteLayer()->trigger();
        f.panel->mnuTrackContext()->close();

        QCOMPARE(f.host.messages.texts, std::vector<std::string>{"Are you sure you want to delete layer no. 2?"});
        QCOMPARE(f.host.messages.titles, std::vector<std::string>{"Tabulon"});
        QCOMPARE(f.host.messages.buttons, std::vector<MessageButtons>{MessageButtons::YesNoCancel});
        QVERIFY(f.host.playing);
        if (MessageAnswer(answer) != MessageAnswer::Yes) {
            QCOMPARE(f.panel->LayerCount(), 3);
            QCOMPARE(third.Caption(), QString("3."));
            QVERIFY(masterLoop() == before);
            QVERIFY(f.host.saved);
            QCOMPARE(f.host.reverbRebuilds, rebuilds);
            // No and Cancel must change nothing, and the test ends here for them; what follows
            // holds for a yes only.
            return;
        }
        QCOMPARE(f.panel->LayerCount(), 2);
        // The strip below moves up as the same object. It goes from 750 to 375 and is renumbered
        // from 3 to 2.
        QCOMPARE(&f.layer(2), &third);
        QCOMPARE(third.Caption(), QString("2."));
        QCOMPARE(third.pos(), pointTw(0, 375));
        QCOMPARE(f.emptyStrip().pos(), pointTw(0, 750));
        QCOMPARE(f.panel->TCCount(), 4);
        QVERIFY(!f.host.saved);
        QCOMPARE(f.host.reverbRebuilds, rebuilds + 1);
        QCOMPARE(f.panel->SelectedLayer(), 2);
        const std::vector<int32_t> after = masterLoop();
        f.panel->RemoveAllLayers(true);
        QVERIFY(after == loopBuiltFrom({{"KICK3", kNotesA}, {"COWBELL", kNotesC}}));
    }

    // Sound files as users bring them, converted on import and heard at their own pitch and
    // length when a note plays them.
    void importedSoundsHeardAtPitchAndLength_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("listChunk");
        QTest::newRow("48000 Hz 24-bit stereo") << "s.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 2
                                                << 24000 << false;
        QTest::newRow("LIST chunk before the data") << "l.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 1
                                                    << 22050 << true;
        QTest::newRow("FLAC") << "f.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 22050 << 1 << 11025 << false;
    }
    void importedSoundsHeardAtPitchAndLength() {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, frames);
        QFETCH(bool, listChunk);
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.filePath(file));
        writeSineFile(path.toStdString(), {format, rate, channels, frames, 441.0, listChunk});
        Fixture f;
        // Queued before the menu entry is chosen, because the import asks for its file while the
        // entry is being triggered.
        f.host.dialogs.willOpen(path);

        f.choose(f.emptyStrip(), "Import WAV File ...");

        QCOMPARE(f.panel->LayerCount(), 1);
        TrackController& strip = f.layer(1);
        QCOMPARE(strip.TrackName(), file);
        QVERIFY(f.host.messages.texts.empty());
        const clsTrack& layer = strip.Track();
        QCOMPARE(layer.SampleChannels(), int16_t(channels));
        const double seconds = double(frames) / rate;
        // Each row lasts half a second, so each should arrive as 22050 frames at 44100 Hz: 24000 /
        // 48000, 22050 / 44100 and 11025 / 22050 are all 0.5.
        const int expectedFrames = int(seconds * 44100);
        // SampleCount() counts the values of both channels, so it is divided by the channels to
        // get frames. Two frames of slack allow for rounding in the rate conversion.
        QVERIFY(std::abs(layer.SampleCount() / channels - expectedFrames) <= 2);

        // One full-volume note at the start of the loop: the sound, at 441 Hz on the left
        // (and 882 Hz on the right of a stereo file), for as long as the file lasts.
        addNotes(strip.Track(), {{1, 1, 1, 1.0f, 0.0f, false}});
        const std::vector<int32_t> loop = masterLoop();
        // The last frame with a value other than zero in either channel; it marks where the sound
        // ends in the loop.
        int lastSounding = 0;
        for (int frame = 0; frame < int(loop.size() / 2); ++frame)
            if (loop[size_t(2 * frame)] != 0 || loop[size_t(2 * frame + 1)] != 0) lastSounding = frame;
        // At 441 Hz one cycle takes 44100 / 441 = 100 frames, so the last sounding frame may fall
        // short by less than a cycle. With 22050 expected, 21951 to 22050 pass. A file played at
        // the wrong rate would end far outside that.
        QVERIFY2(lastSounding <= expectedFrames && lastSounding > expectedFrames - 100,
                 qPrintable(QString("sounds until frame %1 of %2").arg(lastSounding).arg(expectedFrames)));
        QVERIFY(std::abs(upwardCrossings32(loop, 0, expectedFrames) - 441.0 * seconds) <= 1.0);
        // A mono file sounds alike on both sides, so its right channel is also expected at 441 Hz.
        // For stereo the right side should give 882 * 0.5 = 441 crossings against 220.5 on the
        // left, which would expose swapped or merged channels.
        const double rightHz = channels == 2 ? 882.0 : 441.0;
        QVERIFY(std::abs(upwardCrossings32(loop, 1, expectedFrames) - rightHz * seconds) <= 1.0);
    }

    // The bed moves up by one strip height for each scroll step: at value 2 it stands at 1140 -
    // 750 = 390 twips. Its height counts five strips, the four layers and the empty one.
    void scrollingByWholeStrips() {
        Fixture f;
        for (const char* caption : {"Kick Drum 2", "Clap", "Cowbell", "Snare 3"}) f.addLayer(caption, {});
        QCOMPARE(f.host.picTrackBed->y(), px(1020 + 120));
        f.host.scrTracks->setEnabled(true);
        // The range is widened first so that the value 2 lies within it.
        f.host.scrTracks->setMaximum(3);
        f.host.scrTracks->setValue(2);
        QCOMPARE(f.host.picTrackBed->y(), px(1020 + 120 - 2 * 375));
        f.host.scrTracks->setValue(0);
        QCOMPARE(f.host.picTrackBed->y(), px(1020 + 120));
        // The bed holds every strip and room for the hint below them.
        QCOMPARE(f.host.picTrackBed->height(),
                 px(375.0 * 5 + twips(f.panel->picNewLayerInfo()->height()) + 800));
    }

    void addNoteAndEditRequestsNameTheLayer() {
        Fixture f;
        f.addLayer("Kick Drum 2", kNotesA);
        TrackController& second = f.addLayer("Clap", {});
        // Adding the second layer selected it. Going back to layer 1 means that the add button
        // clicked later belongs to a strip that is not selected.
        f.panel->SelectLayer(1);
        QSignalSpy add(f.panel.get(), &LayerPanel::AddNoteRequested);
        QSignalSpy edit(f.panel.get(), &LayerPanel::EditNotesRequested);
        QTest::mouseClick(f.layer(1).cmdEditNotes(), Qt::LeftButton);
        QCOMPARE(edit.size(), 1);
        QCOMPARE(edit[0][0].toInt(), 1);
        // The second argument is the button's horizontal position, converted from pixels to twips.
        QCOMPARE(edit[0][1].toFloat(), float(twips(f.layer(1).cmdEditNotes()->x())));
        // The add button selects its strip first (it shows only on the selected strip).
        second.cmdAddNote()->click();
        QCOMPARE(add.size(), 1);
        // Both requests carry the layer number counted from 1, not the control index.
        QCOMPARE(add[0][0].toInt(), 2);
        QCOMPARE(f.panel->SelectedLayer(), 2);
    }

    // A document's layers: all strips removed, layers added above the empty strip, then
    // numbered, with the first unmuted layer selected.
    void layersFromADocument() {
        Fixture f;
        f.addLayer("Kick Drum 2", kNotesA);
        f.panel->RemoveAllLayers();
        QCOMPARE(f.panel->LayerCount(), 0);
        // Removing all layers still leaves the empty strip, as on a new rhythm.
        QCOMPARE(f.panel->TCCount(), 2);

        for (const char* key : {"CLAP2", "COWBELL"}) {
            TrackController& strip = f.panel->AddLayer();
            OpenedLayer opened;
            // The track is made without a song structure; the check at the end of the test shows
            // that the panel has tied it to the host's song.
            opened.Track = std::make_unique<clsTrack>();
            opened.Track->LoadTrackWave(key, true);
            opened.Track->setIsAdded(false);
            opened.Strip.TrackName = key;
            opened.Strip.VolumeSlider = 50;
            // Converted to std::string because comparing two char pointers would compare
            // addresses, not text. The first layer is the muted one, so the selection has to skip
            // it and land on layer 2.
            opened.Strip.Muted = std::string(key) == "CLAP2";
            // The track is held by a unique_ptr, so the opened layer can only be moved into the
            // strip, which takes over its ownership.
            strip.OpenObject_ret_AudioIncluded(std::move(opened));
        }
        // Called once, after the last layer is in place, because numbering and selection depend on
        // the whole set.
        f.panel->LayersAdded();

        QCOMPARE(f.panel->LayerCount(), 2);
        QCOMPARE(f.panel->TCCount(), 4);
        QCOMPARE(f.layer(1).Caption(), QString("1."));
        QCOMPARE(f.layer(2).Caption(), QString("2."));
        QCOMPARE(f.layer(2).pos(), pointTw(0, 375));
        QVERIFY(!f.emptyStrip().Loaded());
        QCOMPARE(f.emptyStrip().pos(), pointTw(0, 750));
        QCOMPARE(f.panel->SelectedLayer(), 2);
        QCOMPARE(f.layer(2).Track().SongStructure(), &f.host.Song());
    }

    // The option goes on with one trigger and off with the next, without switching the other one
    // on, so both can be off together.
    void proposalOptionsToggle() {
        Fixture f;
        f.host.mnuNormalNotes->trigger();
        QVERIFY(f.host.mnuNormalNotes->isChecked());
        QVERIFY(!f.host.mnuSingleNotes->isChecked());
        f.host.mnuNormalNotes->trigger();
        QVERIFY(!f.host.mnuNormalNotes->isChecked());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(LayerPanelTest)
#include "layer_panel_test.moc"
