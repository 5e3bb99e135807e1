// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The note review window: one small tool window, owned by the main window and never modal,
// that shows the note under review (a new proposal or an existing note opened for editing)
// and lets the user keep, mute, delete, adjust, move or (for an existing note) cancel it.
//
// The note under review is the selected layer's mutant and sounds in the master loop.
// Every change is heard at once: the note leaves the loop, changes, goes back in, and the
// loop restarts from its start if it was playing (WindowHost::ChangeLoop). The working
// copy of the note and the mixing steps live in NoteReview; this window shows them and
// forwards the user's intent.
//
// The main window's side of the review (KeepNote, DestroyNote, NoteMuteClick and the loop
// display's cell click) is here too, reached through WindowHost.
#pragma once

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "NoteReview.h"
#include "ReviewPlacement.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tabulon {

class GroupCheck;
class NoteProposer;
class Slider;
class WindowHost;
class clsNoteInfo;
class clsTrack;

class frmMutant : public QWidget {
    Q_OBJECT
public:
    // Outer sizes of the window in twips, title bar and border included.
    static constexpr int kNewHeight = 2655;
    static constexpr int kOldHeight = 3135;
    static constexpr int kWideWidth = 3540;
    static constexpr int kNarrowWidth = 1785;

    frmMutant(WindowHost& host, QWidget* owner);
    ~frmMutant() override;

    // Who hears what the user did with a note (kept, deleted, moved); may be null.
    void setProposer(NoteProposer* proposer) { Proposer_ = proposer; }
    // Brings a discarded proposal back under review (an undone discard); may be unset.
    void setReviewAgain(std::function<void(int layer, const NoteValues&)> review) { ReviewAgain_ = std::move(review); }

    // ---- Filling the window ----------------------------------------------------------------
    // The rhythm's shape, the layer's number and whether the note is a proposal. Sets the
    // height and title, and the Bars box's availability.
    void SetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, int16_t Layer, bool IsNew);
    // The working copy and the controls take the note's values; nothing is re-mixed.
    void SetNote(const clsNoteInfo& Note1);
    // The values Cancel gives back.
    void SetOrigNote(const clsNoteInfo& Note1);
    // Wide with the hint panel, or narrow.
    void ShowTip(bool show);
    // Moves the window beside the main window (right, else left, else below; never over
    // the loop display or the selected strip), or, once the user has moved it, keeps the
    // user's place on the screen. The first time it starts from the position remembered
    // from the last run, or centred on the main window.
    void PlaceByMainWindow();
    // Places the window and shows it, with keep, delete and the mute toggle enabled.
    void ShowForReview();

    // ---- Resolving and ending a review ------------------------------------------------------
    // Before an operation that would disturb the review: a proposal is deleted, an existing
    // note goes back to its earlier values and is kept. Nothing before the first SetStructure.
    void DealWithMe();
    // The main window's KeepNote: the note becomes an ordinary note and the window hides.
    void KeepNote();
    // The main window's DestroyNote: the note leaves the loop and the layer.
    void DestroyNote();
    // The main window's NoteMuteClick: silences the note or lets it sound again, as the
    // toggle now says.
    void NoteMuteClick(bool value);
    // The loop display's cell click: the note moves there (not while muted).
    void NoteClick(int16_t Bar, int16_t Beat, int16_t Tick);
    // The toggle switched off by value, no event raised; the controls usable again.
    void UnmuteToggleQuietly();

    // ---- What the window holds -----------------------------------------------------------
    const NoteReview& Review() const { return Review_; }
    bool bLoading() const { return bLoading_; }
    bool bIsNew() const { return Review_.bIsNew(); }
    bool UserPlaced() const { return UserPlaced_; }
    // Outer size in twips as the window sets it.
    int32_t WidthTwips() const { return WidthTwips_; }
    int32_t HeightTwips() const { return HeightTwips_; }
    // Outer rectangle in twips, for placement.
    TwipsRect Bounds() const;

    // Blinking pointer of the hint panel, in step with the main window's timer: shown
    // exactly when the layer pointer is not (only while this window is visible).
    void BlinkPointer(bool layerPointerVisible);

    // ---- The controls --------------------------------------------------------------------
    QToolButton* cmdKeepNote() const { return cmdKeepNote_; }
    GroupCheck* ncbMutantOff() const { return ncbMutantOff_; }
    QToolButton* cmdDestroyNote() const { return cmdDestroyNote_; }
    QLabel* Label1(int index) const { return Label1_.at(size_t(index)); }
    Slider* sldVolume() const { return sldVolume_; }
    Slider* sldPan() const { return sldPan_; }
    // The note's feel: -50 (half a tick early) .. +50 (half a tick late), 0 on the grid.
    QLabel* lblFeel() const { return lblFeel_; }
    Slider* sldFeel() const { return sldFeel_; }
    QCheckBox* chkAllBars() const { return chkAllBars_; }
    QCheckBox* chkAllBeats() const { return chkAllBeats_; }
    QCheckBox* chkAllTicks() const { return chkAllTicks_; }
    QGroupBox* fraLayer() const { return fraLayer_; }
    QLabel* lblLayer() const { return lblLayer_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QWidget* picNewLayerInfo() const { return picNewLayerInfo_; }
    QLabel* imgMutantPointer() const { return imgMutantPointer_; }
    QLabel* imgNoteMuted() const { return imgNoteMuted_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    QWidget* buildHintPanel();
    // The selected layer and its layer number, or null when no layer is selected.
    clsTrack* selectedTrack() const;
    // The rhythm's swing as its notes show it (the note under review left out).
    int16_t rhythmSwing() const;
    // Sliders and check boxes from the working copy, raising no re-mix.
    void loadControls();
    // The working copy into the layer's mutant, out of the loop and back in.
    void RemixNote();
    void markMutant(const clsNoteInfo& note);
    // While muted only delete, the toggle and Cancel stay usable.
    void setReviewControlsEnabled(bool enabled);
    void setEndButtonsEnabled(bool enabled);
    void onKeepClicked();
    void onDestroyClicked();
    void onCancelClicked();
    void onMuteToggled(bool value);
    void onRepeatClicked();
    void loadPosition();
    void savePosition() const;
    void applySize();
    void moveByProgram(const QPoint& at);

    WindowHost& Host_;
    NoteProposer* Proposer_ = nullptr;
    std::function<void(int, const NoteValues&)> ReviewAgain_;
    NoteReview Review_;
    int16_t Layer_ = 0;
    bool bLoading_ = false;
    bool PositionLoaded_ = false;
    // The user moved the window: their place is kept (and remembered for the next run).
    bool UserPlaced_ = false;
    QPoint PlacedAt_;

    int32_t WidthTwips_ = kNarrowWidth;
    int32_t HeightTwips_ = kNewHeight;

    QToolButton* cmdKeepNote_;
    GroupCheck* ncbMutantOff_;
    QToolButton* cmdDestroyNote_;
    std::array<QLabel*, 3> Label1_;
    Slider* sldVolume_;
    Slider* sldPan_;
    QLabel* lblFeel_;
    Slider* sldFeel_;
    QCheckBox* chkAllBars_;
    QCheckBox* chkAllBeats_;
    QCheckBox* chkAllTicks_;
    QGroupBox* fraLayer_;
    QLabel* lblLayer_;
    QPushButton* cmdCancel_;
    QWidget* picNewLayerInfo_;
    QLabel* imgMutantPointer_;
    QLabel* imgNoteMuted_;
};

}  // namespace tabulon
