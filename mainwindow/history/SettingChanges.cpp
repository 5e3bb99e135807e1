// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SettingChanges.h"

#include "LoopDisplay.h"
#include "NoteReview.h"
#include "ReverbPresets.h"
#include "RhythmPropertiesTarget.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

// ---- Reverb ------------------------------------------------------------------------------

ReverbState ReverbState::Of(WindowHost& host) {
    // Takes the rhythm's settings as plain values and brings the window back to them. The reverb,
    // the beat clicks and the options are first compared with the wanted state and their command
    // run only on a difference, because a blind toggle would flip a setting that is already right.
    // The properties go another way: one snapshot of shape, tempo, texts and notes is written back
    // whole, in a fixed order around the mix. Each change only picks which state to apply, and the
    // base class decides when.
    return {!host.ReverbItemChecked(WindowHost::kReverbOff), host.ReverbPresetIndex()};
}

void ReverbState::ApplyTo(WindowHost& host) const {
    if (On) {
        if (!host.ReverbItemChecked(Index)) host.RunReverbItem(Index);
        return;
    }
    // The menu command runs before the index is set, so that the recorded preset has the last word
    // over whatever the command leaves behind.
    if (!host.ReverbItemChecked(WindowHost::kReverbOff)) host.RunReverbItem(WindowHost::kReverbOff);
    // Off keeps the preset the toggle brings back, with its lines and its tooltip.
    host.setReverbPresetIndex(Index);
    SetReverbPreset(host.ReverbMonitor(), Index);
    host.setReverbToolTip(QStringLiteral("Reverb (") + QString::fromStdString(ReverbPresetCaption(Index)) +
                          QLatin1Char(')'));
}

namespace {

QString reverbText(const ReverbState& state) {
    return state.On ? QStringLiteral("Reverb ") + QString::fromStdString(ReverbPresetCaption(state.Index))
                    : QStringLiteral("Reverb Off");
}

}  // namespace

// The document keeps the reverb: choosing it marks the rhythm unsaved.
ReverbChange::ReverbChange(WindowHost& host, ReverbState before, ReverbState after)
    : RhythmChange(host, reverbText(after)), Before_(before), After_(after) {}

void ReverbChange::apply(bool forward) { (forward ? After_ : Before_).ApplyTo(Host_); }

// ---- Beat clicks ---------------------------------------------------------------------------

// The document keeps the beat clicks too.
BeatClicksChange::BeatClicksChange(WindowHost& host, bool on)
    : RhythmChange(host, on ? QStringLiteral("Beat-Clicks On") : QStringLiteral("Beat-Clicks Off")), On_(on) {}

void BeatClicksChange::apply(bool forward) {
    // A change recorded as on wants true at redo and false at undo; one recorded as off wants the
    // reverse.
    const bool on = forward ? On_ : !On_;
    if (Host_.BeatClicksChecked() != on) Host_.ToggleBeatClicks();
}

// ---- Options the document keeps ---------------------------------------------------------------

OptionChange::OptionChange(WindowHost& host, const QString& name, bool on, std::function<bool()> checked,
                           std::function<void()> toggle)
    : RhythmChange(host, name + (on ? QStringLiteral(" On") : QStringLiteral(" Off"))),
      On_(on), Checked_(std::move(checked)), Toggle_(std::move(toggle)) {}

void OptionChange::apply(bool forward) {
    const bool on = forward ? On_ : !On_;
    // Both callbacks are called without a check, so neither may be empty: an empty std::function
    // throws when called.
    if (Checked_() != on) Toggle_();
}

// ---- Rhythm properties ----------------------------------------------------------------------

RhythmProperties RhythmProperties::Of(WindowHost& host) {
    RhythmProperties p;
    const clsSongStructure& song = host.Song();
    p.Bars = song.Bars();
    p.Beats = song.BeatsPerBar();
    p.Ticks = song.TicksPerBeat();
    p.Tempo = song.Tempo();
    p.ChosenSwing = song.ChosenSwing();
    p.Info = host.Info();
    LayerAccess& layers = host.Layers();
    // Layers count from 1 and the list from 0, so the notes of layer 1 land in Notes[0]; ApplyTo
    // relies on the same offset.
    for (int layer = 1; layer <= layers.LayerCount(); ++layer)
        p.Notes.push_back(layers.Strip(layer).Track().NoteCopies());
    return p;
}

// Notes are compared through NoteValues, so a difference in a field it leaves out does not count,
// while the same notes in another order do make the rhythms unequal. Sizes are compared before
// elements, which keeps both indexes valid in the other snapshot.
bool RhythmProperties::operator==(const RhythmProperties& o) const {
    if (Bars != o.Bars || Beats != o.Beats || Ticks != o.Ticks || Tempo != o.Tempo || ChosenSwing != o.ChosenSwing)
        return false;
    if (Info.Title() != o.Info.Title() || Info.Author() != o.Info.Author() ||
        Info.Copyright() != o.Info.Copyright() || Info.Description() != o.Info.Description())
        return false;
    if (Notes.size() != o.Notes.size()) return false;
    for (size_t i = 0; i < Notes.size(); ++i) {
        if (Notes[i].size() != o.Notes[i].size()) return false;
        for (size_t j = 0; j < Notes[i].size(); ++j)
            if (!(NoteValues::Of(Notes[i][j]) == NoteValues::Of(o.Notes[i][j]))) return false;
    }
    return true;
}

void RhythmProperties::ApplyTo(WindowHost& host) const {
    clsSongStructure& song = host.Song();
    const bool clicks = song.MetronomeOn();
    song.setMetronomeOn(false);
    LayerAccess& layers = host.Layers();
    // Every layer leaves the mix while its old notes and the old shape still stand; after either
    // is replaced, the removal would no longer match what was mixed in.
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) layers.Strip(layer).Track().setIsAdded(false);
    // The second bound covers a panel with more layers than the snapshot has lists: with three
    // layers and two lists, layers 1 and 2 get their notes and layer 3 keeps its own.
    for (int layer = 1; layer <= layers.LayerCount() && size_t(layer) <= Notes.size(); ++layer)
        layers.Strip(layer).Track().setNotes(Notes[size_t(layer - 1)]);
    song.SetStructure(Bars, Beats, Ticks, Tempo);
    song.setChosenSwing(ChosenSwing);
    host.PosDisplay1().SetStructure(Bars, Beats, Ticks);
    // The clicks return to their remembered state only now, when the new shape and swing are set.
    song.setMetronomeOn(clicks);
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) {
        TrackController& strip = layers.Strip(layer);
        strip.EnabledEdit();
        // Layers are mixed in against the new structure, so this has to follow SetStructure. A
        // muted layer has its new notes but stays out.
        if (!strip.Muted()) strip.Track().setIsAdded(true);
    }
    // The display is refilled from the unmuted layers, hence after their notes and the display's
    // own structure are in place.
    layers.ResetLoopDisplay();
    host.Info() = Info;
    host.ShowRhythmCaptions(TempoInfoCaption(Tempo), TitleCaption(QString::fromStdString(Info.Title())));
    host.ResizeFormElements();
}

PropertiesChange::PropertiesChange(WindowHost& host, RhythmProperties before, RhythmProperties after)
    : RhythmChange(host, QStringLiteral("Rhythm Properties")), Before_(std::move(before)),
      After_(std::move(after)) {}

void PropertiesChange::apply(bool forward) { (forward ? After_ : Before_).ApplyTo(Host_); }

}  // namespace tabulon
