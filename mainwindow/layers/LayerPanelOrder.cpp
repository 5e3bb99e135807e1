// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The panel's commands on one layer as a whole: duplicate it, rename it, move it up or down.
#include <QInputDialog>
#include <QLineEdit>
#include <algorithm>
#include <exception>
#include <memory>

#include "DocumentContent.h"
#include "LayerChanges.h"
#include "LayerHint.h"
#include "LayerNames.h"
#include "LayerPanel.h"
#include "LoopDisplay.h"
#include "MessagePrompt.h"
#include "TrackController.h"
#include "clsReverbMonitor.h"
#include "clsTrack.h"

namespace tabulon {

// Works on whole layers by their 1-based place in TrackControls_. In the three user commands a
// layer of 0 means the selected one, and a number out of range does nothing. A command changes the
// panel first, then marks the document unsaved and records a change object that names the layers
// by number. RenameLayer() and SwapLayers() make the bare change and record nothing, so calling
// them alone leaves no entry among the recorded changes.
void LayerPanel::DuplicateLayer(int layer) {
    if (layer == 0) layer = SelectedLayer();
    if (layer < 1 || layer > LayerCount()) return;
    // A proposal under review is decided first, so that the copy holds kept notes only.
    host_.DealWithMe();
    TrackController& source = Strip(layer);
    std::unique_ptr<clsTrack> copy = source.Track().Duplicate();
    StripSettings settings = source.SaveObject();
    // CheckMixIn() runs before anything has been touched: if it throws, the copy is freed on
    // return, the loop plays on and the panel is as it was. A muted layer is not mixed, so it
    // needs no check.
    try {
        if (!settings.Muted) copy->CheckMixIn();
    } catch (const std::exception& e) {
        host_.Messages().ShowMessage("Layer " + std::to_string(layer) + " cannot be duplicated: " + e.what(),
                                     MessageButtons::OKWarning, kMessageTitle);
        return;
    }
    const TrackController::ShownChoice shown = source.ShownInstrument();
    // Read before StopAll(), so that restartIfPlaying() still knows the answer at the end.
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();

    TrackController& strip = AddLayer();
    strip.OpenObject_ret_AudioIncluded(OpenedLayer{std::move(copy), settings});
    strip.ShowInstrument(shown);
    attachLayer(strip);
    // The copy goes right below its layer.
    const int16_t index = TrackControls_.back();
    // AddLayer() put the strip at the end. With three layers, duplicating layer 1 takes the new
    // entry from place 4 and inserts it at begin() + 1, so it becomes layer 2 and the old 2 and 3
    // become 3 and 4.
    TrackControls_.pop_back();
    TrackControls_.insert(TrackControls_.begin() + layer, index);
    strip.Track().setIsAdded(!settings.Muted);
    strip.EnabledEdit();
    LayoutLayerStrips();
    addInfo_->hide();
    const int number = layer + 1;
    if (!strip.Muted()) SelectLayer(number);
    ScrollToLayer(number);
    host_.ReverbMonitor().setMasterChanged(true);
    host_.setFileSaved(false);
    ResetLoopDisplay();
    auto* change = new LayerPresence(host_, true, number);
    change->setText(QStringLiteral("Duplicate Layer %1").arg(layer));
    host_.RecordChange(change);
    restartIfPlaying(wasPlaying);
}

void LayerPanel::AskLayerName(int layer) {
    if (layer == 0) layer = SelectedLayer();
    if (layer < 1 || layer > LayerCount()) return;
    TrackController& strip = Strip(layer);
    QInputDialog dialog(host_.Window());
    dialog.setWindowTitle(QStringLiteral("Rename Layer %1").arg(layer));
    dialog.setLabelText(QStringLiteral("&Name of layer %1:").arg(layer));
    dialog.setTextValue(strip.ShownName());
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(kLayerNameMaxLength);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string problem;
    const QString name = QString::fromStdString(LayerNameFor(dialog.textValue().toStdString(), problem));
    if (!problem.empty()) {
        host_.Messages().ShowMessage(problem, MessageButtons::OKWarning, kMessageTitle);
        return;
    }
    const QString before = strip.TrackName();
    // Both are compared because the shown name can differ from the stored one: confirming it
    // unchanged then still stores it.
    if (name == strip.ShownName() && name == before) return;
    RenameLayer(layer, name);
    host_.setFileSaved(false);
    host_.RecordChange(new LayerName(host_, layer, before, name));
}

void LayerPanel::RenameLayer(int layer, const QString& name) {
    if (layer < 1 || layer > LayerCount()) return;
    Strip(layer).setTrackName(name);
    ResetLoopDisplay();  // the cells' tooltips name the layers
}

bool LayerPanel::MoveLayer(int step, int layer) {
    if (layer == 0) layer = SelectedLayer();
    // Moving layer 1 by -1 gives 0 and is refused; nothing wraps round.
    const int to = layer + step;
    if (layer < 1 || layer > LayerCount() || to < 1 || to > LayerCount()) return false;
    SwapLayers(layer, to);
    ScrollToLayer(to);
    host_.setFileSaved(false);
    host_.RecordChange(new LayerOrder(host_, layer, to));
    return true;
}

void LayerPanel::SwapLayers(int from, int to) {
    if (from < 1 || from > LayerCount() || to < 1 || to > LayerCount()) return;
    // The mix is a sum of the layers, the same in any order: only the places change.
    std::swap(TrackControls_[size_t(from - 1)], TrackControls_[size_t(to - 1)]);
    LayoutLayerStrips();
    ResetLoopDisplay();
}

}  // namespace tabulon
