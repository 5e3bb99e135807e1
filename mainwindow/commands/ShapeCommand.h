// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Shape..." in a layer's instrument menu: the shape dialog for that layer. Each slider let
// go re-shapes the layer at once (the loop stops, the layer's notes go out with the old
// sound and back in with the new one, the loop starts again), so the change is heard in the
// loop; the play button previews the shaped sound. OK keeps the shape; Cancel (or closing
// the dialog) gives the layer back the shape it had, which restores the loop exactly.
#pragma once

#include <QObject>
#include <QPointer>

#include "ShapeDialog.h"
#include "SoundShape.h"
#include "TrackController.h"

namespace tabulon {

class WindowHost;

class ShapeCommand : public QObject {
    Q_OBJECT
public:
    explicit ShapeCommand(WindowHost& host, QObject* parent = nullptr);

    // Opens the dialog for the layer of strip, numbered layer, modal to the window; returns
    // at once. A dialog already open is cancelled first.
    void Open(TrackController& strip, int layer);
    // The open dialog, null when none is.
    ShapeDialog* Dialog() const { return Dialog_; }

    // The layer takes shape, with the loop stopped and restarted around the change.
    static void ApplyShape(WindowHost& host, TrackController& strip, const SoundShape& shape,
                           bool documentChanged = true);

signals:
    // OK left the layer with another shape than it had when the dialog opened.
    void Shaped(TrackController* strip, const tabulon::SoundShape& before, const tabulon::SoundShape& after);

private:
    void finish(bool keep);

    WindowHost& host_;
    QPointer<ShapeDialog> Dialog_;
    QPointer<TrackController> Strip_;
    SoundShape Before_;
    bool SavedBefore_ = true;
};

}  // namespace tabulon
