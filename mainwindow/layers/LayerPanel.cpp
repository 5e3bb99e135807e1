// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The strips of the layers panel: creation from the template, numbering, layout, scrolling,
// removal, and the queries on the list of layers.
#include "LayerPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <QStringList>
#include <stdexcept>

#include "LayerChanges.h"
#include "LayerHint.h"
#include "NoteExpansion.h"
#include "clsSongStructure.h"
#include "LoopDisplay.h"
#include "ShapeCommand.h"
#include "SoundSelect.h"
#include "StatusBar.h"
#include "TrackController.h"
#include "Twips.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// Keeps every strip at a fixed index in TC_ and the order of the layers in TrackControls_, a list
// of those indices, so moving a layer never changes a strip's index. Strips taken out for undo
// stay in TC_ but are listed in Detached_, and layout and counting pass over them. Commands that
// add or take out strips change these lists first and then run LayoutLayerStrips, which renumbers
// what is left and emits StripsLaidOut. Changes to what is heard or selected are followed by
// ResetLoopDisplay, which rebuilds the loop display from the layers.
constexpr double kNewLayerInfoLeft = 3240;  // twips
// Below the strip that starts a new layer, pointing up the column of the first layer's "+",
// so that the empty strip stays free to start a second layer.
constexpr double kAddInfoLeft = 420;
constexpr double kAddInfoTop = 2 * LayerPanel::kStripHeight;
constexpr double kBedSpareHeight = 800;
constexpr double kBedGapBelowHeader = 120;

}  // namespace

LayerPanel::LayerPanel(WindowHost& host, const LayerPanelControls& controls, QObject* parent)
    : QObject(parent), host_(host), controls_(controls) {
    QWidget* bed = controls_.picTrackBed;

    // The template strip: never shown, the model every new strip copies its width from.
    auto* templateStrip = new TrackController(bed);
    templateStrip->hide();
    // Must be the first strip pushed: Template() returns the front element, and loops over real
    // strips start at index 1.
    TC_.push_back(templateStrip);
    attachLayer(*templateStrip);

    newLayerInfo_ = new LayerHint(bed, LayerHint::Pointer::Left, "Click Here ...", "to start a new layer.",
                                  "When the menu appears, choose an instrument for the new layer.");
    newLayerInfo_->move(pointTw(kNewLayerInfoLeft, 0));
    newLayerInfo_->hide();
    addInfo_ = new LayerHint(bed, LayerHint::Pointer::Up, "Now Click Here ...", "to add a NEW note to this layer.",
                             "When the note appears, keep it if you like it, or delete it if you don't.");
    addInfo_->move(pointTw(kAddInfoLeft, kAddInfoTop));
    addInfo_->hide();

    mnuTrackContext_ = new QMenu(bed);
    mnuSoloLayer_ = mnuTrackContext_->addAction("Solo");
    mnuDeleteLayer_ = mnuTrackContext_->addAction("Delete");
    connect(mnuSoloLayer_, &QAction::triggered, this, &LayerPanel::mnuSoloLayer_Click);
    connect(mnuDeleteLayer_, &QAction::triggered, this, &LayerPanel::mnuDeleteLayer_Click);

    connect(controls_.SoundSelect1, &SoundSelect::ClickSelect, this, &LayerPanel::SoundSelect1_ClickSelect);
    connect(controls_.SoundSelect1, &SoundSelect::KitSelect, this,
            [this](int16_t track, const KitInstrument& instrument, const QString& caption, const QString& license) {
                // TC() gives null for a hole, so an answer for a strip deleted in the meantime is
                // dropped.
                if (TrackController* strip = TC(track)) strip->ClickKitSelect(instrument, caption, license);
            });
    connect(controls_.SoundSelect1, &SoundSelect::LoadKit, this, &LayerPanel::LoadKit);
    Shaping_ = new ShapeCommand(host_, this);
    connect(controls_.SoundSelect1, &SoundSelect::ShapeClick, this, [this](int16_t Index) {
        TrackController* strip = TC(Index);
        // The chooser speaks in control indices while Open takes the layer's number. The empty
        // strip has no such number and is turned away here.
        if (strip && strip->Loaded() && isLayer(Index)) Shaping_->Open(*strip, TrackNumFromIndex(Index));
    });
    connect(Shaping_, &ShapeCommand::Shaped, this,
            [this](TrackController* strip, const SoundShape& before, const SoundShape& after) {
                // Finds the number the strip has now by comparing addresses. A strip that is no
                // longer a layer matches nothing, and no change is recorded.
                for (int layer = 1; layer <= LayerCount(); ++layer)
                    if (&Strip(layer) == strip) host_.RecordChange(new LayerSoundShape(host_, layer, before, after));
            });
    connect(controls_.cmdMuteAll, &QAbstractButton::clicked, this, &LayerPanel::cmdMuteAll_Click);
    connect(controls_.cmdAllOn, &QAbstractButton::clicked, this, &LayerPanel::cmdAllOn_Click);
    connect(controls_.scrTracks, &QScrollBar::valueChanged, this, &LayerPanel::scrTracks_Change);
    // A click on either option toggles its check mark; the next proposal reads it.
    for (QAction* option : {controls_.mnuNormalNotes, controls_.mnuSingleNotes})
        if (option) option->setCheckable(true);

    bedTopAtZeroTw_ = controls_.picTrackHeader ? twips(controls_.picTrackHeader->height()) + kBedGapBelowHeader
                                               : twips(bed->y());
    // Only the template exists at this point, so this makes the first empty strip. It has to come
    // after the hints are made, because the layout it triggers moves and raises both.
    ConfirmNewTrack();
}

LayerPanel::~LayerPanel() = default;

// ---- LayerAccess --------------------------------------------------------------------------

TrackController& LayerPanel::Strip(int layer) {
    // The range is tested before the list is indexed. A reference cannot say "none", so a wrong
    // number or a hole throws; callers that may hold an old number must check LayerCount() first.
    if (layer < 1 || layer > LayerCount() || !TC(TrackControls_[size_t(layer - 1)]))
        throw std::out_of_range("there is no layer " + std::to_string(layer));
    return *TC(TrackControls_[size_t(layer - 1)]);
}

int LayerPanel::SelectedLayer() const {
    const int16_t index = SelectedTrackIndex();
    return index < 0 ? 0 : TrackNumFromIndex(index);
}

void LayerPanel::SelectLayer(int layer) { Strip(layer).setSelected(true); }

bool LayerPanel::AllLayersMuted() const {
    // Also true when there are no layers at all.
    return std::none_of(TrackControls_.begin(), TrackControls_.end(), [this](int16_t index) {
        TrackController* strip = TC(index);
        return strip && !strip->Muted();
    });
}

TrackController& LayerPanel::AddLayer() {
    ConfirmNewTrack();
    // The empty strip at the bottom becomes the layer; a new empty strip goes below it.
    const int16_t index = int16_t(TCUpperBound());
    // The index is read and listed before AddLayerStrip appends the next strip. With the template,
    // layer 1 and an empty strip 2, index 2 becomes the layer and the new empty strip gets 3. The
    // layout run inside that call already sees the new layer.
    TrackControls_.push_back(index);
    AddLayerStrip(false);
    return *TC(index);
}

void LayerPanel::RefreshLayer(int layer) {
    TrackController& strip = Strip(layer);
    strip.EnabledEdit();
    strip.Refresh();
    ResetLoopDisplay();
}

void LayerPanel::LayersAdded() {
    // A document hands its strips layers of its own: give them the window's references.
    for (int16_t index : TrackControls_)
        if (TrackController* strip = TC(index)) attachLayer(*strip);
    addInfo_->hide();
    ResetLoopDisplay();
    ConfirmNewTrack();
    SelectFirstNonMutedLayer();
}

// Starts from cleared counts and adds each unmuted layer again, so the result does not depend on
// what was shown before. The outline and tooltips are set last, from the same layers.
void LayerPanel::ResetLoopDisplay() {
    LoopDisplay& display = host_.PosDisplay1();
    display.ClearNotes(false);
    for (int16_t index : TrackControls_) {
        TrackController* strip = TC(index);
        if (strip && !strip->Muted()) strip->Track().DumpNotes(display, host_.Song());
    }
    display.RefreshNotes();
    showLayersOnDisplay(SelectedTrackIndex());
}

void LayerPanel::showLayersOnDisplay(int16_t selected) {
    LoopDisplay& display = host_.PosDisplay1();
    const clsSongStructure& song = host_.Song();
    // Both per-cell lists take their size from the display, and every cell index is checked
    // against it before use.
    const size_t cells = display.NoteCounts().size();
    std::vector<QStringList> lines(cells);
    std::vector<int> outlined;
    for (int16_t index : TrackControls_) {
        TrackController* strip = TC(index);
        if (!strip) continue;
        const bool isSelected = index == selected;
        const clsTrack& layer = strip->Track();
        // The instrument as its strip names it, never by its internal key.
        const QString name = QStringLiteral("Layer %1 (%2)").arg(TrackNumFromIndex(index)).arg(strip->ShownName().trimmed());
        for (const auto& note : layer.ExistingNotes()) {
            if (note->IsMutant()) continue;
            // Layer and note volume multiply: 0.5 and 0.25 give 12.5, which nearbyint makes 12, as
            // the default rounding mode takes halves to the even number.
            const double volume = double(layer.Volume()) * double(note->Volume()) * 100.0;
            forEachGridPosition(*note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), [&](GridPosition at) {
                const int cell = display.CellIndex(at.bar, at.beat, at.tick);
                if (cell < 0 || size_t(cell) >= cells) return;
                // The outline follows the selection even when the layer is muted; the tooltip
                // lists only layers that are heard.
                if (isSelected) outlined.push_back(cell);
                if (!strip->Muted())
                    lines[size_t(cell)] << name + QStringLiteral(": volume %1%").arg(std::nearbyint(volume));
            });
        }
    }
    // Several notes of the layer can fall in one cell. unique drops only neighbouring equals, so
    // the sort must come first: 7, 3, 7 becomes 3, 7.
    std::sort(outlined.begin(), outlined.end());
    outlined.erase(std::unique(outlined.begin(), outlined.end()), outlined.end());
    std::vector<QString> tips(cells);
    for (size_t i = 0; i < cells; ++i) tips[i] = lines[i].join(QLatin1Char('\n'));
    display.setOutlinedCells(std::move(outlined));
    display.setCellToolTips(std::move(tips));
}

bool LayerPanel::AddInfoShowing() const { return !addInfo_->isHidden(); }

void LayerPanel::HideAddInfo() { addInfo_->hide(); }

void LayerPanel::HideHints() {
    newLayerInfo_->hide();
    addInfo_->hide();
}

// ---- The strips ---------------------------------------------------------------------------

TrackController& LayerPanel::Template() const { return *TC_.front(); }

TrackController* LayerPanel::TC(int Index) const {
    if (Index < 0 || Index >= int(TC_.size())) return nullptr;
    return TC_[size_t(Index)].data();
}

int LayerPanel::TCCount() const {
    int count = 0;
    // The template counts too, so 1 means no strip in use and 2 means a single one. Holes and
    // detached strips are left out.
    for (size_t i = 0; i < TC_.size(); ++i)
        if (!TC_[i].isNull() && !isDetached(int(i))) ++count;
    return count;
}

void LayerPanel::setStripWidth(float twipsWide) {
    for (const QPointer<TrackController>& strip : TC_)
        if (strip) strip->setWidth(twipsWide);
}

void LayerPanel::LayoutLayerStrips() {
    try {
        int n = 0;
        // The layers in their order, then the empty strip.
        std::vector<int16_t> shown = TrackControls_;
        // Starts at 1 to leave out the template. Detached strips are not layers and so get into
        // this list as well; the loop below skips them.
        for (int index = 1; index <= TCUpperBound(); ++index)
            if (!isLayer(int16_t(index))) shown.push_back(int16_t(index));
        for (int16_t index : shown) {
            TrackController* strip = TC(index);
            if (!strip || isDetached(index)) continue;  // a deleted strip
            // The place and the caption come from n, not from the control index, so holes leave no
            // gap: strips 1, 3 and 4 show as "1.", "2." and "3.".
            strip->move(pointTw(0, double(kStripHeight) * n));
            strip->setCaption(QString::number(n + 1) + ".");
            strip->show();
            ++n;
        }
        QWidget* bed = controls_.picTrackBed;
        // The -1 takes off the template. Two layers and the empty strip make TCCount() 4, so three
        // strips of 375 give 1125 twips, plus the hint's real height and the spare.
        bed->resize(bed->width(),
                    px(double(kStripHeight) * (TCCount() - 1) + twips(newLayerInfo_->height()) + kBedSpareHeight));
        // Until the first layer exists the hint points at the empty strip.
        newLayerInfo_->setVisible(TCCount() < 3 && host_.ShowTips());
        // Row n - 1 is the last strip shown; max keeps the hint at the top when none is.
        newLayerInfo_->move(pointTw(kNewLayerInfoLeft, double(kStripHeight) * std::max(n - 1, 0)));
        // The hints lie on top of the strips, also of those made after them.
        newLayerInfo_->raise();
        addInfo_->raise();
    } catch (const std::exception&) {
        return;
    }
    emit StripsLaidOut();
}

TrackController& LayerPanel::AddLayerStrip(bool AddToLayers) {
    host_.StopAll();
    auto* strip = new TrackController(controls_.picTrackBed);
    strip->setWidth(Template().Width());
    // Taken before the push, so it is the slot the new strip gets. connectStrip receives this
    // index, so a strip must keep its slot for as long as it exists.
    const auto index = int16_t(TC_.size());
    TC_.push_back(strip);
    if (AddToLayers) TrackControls_.push_back(index);
    attachLayer(*strip);
    connectStrip(*strip, index);
    if (stripAddOn_) stripAddOn_(*strip);
    LayoutLayerStrips();
    return *strip;
}

void LayerPanel::setStripAddOn(std::function<void(TrackController&)> addOn) {
    stripAddOn_ = std::move(addOn);
    // Covers the strips made so far, the template and detached ones included; AddLayerStrip runs
    // the add-on for later ones.
    for (const QPointer<TrackController>& strip : TC_)
        if (strip && stripAddOn_) stripAddOn_(*strip);
}

void LayerPanel::attachLayer(TrackController& strip) {
    clsTrack& layer = strip.Track();
    // The layer and the strip keep working with objects of the host, and these references belong
    // to the clsTrack now in the strip. When that is replaced, this must run again, as LayersAdded
    // does.
    layer.setSongStructure(&host_.Song());
    layer.setStatusBar(&host_.StatusBar1());
    layer.setMessagePrompt(&host_.Messages());
    strip.setCD1(&host_.Dialogs());
    strip.setMessagePrompt(&host_.Messages());
}

void LayerPanel::destroyStrip(int Index) {
    Detached_.erase(Index);
    if (TrackController* strip = TC(Index)) {
        strip->hide();
        // Deletion waits for the event loop, so a strip can be destroyed while one of its own
        // signals is still being handled.
        strip->deleteLater();
    }
    // The QPointer would stay set until the deferred deletion happens, so the slot is emptied by
    // hand. If strip 3 goes and 2 is already a hole, both slots are dropped and the highest index
    // is 1 again.
    if (Index > 0 && Index < int(TC_.size())) TC_[size_t(Index)] = nullptr;
    // The array ends at its highest strip in existence.
    while (TC_.size() > 1 && TC_.back().isNull()) TC_.pop_back();
}

bool LayerPanel::isLayer(int16_t Index) const { return TrackNumFromIndex(Index) > 0; }

void LayerPanel::ConfirmNewTrack() {
    const int upper = TCUpperBound();
    TrackController* last = TC(upper);
    // Adds a strip in two cases: the last one has an instrument, or only the template is in use.
    // While an unloaded strip is last, calling this again adds nothing.
    if ((upper > 0 && last && last->Loaded()) || (TCCount() == 1 && TrackControls_.empty())) AddLayerStrip(false);
}

void LayerPanel::RemoveAllLayers(bool AddNewStrip) {
    // The host hears of it while the strips and their layers still exist.
    host_.LayersForgotten();
    try {
        for (int16_t index : TrackControls_) destroyStrip(index);
        // Loops over a copy, because destroyStrip erases from Detached_ and would invalidate the
        // iterator.
        for (int index : std::set<int>(Detached_)) destroyStrip(index);
        // The empty strip is in neither list. With the others gone it holds the highest slot, and
        // destroying it lets the array shrink to the template.
        if (TCUpperBound() > 0) destroyStrip(TCUpperBound());
        TrackControls_.clear();
        endSolos();
        // A new or opened rhythm starts without the first-note hint.
        addInfo_->hide();
        if (AddNewStrip) ConfirmNewTrack();
        LayoutLayerStrips();
    } catch (const std::exception&) {
    }
}

// ---- Queries --------------------------------------------------------------------------------

int16_t LayerPanel::SelectedTrackIndex() const {
    for (int16_t index : TrackControls_) {
        TrackController* strip = TC(index);
        if (strip && strip->Selected()) return index;
    }
    return -1;
}

int16_t LayerPanel::TrackNumFromIndex(int16_t Index) const {
    // With TrackControls_ holding 1, 4, 2, index 4 is layer 2 and index 3 gives 0.
    const auto at = std::find(TrackControls_.begin(), TrackControls_.end(), Index);
    return at == TrackControls_.end() ? 0 : int16_t(at - TrackControls_.begin() + 1);
}

int16_t LayerPanel::OnlyUnMutedLayer() {
    int count = 0;
    int16_t last = 0;
    for (int16_t index : TrackControls_) {
        TrackController* strip = TC(index);
        if (strip && !strip->Muted()) {
            ++count;
            last = index;
        }
    }
    // This side effect is the reason DetachLayer and ReattachLayer call the method and ignore its
    // result.
    setRandomNoteEnabled(count > 0);
    return count == 1 ? last : 0;
}

void LayerPanel::SelectFirstNonMutedLayer() {
    // Off first, and on again only when an unmuted layer turns up. When all are muted the button
    // stays off and the selection is left as it is.
    setRandomNoteEnabled(false);
    for (int16_t index : TrackControls_) {
        TrackController* strip = TC(index);
        if (!strip || strip->Muted()) continue;
        if (!strip->Selected()) strip->setSelected(true);
        setRandomNoteEnabled(true);
        return;
    }
}

void LayerPanel::setRandomNoteEnabled(bool enabled) {
    if (controls_.cmdAddRandomNote) controls_.cmdAddRandomNote->setEnabled(enabled);
}

// ---- Scrolling --------------------------------------------------------------------------------

void LayerPanel::scrTracks_Change() {
    QWidget* bed = controls_.picTrackBed;
    // The scroll bar counts strips. With the top at 720 twips, value 2 puts the bed at 720 - 750 =
    // -30 twips.
    bed->move(bed->x(), px(bedTopAtZeroTw_ - double(kStripHeight) * controls_.scrTracks->value()));
}

// ---- Hint panels ------------------------------------------------------------------------------

QWidget* LayerPanel::picNewLayerInfo() const { return newLayerInfo_; }
QWidget* LayerPanel::picAddInfo() const { return addInfo_; }
QLabel* LayerPanel::imgLayerPointer() const { return newLayerInfo_->pointerImage(); }
QLabel* LayerPanel::imgAddInfo() const { return addInfo_->pointerImage(); }

// ---- Layers that leave and come back (undo and redo) --------------------------------------

int LayerPanel::DetachLayer(int layer) {
    if (layer < 1 || layer > LayerCount()) return -1;
    const int16_t index = TrackControls_[size_t(layer - 1)];
    TrackController* strip = TC(index);
    if (!strip) return -1;
    // Told first, while the layer is still in the list and its flags are unchanged.
    host_.LayerForgotten(strip->Track());
    // A layer leaving leaves the others' solo as it was; the last soloed layer leaving ends
    // it, and the others' boxes go back to the mutes the user set.
    if (Solo_.Forget(index)) {
        // Worked out before End(), since soloBoxes() depends on the solo that End() finishes.
        const LayerSolo::Mutes users = soloBoxes();
        Solo_.End();
        setBoxes(users);
    }
    strip->setSoloed(false);
    strip->Track().setIsAdded(false);
    if (strip->Selected()) strip->setSelected(false);
    strip->hide();
    // The two lists change together. A strip in neither would be taken by LayoutLayerStrips for an
    // empty strip and shown again.
    Detached_.insert(index);
    std::erase(TrackControls_, index);
    if (TrackControls_.empty()) addInfo_->hide();
    LayoutLayerStrips();
    // The selection is settled before ResetLoopDisplay, which outlines the selected layer's cells.
    if (SelectedTrackIndex() < 0) SelectFirstNonMutedLayer();
    OnlyUnMutedLayer();
    ResetLoopDisplay();
    // The control index serves as the handle for ReattachLayer and DestroyDetached. It stays valid
    // because the strip is only hidden and keeps its slot.
    return index;
}

int LayerPanel::ReattachLayer(int handle, int layer) {
    TrackController* strip = TC(handle);
    if (!strip || !isDetached(handle)) return 0;
    Detached_.erase(handle);
    // Limits the place to the list as it is now. With three layers, layer 2 goes to place 1 and
    // layer 9 to place 3, the end, so the number returned can differ from the one asked for.
    const size_t place = size_t(std::clamp(layer - 1, 0, LayerCount()));
    TrackControls_.insert(TrackControls_.begin() + std::ptrdiff_t(place), int16_t(handle));
    // DetachLayer cleared this flag; a layer that comes back muted must stay not added.
    strip->Track().setIsAdded(!strip->Muted());
    LayoutLayerStrips();
    if (SelectedTrackIndex() < 0) SelectFirstNonMutedLayer();
    OnlyUnMutedLayer();
    ResetLoopDisplay();
    return TrackNumFromIndex(int16_t(handle));
}

void LayerPanel::DestroyDetached(int handle) {
    // A handle whose strip has been reattached is ignored, so dropping an old undo step cannot
    // destroy a layer in use.
    if (isDetached(handle)) destroyStrip(handle);
}

std::vector<bool> LayerPanel::mutes() {
    std::vector<bool> muted;
    for (int16_t index : TrackControls_) muted.push_back(TC(index) && TC(index)->Muted());
    return muted;
}

void LayerPanel::recordMutes(const QString& text, const std::vector<bool>& before, const LayerSolo& soloBefore) {
    std::vector<bool> after = mutes();
    // The solo is compared as well as the boxes: soloing the only layer that is heard can leave
    // every box as it was, yet it must be undoable. When neither differs, no step is recorded. The
    // caller has to take both "before" values ahead of its change.
    if (after != before || !(Solo_ == soloBefore))
        host_.RecordChange(new LayerMutes(host_, text, {before, soloBefore}, {std::move(after), Solo_}));
}

}  // namespace tabulon
