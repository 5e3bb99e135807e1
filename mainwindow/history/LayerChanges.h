// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The changes to the layers panel: a layer added (its first instrument chosen) or deleted,
// layers muted or un-muted (one box, mute all, un-mute all, solo), a layer's volume or
// balance slider, its instrument and the shape of its sound. Layers are named by their number, which is the same
// at every undo and redo as when the change was made.
#pragma once

#include <vector>

#include "RhythmChange.h"
#include "SoundShape.h"
#include "TrackController.h"
#include "clsTrack.h"

namespace tabulon {

// A layer that comes (forward of "New Layer") or goes (forward of "Delete Layer"). While it
// is gone its strip waits hidden, with its layer, notes and settings, for the undo.
class LayerPresence : public RhythmChange {
public:
    // A layer just added: layer is its number. A layer just deleted: handle is its hidden
    // strip's handle and layer the number it had.
    LayerPresence(WindowHost& host, bool adds, int layer, int handle = -1);
    ~LayerPresence() override;

protected:
    void apply(bool forward) override;

private:
    bool Adds_;
    int Layer_;
    int Handle_;
};

// Every layer's mute box, before and after (in layer order).
class LayerMutes : public RhythmChange {
public:
    LayerMutes(WindowHost& host, const QString& text, std::vector<bool> before, std::vector<bool> after);

    // The boxes as they are now.
    static std::vector<bool> Of(LayerAccess& layers);
    // Sets each box that differs; each strip's change mixes its layer out or in.
    static void SetAll(LayerAccess& layers, const std::vector<bool>& muted);

protected:
    void apply(bool forward) override;

private:
    std::vector<bool> Before_;
    std::vector<bool> After_;
};

// A layer's volume (or balance) slider: the layer re-mixed with the value, the slider moved.
class LayerShaping : public RhythmChange {
public:
    enum class Slider { Volume, Balance };
    LayerShaping(WindowHost& host, Slider slider, int layer, float before, float after);

protected:
    void apply(bool forward) override;

private:
    Slider Slider_;
    int Layer_;
    float Before_;
    float After_;
};

// A layer's instrument: the layer's sound and what its strip shows, before and after.
class LayerInstrument : public RhythmChange {
public:
    struct Instrument {
        clsTrack::Sound Sound;
        TrackController::ShownChoice Shown;
    };
    LayerInstrument(WindowHost& host, int layer, Instrument before, Instrument after);

protected:
    void apply(bool forward) override;

private:
    int Layer_;
    Instrument Before_;
    Instrument After_;
};

// The shape of a layer's sound (the shape dialog's OK): the layer re-shaped, its notes
// mixed out with the old sample and back in with the new one, the strip's mark updated.
class LayerSoundShape : public RhythmChange {
public:
    LayerSoundShape(WindowHost& host, int layer, const SoundShape& before, const SoundShape& after);

protected:
    void apply(bool forward) override;

private:
    int Layer_;
    SoundShape Before_;
    SoundShape After_;
};

}  // namespace tabulon
