// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One layer as a strip of the layer panel: its number, an add-note button, a listen
// button, the instrument's name with a button to choose another, an edit-notes button,
// volume and balance sliders, a mute box and a solo button. The strip owns its layer, shows one of four
// looks (empty, selected, muted, normal), turns clicks into events for its owner and runs
// the instrument choice itself, including the import of a sound file.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "DocumentContent.h"
#include "DrumKits.h"
#include "TrimmedImport.h"
#include "ElidedLabel.h"

class QFrame;
class QLabel;
class QToolButton;

namespace tabulon {

class FileDialogPrompt;
class MessagePrompt;
class NewCheckBox;
class Slider;
class clsTrack;

class TrackController : public QWidget {
    Q_OBJECT
public:
    // The looks of SetTrackState.
    enum TrackState : int16_t { StateEmpty = 0, StateSelected = 1, StateMuted = 3, StateNormal = 4 };

    explicit TrackController(QWidget* parent = nullptr);
    ~TrackController() override;

    // The layer; created on first use. setTrack replaces it (a layer read from a document).
    clsTrack& Track();
    void setTrack(std::unique_ptr<clsTrack> track);

    // The window's file dialog for imports and its message box for refusals.
    void setCD1(FileDialogPrompt* dialogs) { CD1_ = dialogs; }
    void setMessagePrompt(MessagePrompt* messages) { Messages_ = messages; }

    // Writing True applies the selected look, raises MadeSelected and only then stores the
    // flag; False applies the muted or normal look. Nothing happens without an instrument.
    bool Selected() const { return Selected_; }
    void setSelected(bool value);

    // The mute box. Writing a new value raises MutedChange first and then sets the box.
    bool Muted() const;
    void setMuted(bool value);

    // The solo button: a click raises SoloChange; its owner decides and shows the state.
    bool Soloed() const;
    void setSoloed(bool value);

    // The strip carries an instrument. False shows the empty look.
    bool Loaded() const { return Loaded_; }
    void setLoaded(bool value);

    // The number label ("1.", "2.", ...); writing it also shows TrackName again.
    QString Caption() const;
    void setCaption(const QString& text);

    QString TrackName() const { return TrackName_; }
    // A name the user gave the layer; the strip shows it.
    void setTrackName(const QString& name);
    // The name the strip shows: a built-in instrument's caption (also where a document
    // names it by its key), else TrackName without the blanks after it.
    QString ShownName() const;
    QString NameToolTip() const;
    int16_t NoteCount();
    int16_t State() const { return State_; }

    // Enables the edit-notes button exactly when the layer has notes.
    void EnabledEdit();
    // Raises PlayClick(false).
    void Play();
    void SetTrackState(int16_t state);
    // The instrument chosen in the instrument chooser: a built-in key and caption, or
    // iBuiltIn false to import a sound file through the file dialog.
    void ClickSelect(const QString& strSoundSelect, const QString& strCaption, bool iBuiltIn);
    // A kit's instrument chosen in the chooser: its sample is imported as a file import
    // does (a SoundFont's key rendered first), the layer named caption, the kit's licence in
    // its tooltip.
    void ClickKitSelect(const KitInstrument& instrument, const QString& caption, const QString& license);
    // The same with the sound imported already (a whole kit loaded at once): nothing is
    // shown to the user, who hears of refusals and cuts once for the kit. False when the
    // engine refuses the sound.
    bool TakeKitSound(TrimmedImport sound, const KitInstrument& instrument, const QString& caption,
                      const QString& license);
    // A kit instrument's tooltip: where its sound came from and the kit's licence.
    static QString KitToolTip(const KitInstrument& instrument, const QString& license);
    void Refresh() { update(); }
    // Puts back the instrument shown before the last accepted choice (name, tooltip, loaded
    // flag, imported image): the owner could not load the new sound after all.
    void UndoInstrumentChoice();

    // The instrument as the strip shows it: loaded flag, name, tooltip, imported image.
    struct ShownChoice {
        bool loaded = false;
        QString name;
        QString toolTip;
        std::shared_ptr<const std::vector<uint8_t>> image;
    };
    ShownChoice ShownInstrument() const;
    // What the strip showed before the last accepted choice.
    const ShownChoice& PreviousInstrument() const { return PreviousChoice_; }
    // Shows an instrument taken earlier (an undone or redone instrument change).
    void ShowInstrument(const ShownChoice& shown);
    // Shows or hides the small mark beside the name that tells the layer's sound is shaped,
    // with the values in its tooltip; called whenever the layer's shape may have changed.
    void ShowShape();
    QLabel* lblShaped() const { return lblShaped_; }

    // The canonical WAV image of the last accepted import (what the layer loads and a
    // document stores); null before any import.
    std::shared_ptr<const std::vector<uint8_t>> ImportedImage() const { return ImportedImage_; }

    // The strip's width in twips.
    float Width() const { return Width_; }
    void setWidth(float twipsWide);

    // Centres of the columns, in twips, for the panel's column captions.
    float CTRInstrument() const;
    float CTRVolume() const;
    float CTRPan() const;
    float CTRMute() const;
    float CTRSolo() const;

    // The strip's part of a rhythm document.
    StripSettings SaveObject() const;
    // Takes the layer read from a document and applies its strip settings; always false.
    bool OpenObject_ret_AudioIncluded(OpenedLayer layer);

    // The child controls, for the window's layout and for tests.
    QLabel* lblNumber() const { return lblNumber_; }
    QToolButton* cmdAddNote() const { return cmdAddNote_; }
    QFrame* picName() const { return picName_; }
    QToolButton* cmdPlay() const { return cmdPlay_; }
    QLabel* lblName() const { return lblName_; }
    QToolButton* cmdSelect() const { return cmdSelect_; }
    QToolButton* cmdEditNotes() const { return cmdEditNotes_; }
    Slider* sldVolume() const { return sldVolume_; }
    Slider* sldPan() const { return sldPan_; }
    NewCheckBox* ncbMuted() const { return ncbMuted_; }
    QToolButton* cmdSolo() const { return cmdSolo_; }

signals:
    void PlayClick(bool IsFromSelect);
    void SelectClick(float Left, float Top, float Height, float Width);
    void PatchChange(const QString& source, const QString& caption, bool builtIn);
    void MadeSelected();
    void VolumeChange(float sNewVolume);
    void PanChange(float sNewPan);
    void TrackChange();
    void MutedChange(bool bMuted);
    void NoteChange();
    void RightClick();
    void AddNoteClick();
    void EditClick(float Left, float Top, float Height, float Width);
    // Declared for the strip's owner; never raised.
    void FXClick();
    // The solo button was clicked.
    void SoloChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rememberChoice();
    void onSelectButton();
    void onMouseUp(Qt::MouseButton button);
    void applyMuteLook(bool muted);
    void importWaveFile();
    // Imports the file at path (native separators), cutting a sound too long to import and
    // telling the user so; shows it as name with toolTip. False, after telling the user
    // why, when it cannot be imported.
    bool acceptImport(const QString& path, const QString& name, const QString& toolTip);
    // The layer takes an imported sound (path: where it came from); tell: refusals and a cut
    // are shown to the user.
    bool acceptSound(TrimmedImport imported, const QString& fileName, const QString& path, const QString& name,
                     const QString& toolTip, bool tell);
    static QString kitFileName(const KitInstrument& instrument, const QString& caption);
    void setNameToolTip(const QString& text);
    void showMessage(const QString& text);
    void showWarning(const QString& text);
    void focusName();
    void showName();

    std::unique_ptr<clsTrack> Track_;
    FileDialogPrompt* CD1_ = nullptr;
    MessagePrompt* Messages_ = nullptr;
    bool Selected_ = false;
    bool Loaded_ = false;
    bool MutedLook_ = false;
    int16_t State_ = StateEmpty;
    QString TrackName_ = "       {new layer}";
    float Width_ = 6735;
    float Spacer_ = 60;
    std::shared_ptr<const std::vector<uint8_t>> ImportedImage_;
    ShownChoice PreviousChoice_;

    QLabel* lblNumber_;
    QToolButton* cmdAddNote_;
    QFrame* picName_;
    QToolButton* cmdPlay_;
    ElidedLabel* lblName_;
    QToolButton* cmdSelect_;
    QLabel* lblShaped_;
    QToolButton* cmdEditNotes_;
    Slider* sldVolume_;
    Slider* sldPan_;
    NewCheckBox* ncbMuted_;
    QToolButton* cmdSolo_;
};

}  // namespace tabulon
