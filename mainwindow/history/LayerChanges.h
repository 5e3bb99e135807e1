// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The changes to the layers panel: a layer added (its first instrument chosen) or deleted,
// layers muted or un-muted (one box, mute all, un-mute all, solo), a layer's volume or
// balance slider, its instrument and the shape of its sound. Layers are named by their number, which is the same
// at every undo and redo as when the change was made.
#pragma once

#include <optional>
#include <vector>

#include "LayerSolo.h"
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
    // strip's handle, layer the number it had and soloBefore the solo before it went (its
    // going may have ended the solo).
    LayerPresence(WindowHost& host, bool adds, int layer, int handle = -1,
                  std::optional<LayerSolo> soloBefore = std::nullopt);
    ~LayerPresence() override;

protected:
    void apply(bool forward) override;

private:
    bool Adds_;
    int Layer_;
    int Handle_;
    LayerSolo SoloAfter_;
    LayerSolo SoloBefore_;
};

// Every layer's mute box (in layer order) and the solo over them, before and after.
class LayerMutes : public RhythmChange {
public:
    struct Boxes {
        std::vector<bool> Muted;
        LayerSolo Solo;
    };
    LayerMutes(WindowHost& host, const QString& text, Boxes before, Boxes after);

    // The boxes as they are now.
    static std::vector<bool> Of(LayerAccess& layers);
    // Sets each box that differs; each strip's change mixes its layer out or in.
    static void SetAll(LayerAccess& layers, const std::vector<bool>& muted);

protected:
    void apply(bool forward) override;

private:
    Boxes Before_;
    Boxes After_;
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

// Two neighbouring layers change places (Move Layer Up or Down); the same swap undoes it.
class LayerOrder : public RhythmChange {
public:
    LayerOrder(WindowHost& host, int from, int to);

protected:
    void apply(bool forward) override;

private:
    int From_;
    int To_;
};

// A layer's name, before and after (Rename Layer).
class LayerName : public RhythmChange {
public:
    LayerName(WindowHost& host, int layer, QString before, QString after);

protected:
    void apply(bool forward) override;

private:
    int Layer_;
    QString Before_;
    QString After_;
};

}  // namespace tabulon
