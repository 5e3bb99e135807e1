// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayerChanges.h"

#include <cmath>

#include "Slider.h"
#include "WindowHost.h"

namespace tabulon {

// Undoable edits to the layers: apply(true) brings about the state after an edit and apply(false)
// the state before it, both through the host's LayerAccess. Mutes, sliders, instrument, shape and
// name keep both values and write one back; adding or deleting trades the layer for a handle, and
// moving repeats a swap. Layers are found by number, counted from 1, so a change fits only the
// layer order it was recorded in and has to be replayed in history order.
LayerPresence::LayerPresence(WindowHost& host, bool adds, int layer, int handle, std::optional<LayerSolo> soloBefore)
    : RhythmChange(host, adds ? QStringLiteral("New Layer") : QStringLiteral("Delete Layer %1").arg(layer)),
      Adds_(adds), Layer_(layer), Handle_(handle), SoloAfter_(host.Layers().Solo()),
      SoloBefore_(soloBefore.value_or(SoloAfter_)) {}

LayerPresence::~LayerPresence() {
    // A handle of 0 or more means the layer is out of the panel and this change alone holds it, so
    // it ends here; -1 means the panel has it.
    if (Handle_ >= 0) Host_.Layers().DestroyDetached(Handle_);
}

void LayerPresence::apply(bool forward) {
    LayerAccess& layers = Host_.Layers();
    // Redoing an add and undoing a delete both put the layer back; the other two cases take it
    // out.
    if (forward == Adds_) {
        // The number returned is kept, so that the next detach takes out this same layer. Handle_
        // is then cleared, or the destructor would destroy a layer that is in use again.
        if (Handle_ >= 0) Layer_ = layers.ReattachLayer(Handle_, Layer_);
        Handle_ = -1;
    } else {
        Handle_ = layers.DetachLayer(Layer_);
    }
    layers.RestoreSolo(forward ? SoloAfter_ : SoloBefore_);
}

LayerMutes::LayerMutes(WindowHost& host, const QString& text, Boxes before, Boxes after)
    : RhythmChange(host, text), Before_(std::move(before)), After_(std::move(after)) {}

// Entry 0 belongs to layer 1, the order SetAll reads.
std::vector<bool> LayerMutes::Of(LayerAccess& layers) {
    std::vector<bool> muted;
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) muted.push_back(layers.Strip(layer).Muted());
    return muted;
}

void LayerMutes::SetAll(LayerAccess& layers, const std::vector<bool>& muted) {
    // With more layers than entries, the layers beyond the list keep their boxes.
    for (int layer = 1; layer <= layers.LayerCount() && size_t(layer) <= muted.size(); ++layer) {
        TrackController& strip = layers.Strip(layer);
        if (strip.Muted() != muted[size_t(layer - 1)]) strip.setMuted(muted[size_t(layer - 1)]);
    }
    layers.ResetLoopDisplay();
}

void LayerMutes::apply(bool forward) {
    const Boxes& to = forward ? After_ : Before_;
    // Setting a box ends a solo; the recorded one comes back over the boxes.
    SetAll(Host_.Layers(), to.Muted);
    Host_.Layers().RestoreSolo(to.Solo);
}

LayerShaping::LayerShaping(WindowHost& host, Slider slider, int layer, float before, float after)
    : RhythmChange(host, slider == Slider::Volume ? QStringLiteral("Volume of Layer %1").arg(layer)
                                                   : QStringLiteral("Balance of Layer %1").arg(layer)),
      Slider_(slider), Layer_(layer), Before_(before), After_(after) {}

void LayerShaping::apply(bool forward) {
    TrackController& strip = Host_.Layers().Strip(Layer_);
    const float value = forward ? After_ : Before_;
    // Rounding matters: 0.29 held as a float gives about 28.999999, which a plain cast would cut
    // to 28 instead of 29. The track itself gets the unrounded value.
    const auto position = int32_t(std::nearbyint(double(value) * 100.0));
    if (Slider_ == Slider::Volume) {
        strip.Track().setVolume(value);
        strip.sldVolume()->setVal(position);
    } else {
        strip.Track().setPan(value);
        strip.sldPan()->setVal(position);
    }
}

LayerInstrument::LayerInstrument(WindowHost& host, int layer, Instrument before, Instrument after)
    : RhythmChange(host, QStringLiteral("Instrument of Layer %1").arg(layer)), Layer_(layer),
      Before_(std::move(before)), After_(std::move(after)) {}

void LayerInstrument::apply(bool forward) {
    LayerAccess& layers = Host_.Layers();
    TrackController& strip = layers.Strip(Layer_);
    const Instrument& to = forward ? After_ : Before_;
    clsTrack& track = strip.Track();
    // Out of the mix with the sound it was pasted with, back in with the other one.
    const bool wasAdded = track.IsAdded();
    if (wasAdded) track.setIsAdded(false);
    track.setSound(to.Sound);
    if (wasAdded) track.setIsAdded(true);
    strip.ShowInstrument(to.Shown);
    if (strip.Selected()) strip.SetTrackState(TrackController::StateSelected);
    layers.RefreshLayer(Layer_);
}

LayerSoundShape::LayerSoundShape(WindowHost& host, int layer, const SoundShape& before, const SoundShape& after)
    : RhythmChange(host, QStringLiteral("Shape of Layer %1").arg(layer)), Layer_(layer), Before_(before),
      After_(after) {}

void LayerSoundShape::apply(bool forward) {
    LayerAccess& layers = Host_.Layers();
    TrackController& strip = layers.Strip(Layer_);
    strip.Track().setShape(forward ? After_ : Before_);
    strip.ShowShape();
    layers.RefreshLayer(Layer_);
}

// Lower numbers stand higher: from 3 to 2 reads "Move Layer 3 Up".
LayerOrder::LayerOrder(WindowHost& host, int from, int to)
    : RhythmChange(host, to < from ? QStringLiteral("Move Layer %1 Up").arg(from)
                                   : QStringLiteral("Move Layer %1 Down").arg(from)),
      From_(from), To_(to) {}

// A swap is its own inverse, so undo and redo run the same call and the direction is ignored.
void LayerOrder::apply(bool) { Host_.Layers().SwapLayers(From_, To_); }

LayerName::LayerName(WindowHost& host, int layer, QString before, QString after)
    : RhythmChange(host, QStringLiteral("Rename Layer %1").arg(layer)), Layer_(layer), Before_(std::move(before)),
      After_(std::move(after)) {}

void LayerName::apply(bool forward) { Host_.Layers().RenameLayer(Layer_, forward ? After_ : Before_); }

}  // namespace tabulon
