// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShapeCommand.h"

#include "ShapeDialog.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsTrack.h"

namespace tabulon {

ShapeCommand::ShapeCommand(WindowHost& host, QObject* parent) : QObject(parent), host_(host) {}

void ShapeCommand::ApplyShape(WindowHost& host, TrackController& strip, const SoundShape& shape,
                              bool documentChanged) {
    // Compared after clamping, so a shape that clamps to the current one does not interrupt the
    // loop.
    if (strip.Track().Shape() == shape.Clamped()) return;
    host.ChangeLoop([&] { strip.Track().setShape(shape); }, true, documentChanged);
    strip.ShowShape();
}

void ShapeCommand::Open(TrackController& strip, int layer) {
    // Puts the earlier layer's shape back before Strip_ and Before_ are overwritten.
    if (Dialog_) finish(false);
    // As for an instrument change: a note under review is resolved first.
    host_.DealWithMe();
    Strip_ = &strip;
    // Both are taken after the review is resolved, so a cancel returns to the state that the
    // review left behind.
    Before_ = strip.Track().Shape();
    SavedBefore_ = host_.bFileSaved();

    auto* dialog = new ShapeDialog(host_.Window());
    Dialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString("Shape Layer %1").arg(layer));
    dialog->setShape(Before_);
    connect(dialog, &ShapeDialog::ShapeChanged, this, [this] {
        // The strip may be deleted while the dialog is open; the QPointer is null then.
        if (Strip_ && Dialog_) ApplyShape(host_, *Strip_, Dialog_->Shape());
    });
    connect(dialog, &ShapeDialog::PlayClicked, this, [this] {
        host_.StopAll();
        if (Strip_) Strip_->Track().PlayBuffer();
    });
    connect(dialog, &QDialog::finished, this, [this](int result) { finish(result == QDialog::Accepted); });
    dialog->open();
}

void ShapeCommand::finish(bool keep) {
    ShapeDialog* dialog = Dialog_;
    // Cleared and disconnected before close(), whose finished signal would otherwise run finish a
    // second time.
    Dialog_ = nullptr;
    if (dialog) {
        dialog->disconnect(this);
        if (dialog->isVisible()) dialog->close();
    }
    if (!Strip_) return;
    TrackController& strip = *Strip_;
    Strip_ = nullptr;
    const SoundShape after = strip.Track().Shape();
    if (after == Before_) return;
    if (keep) {
        emit Shaped(&strip, Before_, after);
        return;
    }
    // The sliders have marked the document as changed; the shape goes back without a new mark, and
    // the saved state from before the dialog returns.
    ApplyShape(host_, strip, Before_, false);
    host_.setFileSaved(SavedBefore_);
}

}  // namespace tabulon
