// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The layer strip: its looks, the order of its events, the import dialog with its refusals,
// and its part of a rhythm document.
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <sndfile.h>

#include "ElidedLabel.h"
#include "PromptDoubles.h"
#include "TrimmedImport.h"
#include "SoundFixtures.h"
#include "NewCheckBox.h"
#include "Slider.h"
#include "TrackController.h"
#include "WaveImages.h"
#include "WaveImport.h"
#include "clsTrack.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// Every event of a strip, in order, with the strip's Selected and Muted as they read when
// the event was raised.
class EventLog {
public:
    // Each lambda keeps a pointer to this log and connects with no context object, so the
    // connections last as long as the strip. The log must therefore stay at its address, and the
    // strip may raise no event once the log is gone.
    explicit EventLog(TrackController& strip) : strip_(strip) {
        auto add = [this](const QString& name) {
            // The flags are read inside the event, not when the test looks at the log, so an entry
            // shows whether the strip wrote its state before or after raising it. A bool prints as
            // 1 or 0: a mute click logs "MutedChange(1) sel=1 mut=1".
            entries << QString("%1 sel=%2 mut=%3").arg(name).arg(strip_.Selected()).arg(strip_.Muted());
        };
        QObject::connect(&strip, &TrackController::PlayClick, [add](bool f) { add(QString("PlayClick(%1)").arg(f)); });
        // The four floats are dropped here and for EditClick, so these tests say nothing about the
        // values passed.
        QObject::connect(&strip, &TrackController::SelectClick, [add](float, float, float, float) { add("SelectClick"); });
        QObject::connect(&strip, &TrackController::PatchChange, [add](const QString& s, const QString& c, bool b) {
            add(QString("PatchChange(%1,%2,%3)").arg(s, c).arg(b));
        });
        QObject::connect(&strip, &TrackController::MadeSelected, [add] { add("MadeSelected"); });
        QObject::connect(&strip, &TrackController::VolumeChange, [add](float v) { add(QString("VolumeChange(%1)").arg(v)); });
        QObject::connect(&strip, &TrackController::PanChange, [add](float v) { add(QString("PanChange(%1)").arg(v)); });
        QObject::connect(&strip, &TrackController::TrackChange, [add] { add("TrackChange"); });
        QObject::connect(&strip, &TrackController::MutedChange, [add](bool m) { add(QString("MutedChange(%1)").arg(m)); });
        QObject::connect(&strip, &TrackController::NoteChange, [add] { add("NoteChange"); });
        QObject::connect(&strip, &TrackController::RightClick, [add] { add("RightClick"); });
        QObject::connect(&strip, &TrackController::AddNoteClick, [add] { add("AddNoteClick"); });
        QObject::connect(&strip, &TrackController::EditClick, [add](float, float, float, float) { add("EditClick"); });
    }
    // Empties the log as it returns it, so each comparison covers just the events since the last
    // call. Tests also call it without using the result, to drop the events of a preparing step.
    QStringList take() {
        QStringList out = entries;
        entries.clear();
        return out;
    }
    QStringList entries;

private:
    TrackController& strip_;
};

// Sends both halves of a click to the widget itself, so a test does not depend on which half the
// strip reacts to.
void release(QWidget* w, Qt::MouseButton button) {
    QTest::mousePress(w, button, {}, QPoint(5, 5));
    QTest::mouseRelease(w, button, {}, QPoint(5, 5));
}

// Drags a slider from its middle to its right end.
void dragToEnd(Slider* slider) {
    const int y = slider->height() / 2;
    // Press and release both land on the last pixel column, x = width() - 1, which the tests
    // expect to give the full value: VolumeChange(1) and PanChange(1).
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
}

// Asks whether the widget would be seen if its parent were, so the answer reflects what the strip
// hid or showed and not whether the window is on screen.
bool shown(QWidget* w) { return w->isVisibleTo(w->parentWidget()); }

}  // namespace

// Each slot builds its own strip, but the import limit from initTestCase and the
// RecentPaths/LastImported setting outlive a slot. A slot that checks the folder offered by the
// dialog must write that setting first.
class TrackControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. The limit has to be in place before any
    // import, as the test of long sounds builds a file just two bytes above it.
    void initTestCase() { set_maxbufferbytes(kImportMaxDataBytes); }

    void emptyStripOpensTheChooserWithEitherButton() {
        TrackController strip;
        strip.show();
        EventLog log(strip);
        // The leading spaces belong to the name that TrackName() returns for an empty strip.
        QCOMPARE(strip.TrackName(), QString("       {new layer}"));
        QVERIFY(!shown(strip.sldVolume()) && !shown(strip.ncbMuted()) && !shown(strip.lblNumber()));
        release(strip.lblName(), Qt::LeftButton);
        // The number label is hidden on an empty strip, but the event is sent to it directly and
        // still has to raise SelectClick, which makes three entries for three clicks.
        release(strip.lblNumber(), Qt::RightButton);
        release(&strip, Qt::RightButton);
        QCOMPARE(log.take(), (QStringList{"SelectClick sel=0 mut=0", "SelectClick sel=0 mut=0", "SelectClick sel=0 mut=0"}));
        strip.setSelected(true);  // nothing on a strip without instrument
        QVERIFY(log.entries.isEmpty());
        QVERIFY(!strip.Selected());
    }

    void builtInChoiceEventOrderAndLook() {
        TrackController strip;
        strip.show();
        EventLog log(strip);
        // The three arguments come back in PatchChange: key, caption and 1 for a built-in sound.
        // An imported file gives its path, its name and 0 instead.
        strip.ClickSelect("KICK3", "Kick Drum 2", true);
        // The sound is announced before the selection: TrackChange and PatchChange both arrive
        // while Selected() is still false, so a listener must not rely on the flag there. Of the
        // two MadeSelected events, just the second sees it set.
        QCOMPARE(log.take(), (QStringList{"TrackChange sel=0 mut=0", "PatchChange(KICK3,Kick Drum 2,1) sel=0 mut=0",
                                          "MadeSelected sel=0 mut=0", "MadeSelected sel=1 mut=0"}));
        QCOMPARE(strip.TrackName(), QString("Kick Drum 2"));
        QCOMPARE(strip.lblName()->text(), QString("Kick Drum 2"));
        QCOMPARE(strip.NameToolTip(), QString("Kick Drum 2 [built-in Tabulon sound]"));
        QCOMPARE(strip.picName()->toolTip(), strip.NameToolTip());
        // The cast gives both sides the same type, which QCOMPARE needs to compare them.
        QCOMPARE(strip.State(), int16_t(TrackController::StateSelected));
        QVERIFY(shown(strip.cmdAddNote()) && shown(strip.cmdEditNotes()) && shown(strip.sldVolume()));
        QVERIFY(!strip.cmdEditNotes()->isEnabled());  // no notes yet
        QVERIFY(strip.lblName()->font().bold());
    }

    void selectionMuteAndSliders() {
        TrackController strip;
        strip.show();
        strip.ClickSelect("SNARE4", "Snare 3", true);
        // Done before the log exists, so the events of this preparation do not appear in it.
        strip.setSelected(false);
        QCOMPARE(strip.State(), int16_t(TrackController::StateNormal));
        QVERIFY(!shown(strip.cmdAddNote()) && shown(strip.lblNumber()) && !strip.lblName()->font().bold());
        EventLog log(strip);

        // A click on the name selects: MadeSelected before the flag turns, then once more.
        release(strip.lblName(), Qt::LeftButton);
        QCOMPARE(log.take(), (QStringList{"MadeSelected sel=0 mut=0", "MadeSelected sel=1 mut=0"}));

        // Volume while mixed in: TrackChange first.
        dragToEnd(strip.sldVolume());
        QCOMPARE(log.take(), (QStringList{"TrackChange sel=1 mut=0", "VolumeChange(1) sel=1 mut=0"}));

        // A layer that is mixed out reports a balance change without TrackChange.
        strip.Track().setIsAdded(false);
        dragToEnd(strip.sldPan());
        QCOMPARE(log.take(), (QStringList{"PanChange(1) sel=1 mut=0"}));
        strip.Track().setIsAdded(true);

        // The user's mute click: the box is written, then TrackChange, MutedChange, NoteChange.
        QTest::mouseClick(strip.ncbMuted(), Qt::LeftButton);
        // All three entries read mut=1, since a click changes the box before the strip hears of
        // it. A write through setMuted has the opposite order and raises MutedChange alone.
        QCOMPARE(log.take(), (QStringList{"TrackChange sel=1 mut=1", "MutedChange(1) sel=1 mut=1", "NoteChange sel=1 mut=1"}));
        QCOMPARE(strip.State(), int16_t(TrackController::StateMuted));
        QVERIFY(!strip.sldVolume()->isEnabled() && !strip.cmdSelect()->isEnabled());


        // A muted strip is not selected by a click, but its context menu still opens.
        strip.setSelected(false);
        // Drops whatever deselecting raised, so that the next comparison sees the two clicks and
        // nothing else.
        log.take();
        release(strip.lblName(), Qt::LeftButton);
        release(strip.lblNumber(), Qt::RightButton);
        // Two clicks, one entry: the left click on the muted strip leaves no trace, and sel=0
        // shows that the right click does not select either.
        QCOMPARE(log.take(), (QStringList{"RightClick sel=0 mut=1"}));
    }

    void mutedWrittenFromCode() {
        TrackController strip;
        strip.show();
        strip.ClickSelect("RIM1", "Rim 1", true);
        EventLog log(strip);
        int16_t stateAtEvent = -1;
        // Records State() from inside the event, because after setMuted returns the strip already
        // has its new look and the order could no longer be seen.
        connect(&strip, &TrackController::MutedChange, this, [&] { stateAtEvent = strip.State(); });
        strip.setMuted(true);
        // The event comes before the box is written, so a listener must take the new value from
        // the argument: it is 1 while Muted() still reads 0.
        QCOMPARE(log.take(), (QStringList{"MutedChange(1) sel=1 mut=0"}));
        QCOMPARE(stateAtEvent, int16_t(TrackController::StateSelected));  // the look follows the box
        QCOMPARE(strip.State(), int16_t(TrackController::StateMuted));
        // Writing the value the strip already has raises nothing, so a listener that writes the
        // same value back does not start a loop.
        strip.setMuted(true);
        QVERIFY(log.entries.isEmpty());
        strip.setMuted(false);
        QCOMPARE(log.take(), (QStringList{"MutedChange(0) sel=1 mut=1"}));
        // Muting hid the selected look but kept the selection, so unmuting returns to
        // StateSelected and not to StateNormal.
        QCOMPARE(strip.State(), int16_t(TrackController::StateSelected));
    }

    void buttonsOfTheSelectedStrip() {
        TrackController strip;
        strip.show();
        strip.ClickSelect("HIQ", "Hi Q", true);
        strip.setSelected(false);
        EventLog log(strip);
        // Calling Play() and clicking the button must have the same effect: one PlayClick(0) each,
        // with the strip left unselected.
        strip.Play();
        QTest::mouseClick(strip.cmdPlay(), Qt::LeftButton);
        QCOMPARE(log.take(), (QStringList{"PlayClick(0) sel=0 mut=0", "PlayClick(0) sel=0 mut=0"}));
        strip.setSelected(true);
        log.take();
        strip.setSelected(false);
        // The add button selects an unselected strip first (it shows only on the selected one,
        // so press it through its click).
        strip.cmdAddNote()->click();
        QCOMPARE(log.take(), (QStringList{"MadeSelected sel=0 mut=0", "MadeSelected sel=1 mut=0", "AddNoteClick sel=1 mut=0"}));
        // The strip has no notes, so its edit button is disabled, and click() does nothing on a
        // disabled button. Enabling it by hand lets the event be tested without adding notes.
        strip.cmdEditNotes()->setEnabled(true);
        strip.cmdEditNotes()->click();
        QCOMPARE(log.take(), (QStringList{"EditClick sel=1 mut=0"}));
    }

    // Qt Test runs importRefusals once for each row. The name is used for the file on disk and
    // must also appear, in quotes, in the expected message.
    void importRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a sound") << "notes.wav"
                                     << "\"notes.wav\" is not a sound file that can be read.\nPlease select a "
                                        "different file or built-in instrument.";
    }
    void importRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.filePath(name));
        // Five bytes of plain text under a .wav name: the refusal has to come from the content, as
        // the ending alone would pass.
        writeBytes(path.toStdString(), std::vector<uint8_t>{'n', 'o', 't', 'e', 's'});

        TrackController strip;
        ScriptedDialogs dialogs;
        ScriptedMessages messages;
        strip.setCD1(&dialogs);
        strip.setMessagePrompt(&messages);
        // A loaded, selected layer comes first, so the checks at the end can show that a refused
        // file leaves its name and selection as they were.
        strip.ClickSelect("CLAP2", "Clap", true);
        EventLog log(strip);
        // The answer has to be queued before ClickSelect, which asks for the file and finishes the
        // import before it returns.
        dialogs.willOpen(path);
        strip.ClickSelect("", "", false);

        QCOMPARE(dialogs.requests.size(), size_t(1));
        QCOMPARE(dialogs.requests[0].title, QString("Import WAV File"));
        // The dialog offers every sound file the import reads at first.
        const QStringList filters = dialogs.requests[0].filter.split(";;");
        QCOMPARE(dialogs.requests[0].filterIndex, 1);
        QVERIFY(filters[0].startsWith("Sound Files (*.wav "));
        for (const char* pattern : {"*.aiff", "*.flac", "*.ogg", "*.mp3"}) QVERIFY(filters[0].contains(pattern));
        QCOMPARE(filters.mid(1), (QStringList{"Standard (PCM) WAV Files (*.wav)", "All Files (*)"}));
        QCOMPARE(messages.texts, std::vector<std::string>{message.toStdString()});
        QCOMPARE(messages.titles, std::vector<std::string>{"Tabulon"});
        QCOMPARE(messages.buttons, std::vector<MessageButtons>{MessageButtons::OKWarning});
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(strip.TrackName(), QString("Clap"));
        QVERIFY(strip.Selected());
        QVERIFY(!strip.ImportedImage());
        // The folder is remembered even though its file was refused, and it is stored with a
        // separator at the end.
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastImported").toString(),
                 QDir::toNativeSeparators(dir.path()) + QDir::separator());
    }

    // A sound too long to import whole is cut to the limit with a fade, and the user told
    // once; chosen from a kit, the layer is named after kit and instrument and its tooltip
    // carries the kit's licence.
    void longSoundsAreCutAndKitSamplesNamedAfterTheirKit() {
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.filePath("loop.wav"));
        // Two bytes over the limit are enough to make the import cut the sound and tell the user.
        writeBytes(path.toStdString(), makeWaveOfDataSize(kImportMaxDataBytes + 2));
        TrackController strip;
        ScriptedDialogs dialogs;
        ScriptedMessages messages;
        strip.setCD1(&dialogs);
        strip.setMessagePrompt(&messages);
        dialogs.willOpen(path);
        strip.ClickSelect("", "", false);
        QCOMPARE(messages.texts, std::vector<std::string>{TrimmedImportText("loop.wav", kImportMaxDataBytes, 1)});
        QVERIFY(messages.texts[0].find("5.6 seconds") != std::string::npos);
        QVERIFY(strip.ImportedImage());
        // The image holds a 44-byte WAV header followed by sound data of exactly the limit, so the
        // two extra bytes are gone.
        QCOMPARE(strip.ImportedImage()->size(), size_t(44 + kImportMaxDataBytes));
        QCOMPARE(strip.TrackName(), QString("loop.wav"));

        EventLog log(strip);
        strip.ClickKitSelect(path, "Tiny Kit - Long Ride", "CC0");
        QCOMPARE(messages.texts.size(), size_t(2));
        // The first import left the strip selected, yet these entries begin with sel=0: a new
        // choice clears the flag before TrackChange, without an event of its own, and sets it
        // again at the end.
        QCOMPARE(log.take(), (QStringList{"TrackChange sel=0 mut=0",
                                          QString("PatchChange(%1,Tiny Kit - Long Ride,0) sel=0 mut=0").arg(path),
                                          "MadeSelected sel=0 mut=0", "MadeSelected sel=1 mut=0"}));
        QCOMPARE(strip.TrackName(), QString("Tiny Kit - Long Ride"));
        QCOMPARE(strip.NameToolTip(), path + " [imported WAV file]\nLicence: CC0");

        // A kit sample that cannot be read is refused as a file is, and nothing changes.
        strip.ClickKitSelect(dir.filePath("gone.flac"), "Tiny Kit - Gone", "CC0");
        QCOMPARE(messages.texts.size(), size_t(3));
        QCOMPARE(messages.buttons.back(), MessageButtons::OKWarning);
        QCOMPARE(strip.TrackName(), QString("Tiny Kit - Long Ride"));
    }

    void cancelledImportChangesNothing() {
        TrackController strip;
        ScriptedDialogs dialogs;
        strip.setCD1(&dialogs);
        EventLog log(strip);
        dialogs.willOpen("");
        strip.ClickSelect("", "", false);
        QVERIFY(log.entries.isEmpty());
        QVERIFY(!strip.Loaded());
    }

    void importConvertsAndReportsThePath() {
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.filePath("kick.wav"));
        // 24-bit stereo at 48000 Hz, so that the import has something to convert before the image
        // can pass IsCanonicalWave below.
        writeSineFile(path.toStdString(), {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 4800});
        TrackController strip;
        ScriptedDialogs dialogs;
        strip.setCD1(&dialogs);
        EventLog log(strip);
        // Seeds the remembered folder with a value no import here would write. The dialog must
        // start there, and the import must then replace it with the folder of kick.wav.
        QSettings("Tabulonia", "Tabulonia").setValue("RecentPaths/LastImported", "/nowhere/");
        dialogs.willOpen(path);
        strip.ClickSelect("", "", false);

        QCOMPARE(dialogs.requests[0].folder, QString("/nowhere/"));
        QCOMPARE(log.take(), (QStringList{"TrackChange sel=0 mut=0",
                                          QString("PatchChange(%1,kick.wav,0) sel=0 mut=0").arg(path),
                                          "MadeSelected sel=0 mut=0", "MadeSelected sel=1 mut=0"}));
        QCOMPARE(strip.TrackName(), QString("kick.wav"));
        QCOMPARE(strip.NameToolTip(), path + " [imported WAV file]");
        QVERIFY(strip.ImportedImage());
        QVERIFY(IsCanonicalWave(*strip.ImportedImage()));
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastImported").toString(),
                 QDir::toNativeSeparators(dir.path()) + QDir::separator());
    }

    void stripRecordRoundTrip() {
        TrackController strip;
        strip.ClickSelect("COWBELL", "Cowbell", true);
        strip.sldVolume()->setVal(80);
        strip.sldPan()->setVal(-30);
        strip.setMuted(true);
        const StripSettings saved = strip.SaveObject();
        QCOMPARE(saved.VolumeSlider, 80);
        QCOMPARE(saved.BalanceSlider, -30);
        QVERIFY(saved.Muted);
        QCOMPARE(saved.TrackName, std::string("Cowbell"));

        // Both sources of an opened layer are tried: with -1 the track gets a built-in wave, with
        // 0 it gets none. The strip counts as loaded either way, and the difference shows in the
        // tooltip.
        for (int16_t sourceType : {int16_t(-1), int16_t(0)}) {
            TrackController opened;
            OpenedLayer layer{std::make_unique<clsTrack>(), saved};
            // Trailing spaces stand for a padded name; the tooltip must show "Cowbell" without
            // them.
            layer.Strip.TrackName = "Cowbell   ";
            if (sourceType == -1) layer.Track->LoadTrackWave("COWBELL", true);
            // Taken before the move, which leaves layer.Track empty. The comparison after opening
            // proves that the strip took over this very track and did not make a copy.
            clsTrack* track = layer.Track.get();
            QVERIFY(!opened.OpenObject_ret_AudioIncluded(std::move(layer)));
            QCOMPARE(&opened.Track(), track);
            QVERIFY(opened.Loaded() && opened.Muted());
            QCOMPARE(opened.State(), int16_t(TrackController::StateMuted));
            QCOMPARE(opened.sldVolume()->Val(), 80);
            QCOMPARE(opened.sldPan()->Val(), -30);
            QCOMPARE(opened.NameToolTip(), sourceType == -1 ? QString("Cowbell [built-in Tabulon sound]")
                                                            : QString("Cowbell [saved as part of Tabulon file]"));
        }
    }

    // An opened built-in layer shows its instrument's caption, also where the document
    // names it by its key; the name saved stays as read. Names too long for the panel end
    // in an ellipsis before the instrument button.
    void shownName_data() {
        QTest::addColumn<QString>("key");  // empty: an imported sound
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key") << "KICK3" << "KICK3" << "Kick Drum 2";
        // The look-up of a name by key ignores case: "snare4" finds the caption of SNARE4.
        QTest::newRow("key in small letters") << "SNARE4" << "snare4" << "Snare 3";
        QTest::newRow("caption") << "OHHAT4" << "Open Hihat 3" << "Open Hihat 3";
        // The name equals a key, but the track has no built-in wave, so it must not be turned into
        // "Kick Drum 2".
        QTest::newRow("imported file named like a key") << "" << "KICK3" << "KICK3";
        QTest::newRow("imported file") << "" << "kick.wav" << "kick.wav";
    }
    void shownName() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TrackController strip;
        OpenedLayer layer{std::make_unique<clsTrack>(), StripSettings{}};
        // Pads the name with spaces to 100 characters: "KICK3" has 5, so 95 are added. The strip
        // has to trim it before looking it up or showing it.
        layer.Strip.TrackName = (stored + QString(100 - stored.size(), ' ')).toStdString();  // as read back
        if (!key.isEmpty()) layer.Track->LoadTrackWave(key.toStdString(), true);
        strip.OpenObject_ret_AudioIncluded(std::move(layer));
        QCOMPARE(strip.lblName()->text(), shown);
        QCOMPARE(qobject_cast<ElidedLabel*>(strip.lblName())->shownText(), shown);
        QVERIFY(strip.NameToolTip().startsWith(shown + " ["));
        // Saving returns the stored name and not the caption: a layer read as "KICK3" shows "Kick
        // Drum 2" but is written as "KICK3" again.
        QCOMPARE(QString::fromStdString(strip.SaveObject().TrackName).trimmed(), stored);
    }

    void longNameEndsInAnEllipsis() {
        QTemporaryDir dir;
        const QString name = "a field recording of a very large bass drum in a church.wav";
        const QString path = QDir::toNativeSeparators(dir.filePath(name));
        writeSineFile(path.toStdString(), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410});
        TrackController strip;
        ScriptedDialogs dialogs;
        strip.setCD1(&dialogs);
        dialogs.willOpen(path);
        strip.ClickSelect("", "", false);
        strip.show();
        QCOMPARE(strip.lblName()->text(), name);
        const QString drawn = qobject_cast<ElidedLabel*>(strip.lblName())->shownText();
        // U+2026 is a single character, so chopped(1) removes the whole ellipsis, and what remains
        // must be the unaltered beginning of the file name.
        QVERIFY(drawn.endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(drawn.chopped(1)));
        // The label's own width would not show where the writing ends, so the edge is worked out
        // from its left side plus the width of the drawn text in its font.
        const int right = strip.lblName()->x() + strip.lblName()->fontMetrics().horizontalAdvance(drawn);
        QVERIFY(right <= strip.cmdSelect()->x());
    }
};

QTEST_MAIN(TrackControllerTest)
#include "track_controller_test.moc"
