// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrackController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>

#include "ElidedLabel.h"
#include "FileDialogPrompt.h"
#include "IconNames.h"
#include "ImportRefusal.h"
#include "KitImport.h"
#include "TrimmedImport.h"
#include "MessagePrompt.h"
#include "NewCheckBox.h"
#include "SinglePrecision.h"
#include "Slider.h"
#include "Twips.h"
#include "WaveImport.h"
#include "WaveResources.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// Runs the strip of one layer: it lays out the controls, turns clicks on them into the strip's own
// signals, and takes in the instrument that is chosen. A built-in choice is applied directly,
// while files and kit sounds meet in acceptSound, which checks the sound before anything on the
// strip changes. An accepted choice first saves the old one for UndoInstrumentChoice, then updates
// name and look, and then emits TrackChange followed by PatchChange. SetTrackState draws the look,
// picked from the loaded, selected and muted flags.
constexpr const char* kBuiltInSuffix = " [built-in Tabulon sound]";
constexpr const char* kImportedSuffix = " [imported WAV file]";
constexpr const char* kSavedSuffix = " [saved as part of Tabulon file]";

// A flat button showing its picture; the glyph stays its text for screen readers.
QToolButton* pictureButton(QWidget* parent, const QString& glyph, const QString& tip, QRect place,
                           const char* picture = nullptr) {
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    if (picture) {
        button->setIcon(QIcon(QString::fromLatin1(picture)));
        button->setIconSize(place.size() * 4 / 5);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // Clicks leave the keyboard focus alone; handlers that want it on the strip call focusName
    // themselves.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(place);
    return button;
}

void setPanelColours(QWidget* widget, QPalette::ColorRole background, QPalette::ColorRole text) {
    QPalette palette = widget->palette();
    // The colours come from the application's palette and not from the widget's own, which an
    // earlier call has already changed. They are written to Window and WindowText because those
    // are the roles the background fill and the label text use.
    const QPalette system = QPalette();
    palette.setColor(QPalette::Window, system.color(background));
    palette.setColor(QPalette::WindowText, system.color(text));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The folder part of a path: up to and including its last separator; empty without one.
QString folderOf(const QString& nativePath) {
    const qsizetype at = nativePath.lastIndexOf(QDir::separator());
    return at < 0 ? QString() : nativePath.left(at + 1);
}

}  // namespace

// Only the name panel, its label and the instrument button start out visible, since an unloaded
// strip offers nothing but the choice of an instrument. SetTrackState brings out the other
// controls once the strip is loaded, and ShowShape the shape mark.
TrackController::TrackController(QWidget* parent) : QWidget(parent) {
    resize(sizeTw(Width_, 375));

    lblNumber_ = new QLabel(this);
    lblNumber_->setGeometry(rectTw(-60, 75, 315, 195));
    lblNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = lblNumber_->font();
    small.setPointSizeF(6.75);
    lblNumber_->setFont(small);
    lblNumber_->hide();

    cmdAddNote_ = pictureButton(this, "+", "Add NEW note", rectTw(420, 0, 300, 300), icons::AddNote);
    cmdAddNote_->hide();

    picName_ = new QFrame(this);
    picName_->setGeometry(rectTw(840, 0, 2235, 315));
    picName_->setFocusPolicy(Qt::ClickFocus);
    cmdPlay_ = pictureButton(picName_, QString::fromUtf8("\u25B6"), "Listen to instrument", rectTw(0, 0, 255, 255));
    cmdPlay_->hide();
    lblName_ = new ElidedLabel(picName_);
    lblName_->setGeometry(rectTw(300, 30, 10005, 195));
    lblName_->setAttribute(Qt::WA_TranslucentBackground);
    lblName_->setCursor(Qt::PointingHandCursor);
    showName();
    cmdSelect_ = pictureButton(picName_, QString::fromUtf8("\u25BE"), "Choose instrument", rectTw(1920, 0, 255, 255));
    // The label is laid out from 300 twips with a width of 10005 and so reaches under this button
    // at 1920; the button has to lie on top to be seen and clicked.
    cmdSelect_->raise();
    // A long name ends in an ellipsis before the instrument button.
    lblName_->setRoom(cmdSelect_->x() - lblName_->x() - 2);
    lblShaped_ = new QLabel(QString::fromUtf8("\u2248"), picName_);
    lblShaped_->setObjectName("lblShaped");
    lblShaped_->setGeometry(rectTw(1680, 15, 240, 225));
    lblShaped_->setAlignment(Qt::AlignCenter);
    lblShaped_->hide();

    cmdEditNotes_ = pictureButton(this, QString::fromUtf8("\u270E"), "Edit OLD notes", rectTw(3180, 0, 300, 300),
                                  icons::EditNotes);
    cmdEditNotes_->hide();
    cmdEditNotes_->setEnabled(false);

    sldVolume_ = new Slider(this);
    sldVolume_->setGeometry(rectTw(3600, 0, 1125, 300));
    sldVolume_->setMin(0);
    sldVolume_->setMax(100);
    sldVolume_->setVal(50);
    sldVolume_->setThumbWidth(150);
    sldVolume_->setBorderStyle(0);
    sldVolume_->setAccessibleName(QStringLiteral("Layer volume"));
    sldVolume_->setToolTip(QStringLiteral("Volume of this layer"));
    sldVolume_->hide();

    sldPan_ = new Slider(this);
    sldPan_->setGeometry(rectTw(4830, 0, 1125, 300));
    sldPan_->setMin(-100);
    sldPan_->setMax(100);
    sldPan_->setVal(0);
    sldPan_->setThumbWidth(150);
    sldPan_->setBorderStyle(0);
    sldPan_->setAccessibleName(QStringLiteral("Layer balance"));
    sldPan_->setToolTip(QStringLiteral("Balance of this layer, left or right"));
    sldPan_->hide();

    ncbMuted_ = new NewCheckBox(this);
    ncbMuted_->setGeometry(rectTw(6060, 0, 300, 300));
    ncbMuted_->setAccessibleName(QStringLiteral("Mute this layer"));
    ncbMuted_->setToolTip(QStringLiteral("Mute: this layer is not heard"));
    ncbMuted_->hide();

    cmdSolo_ = pictureButton(this, QStringLiteral("S"), QStringLiteral("Solo: hear this layer alone, with any other "
                                                                      "soloed layer; click again to hear the others"),
                             rectTw(6510, 0, 300, 300));
    // Framed, so that it reads as a button beside the mute box and shows when it is held in.
    cmdSolo_->setAutoRaise(false);
    cmdSolo_->setCheckable(true);
    cmdSolo_->setAccessibleName(QStringLiteral("Solo this layer"));
    cmdSolo_->hide();
    // The owner sets the button's state; a click only asks.
    connect(cmdSolo_, &QToolButton::clicked, this, [this](bool) {
        // Qt has already flipped the checkable button when clicked arrives, so this flips it back.
        // During SoloChange, Soloed() thus still gives the old state, and the new one comes
        // through setSoloed. setChecked does not emit clicked, so the handler does not call
        // itself.
        cmdSolo_->setChecked(!cmdSolo_->isChecked());
        emit SoloChange();
    });

    connect(cmdAddNote_, &QToolButton::clicked, this, [this] {
        // The strip is selected before the note is asked for, so a listener to AddNoteClick finds
        // this layer already selected.
        if (!Selected_) {
            setSelected(true);
            emit MadeSelected();
        }
        emit AddNoteClick();
        focusName();
    });
    connect(cmdEditNotes_, &QToolButton::clicked, this, [this] {
        focusName();
        const QRect r = cmdEditNotes_->geometry();
        emit EditClick(float(twips(r.left())), float(twips(r.top())), float(twips(r.height())), float(twips(r.width())));
    });
    connect(cmdPlay_, &QToolButton::clicked, this, [this] {
        focusName();
        emit PlayClick(false);
    });
    connect(cmdSelect_, &QToolButton::clicked, this, &TrackController::onSelectButton);

    // A click writes the box (externalChanged, the look follows) and then reports itself.
    connect(ncbMuted_, &NewCheckBox::externalChanged, this, &TrackController::applyMuteLook);
    connect(ncbMuted_, &NewCheckBox::stateChanged, this, [this](bool value) {
        emit TrackChange();
        emit MutedChange(value);
        emit NoteChange();
    });
    connect(sldVolume_, &Slider::changed, this, [this](int32_t) {
        // TrackChange is kept for a track that has been added, whereas the volume itself is
        // reported in either case.
        if (Track().IsAdded()) emit TrackChange();
        // The position is sent as a fraction of the maximum: 50 of 100 becomes 0.5.
        emit VolumeChange(mixcore::to_single(double(sldVolume_->Val()) / double(sldVolume_->Max())));
    });
    connect(sldPan_, &Slider::changed, this, [this](int32_t) {
        if (Track().IsAdded()) emit TrackChange();
        // With a range of -100 to 100 the result runs from -1 to 1; a slider at -50 sends -0.5.
        emit PanChange(mixcore::to_single(double(sldPan_->Val()) / double(sldPan_->Max())));
    });
}

TrackController::~TrackController() = default;

// Creates the track on first use, so callers always get a valid reference, even after setTrack was
// given null. The reference lasts only until setTrack or OpenObject_ret_AudioIncluded replaces the
// track.
clsTrack& TrackController::Track() {
    if (!Track_) Track_ = std::make_unique<clsTrack>();
    return *Track_;
}

// The strip takes ownership and the track held before is destroyed. Name, sliders and look are not
// touched.
void TrackController::setTrack(std::unique_ptr<clsTrack> track) { Track_ = std::move(track); }

void TrackController::setSelected(bool value) {
    // An unloaded strip cannot be selected, which is why the methods that take in an instrument
    // call setLoaded(true) before they select.
    if (!Loaded_) return;
    if (value) {
        SetTrackState(StateSelected);
        // This goes out while Selected_ is still false. The callers in this file emit MadeSelected
        // again once the flag is set, so a listener must cope with hearing it twice for one
        // selection.
        emit MadeSelected();
        Selected_ = true;
    } else {
        // A deselected layer goes back to the muted look if its mute box is on, not to the normal
        // one.
        SetTrackState(MutedLook_ ? StateMuted : StateNormal);
        Selected_ = false;
    }
}

bool TrackController::Muted() const { return ncbMuted_->Value(); }

bool TrackController::Soloed() const { return cmdSolo_->isChecked(); }

void TrackController::setSoloed(bool value) { cmdSolo_->setChecked(value); }

void TrackController::setMuted(bool value) {
    // The signal precedes the change, so during MutedChange Muted() still gives the old value;
    // listeners should use the argument. After a click on the box the order is the other way
    // round.
    if (value != ncbMuted_->Value()) emit MutedChange(value);
    ncbMuted_->setValue(value);
}

// The look set here is never the selected one, and Selected_ itself is left as it is. The methods
// that take in a new instrument therefore clear Selected_ beforehand and call setSelected(true)
// afterwards.
void TrackController::setLoaded(bool value) {
    Loaded_ = value;
    SetTrackState(!value ? StateEmpty : MutedLook_ ? StateMuted : StateNormal);
}

QString TrackController::Caption() const { return lblNumber_->text(); }

void TrackController::setCaption(const QString& text) {
    lblNumber_->setText(text);
    showName();
}

QString TrackController::NameToolTip() const { return lblName_->toolTip(); }

int16_t TrackController::NoteCount() { return Track().NoteCount(); }

void TrackController::EnabledEdit() { cmdEditNotes_->setEnabled(NoteCount() > 0); }

void TrackController::Play() { emit PlayClick(false); }

void TrackController::SetTrackState(int16_t state) {
    State_ = state;
    // The three looks of a loaded strip share this code, so each one sets every property and
    // nothing is left over from the look before. Only the empty look is handled apart, by hiding
    // the controls.
    const auto look = [this](bool number, bool addEdit, QPalette::ColorRole back, QPalette::ColorRole text,
                             bool bold, bool slidersOn, bool selectOn) {
        lblNumber_->setVisible(number);
        cmdAddNote_->setVisible(addEdit);
        cmdEditNotes_->setVisible(addEdit);
        // Edit is usable only while the layer has notes; EnabledEdit applies the same test when
        // the count changes between looks.
        if (addEdit) cmdEditNotes_->setEnabled(NoteCount() > 0);
        cmdPlay_->setVisible(true);
        setPanelColours(picName_, back, text);
        QFont font = lblName_->font();
        font.setBold(bold);
        lblName_->setFont(font);
        for (Slider* slider : {sldVolume_, sldPan_}) {
            slider->setBackColor(QPalette().color(back));
            slider->setEnabled(slidersOn);
            slider->setVisible(true);
        }
        cmdSelect_->setEnabled(selectOn);
        ncbMuted_->setVisible(true);
        // The mute box stays usable in the muted look as well, where the sliders and the
        // instrument button are off; otherwise the layer could not be unmuted by hand.
        ncbMuted_->setEnabled(true);
        cmdSolo_->setVisible(true);
    };
    switch (state) {
    case StateEmpty:
        for (QWidget* w : std::initializer_list<QWidget*>{lblNumber_, cmdAddNote_, cmdEditNotes_, cmdPlay_, sldVolume_,
                                                          sldPan_, ncbMuted_, cmdSolo_})
            w->hide();
        break;
    case StateSelected: look(true, true, QPalette::Highlight, QPalette::HighlightedText, true, true, true); break;
    case StateMuted: look(true, false, QPalette::Button, QPalette::PlaceholderText, false, false, false); break;
    case StateNormal: look(true, false, QPalette::Base, QPalette::Text, false, true, true); break;
    default: break;
    }
}

// For a built-in instrument the two texts give key and caption and the choice cannot be refused.
// Otherwise the texts are ignored and a file is asked for. Selected_ is off while the change is
// reported, and gets its old value back if the dialog is cancelled or the file refused.
void TrackController::ClickSelect(const QString& strSoundSelect, const QString& strCaption, bool iBuiltIn) {
    const bool wasSelected = Selected_;
    Selected_ = false;
    if (iBuiltIn) {
        // This has to come before the strip changes, because it copies the current name, tool tip
        // and loaded flag; later it would save the new choice as the old one.
        rememberChoice();
        setLoaded(true);
        TrackName_ = strCaption;
        showName();
        setNameToolTip(strCaption + kBuiltInSuffix);
        emit TrackChange();
        emit PatchChange(strSoundSelect, strCaption, true);
    } else {
        bool accepted = false;
        try {
            accepted = [&] {
                // Without a dialog object the import ends as if the user had cancelled.
                if (!CD1_) return false;
                FileDialogRequest request;
                request.title = "Import WAV File";
                // Every sound file the import reads is offered at first; the plain WAV files
                // the program always read and all files are there to choose.
                request.filter = QString("Sound Files (%1);;Standard (PCM) WAV Files (*.wav);;All Files (*)")
                                     .arg(QString::fromLatin1(kImportFilePatterns));
                request.filterIndex = 1;
                QSettings settings("Tabulonia", "Tabulonia");
                request.folder = settings.value("RecentPaths/LastImported").toString();
                const FileDialogAnswer answer = CD1_->GetOpenFile(request);
                if (!answer.accepted || answer.path.isEmpty()) return false;
                const QString path = QDir::toNativeSeparators(answer.path);
                // The folder is stored as soon as a file is picked, so the next dialog starts
                // there even if this file is then refused.
                settings.setValue("RecentPaths/LastImported", folderOf(path));
                const QString name = QFileInfo(answer.path).fileName();
                return acceptImport(path, name, path + kImportedSuffix);
            }();
        } catch (const std::exception&) {
            // An exception is treated like a cancelled dialog: no message is shown and the
            // selection flag is restored below.
            accepted = false;
        }
        if (!accepted) {
            Selected_ = wasSelected;
            return;
        }
    }
    setSelected(true);
    emit MadeSelected();
}

QString TrackController::KitToolTip(const KitInstrument& instrument, const QString& license) {
    QString tip = QDir::toNativeSeparators(QString::fromStdString(KitInstrumentSource(instrument))) + kImportedSuffix;
    // A licence that is empty or only blanks adds no line to the tool tip.
    if (!license.trimmed().isEmpty()) tip += "\nLicence: " + license.trimmed();
    return tip;
}

// Imports the kit's sound itself and then follows the same path as a file. Reasons particular to
// kits are tested first through KitRefusalText, with their own warning; a sound that passes goes
// to acceptSound, which may still refuse it and say so.
void TrackController::ClickKitSelect(const KitInstrument& instrument, const QString& caption, const QString& license) {
    const bool wasSelected = Selected_;
    Selected_ = false;
    bool accepted = false;
    try {
        const QString source = QDir::toNativeSeparators(QString::fromStdString(KitInstrumentSource(instrument)));
        TrimmedImport sound = ImportKitInstrument(instrument);
        if (const std::string refusal = KitRefusalText(instrument, sound.result, caption.toStdString());
            !refusal.empty())
            showWarning(QString::fromStdString(refusal));
        else
            accepted = acceptSound(std::move(sound), kitFileName(instrument, caption), source, caption,
                                   KitToolTip(instrument, license), true);
    } catch (const std::exception&) {
        accepted = false;
    }
    if (!accepted) {
        Selected_ = wasSelected;
        return;
    }
    setSelected(true);
    emit MadeSelected();
}

// Takes a sound the caller has already imported. No message is shown for a refused or trimmed
// sound, so the return value is the only report, and unlike in ClickKitSelect an exception passes
// through to the caller.
bool TrackController::TakeKitSound(TrimmedImport sound, const KitInstrument& instrument, const QString& caption,
                                   const QString& license) {
    const bool wasSelected = Selected_;
    Selected_ = false;
    const QString source = QDir::toNativeSeparators(QString::fromStdString(KitInstrumentSource(instrument)));
    if (!acceptSound(std::move(sound), kitFileName(instrument, caption), source, caption, KitToolTip(instrument, license),
                     false)) {
        Selected_ = wasSelected;
        return false;
    }
    setSelected(true);
    emit MadeSelected();
    return true;
}

QString TrackController::kitFileName(const KitInstrument& instrument, const QString& caption) {
    // A negative soundFontKey means the instrument has a sample file of its own, whose name is
    // used in messages; for the others the caption stands in.
    return instrument.soundFontKey < 0 ? QFileInfo(QString::fromStdString(instrument.samplePath)).fileName() : caption;
}

bool TrackController::acceptImport(const QString& path, const QString& name, const QString& toolTip) {
    const QString fileName = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    // The file is read through the path with forward slashes, while the path with native
    // separators is handed on as the source reported in PatchChange.
    return acceptSound(ImportWaveFileTrimmed(QDir::fromNativeSeparators(path).toStdString()), fileName, path, name,
                       toolTip, true);
}

// The common gate for imported sounds. Up to the refusal nothing on the strip has changed, so
// returning false leaves the old instrument in place. With tell false neither the refusal nor the
// trimming is shown to the user.
bool TrackController::acceptSound(TrimmedImport imported, const QString& fileName, const QString& path,
                                  const QString& name, const QString& toolTip, bool tell) {
    WaveImportResult& result = imported.result;
    // The engine has the last word on the image, with the limit the window set.
    if (result.status == WaveImportStatus::Accepted && verify_wavefile(result.image.data()) != MIXCORE_WAV_OK)
        result = WaveImportResult{};
    if (result.status != WaveImportStatus::Accepted) {
        if (tell) showWarning(QString::fromStdString(ImportRefusalText(result, fileName.toStdString())));
        return false;
    }
    // Byte 22 of a standard WAV header is the low byte of the channel count, so a stereo image
    // passes 2 to the text. An image too short to have that byte counts as one channel.
    if (imported.trimmed && tell)
        showMessage(QString::fromStdString(
            TrimmedImportText(fileName.toStdString(), kImportMaxDataBytes, result.image.size() > 22 ? result.image[22] : 1)));
    rememberChoice();
    // The image is shared and constant, and a new import makes a new object. A saved choice
    // therefore keeps its own sound without copying the bytes.
    ImportedImage_ = std::make_shared<const std::vector<uint8_t>>(result.image);
    setLoaded(true);
    TrackName_ = name;
    showName();
    setNameToolTip(toolTip);
    // Both signals come last, so listeners already find the new name, image and loaded state on
    // the strip.
    emit TrackChange();
    emit PatchChange(path, name, false);
    return true;
}

// One step is kept, and each call overwrites the one before. It is called only once a choice is
// accepted, so a refused file does not disturb what can be undone.
void TrackController::rememberChoice() {
    PreviousChoice_ = {Loaded_, TrackName_, lblName_->toolTip(), ImportedImage_};
}

// Calling this twice shows the same choice again, since the saved one is not exchanged for the
// current one.
void TrackController::UndoInstrumentChoice() { ShowInstrument(PreviousChoice_); }

TrackController::ShownChoice TrackController::ShownInstrument() const {
    return {Loaded_, TrackName_, lblName_->toolTip(), ImportedImage_};
}

// Puts back the image, name, tool tip and loaded state without emitting any signal. The track, the
// sliders and the selection flag are not part of a saved choice and stay as they are.
void TrackController::ShowInstrument(const ShownChoice& shown) {
    ImportedImage_ = shown.image;
    TrackName_ = shown.name;
    showName();
    setNameToolTip(shown.toolTip);
    setLoaded(shown.loaded);
}

void TrackController::setWidth(float twipsWide) {
    // The width asked for is kept in twips, while the widget gets whole pixels.
    Width_ = twipsWide;
    resize(px(twipsWide), height());
}

// The centres are worked out from the placed controls, so they follow a change of layout in the
// constructor. The name panel, at 840 and 2235 wide, gives about 1957 twips.
float TrackController::CTRInstrument() const {
    return float(twips(picName_->x()) + twips(picName_->width()) / 2);
}
float TrackController::CTRVolume() const {
    return float(twips(sldVolume_->x()) + twips(sldVolume_->width()) / 2 - 30);
}
float TrackController::CTRPan() const { return float(twips(sldPan_->x()) + twips(sldPan_->width()) / 2 - 30); }
float TrackController::CTRMute() const { return float(twips(ncbMuted_->x()) + twips(ncbMuted_->width()) / 2); }
float TrackController::CTRSolo() const { return float(twips(cmdSolo_->x()) + twips(cmdSolo_->width()) / 2); }

// Collects what the controls show; the solo state is not among it. The name is saved as stored in
// TrackName_, not as ShownName turns it into a caption.
StripSettings TrackController::SaveObject() const {
    StripSettings strip;
    strip.VolumeSlider = sldVolume_->Val();
    strip.BalanceSlider = sldPan_->Val();
    strip.Muted = ncbMuted_->Value();
    strip.TrackName = TrackName_.toStdString();
    return strip;
}

// The order matters. The track must be in place before showName, which asks for its source type,
// and the mute box must be set before setLoaded, which picks the muted or normal look from it.
// ShowShape comes last because it needs the loaded flag. The box is written directly, so the strip
// emits no MutedChange. The result is false in every case.
bool TrackController::OpenObject_ret_AudioIncluded(OpenedLayer layer) {
    Track_ = std::move(layer.Track);
    sldVolume_->setVal(layer.Strip.VolumeSlider);
    sldPan_->setVal(layer.Strip.BalanceSlider);
    ncbMuted_->setValue(layer.Strip.Muted);
    TrackName_ = QString::fromStdString(layer.Strip.TrackName);
    showName();
    setNameToolTip(ShownName().trimmed() + (Track().SourceType() != 0 ? kBuiltInSuffix : kSavedSuffix));
    setLoaded(true);
    ShowShape();
    return false;
}

// The mark needs both a loaded strip and a shape that is not plain. setLoaded does not call this,
// so the mark follows a change of either only when this is run again.
void TrackController::ShowShape() {
    const SoundShape& shape = Track().Shape();
    const bool shaped = Loaded_ && !shape.IsPlain();
    lblShaped_->setVisible(shaped);
    // The name ends before the mark while it shows.
    lblName_->setRoom((shaped ? lblShaped_->x() : cmdSelect_->x()) - lblName_->x() - 2);
    lblShaped_->setToolTip(QString("Shaped: length %1 %, distortion %2, chorus %3, smoothing %4")
                               .arg(shape.Length)
                               .arg(shape.Distortion)
                               .arg(shape.Chorus)
                               .arg(shape.NoiseReduction));
}

// QWidget's own handler ignores a press, which passes it on to the parent; accepting it keeps the
// click with the strip.
void TrackController::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TrackController::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts on release and only inside the strip, so the user can still call it off by
    // dragging away.
    if (rect().contains(event->position().toPoint())) onMouseUp(event->button());
}

void TrackController::onMouseUp(Qt::MouseButton button) {
    // On an empty strip any mouse button asks for an instrument, as the instrument button does.
    if (!Loaded_) {
        onSelectButton();
        return;
    }
    if (button == Qt::LeftButton) {
        // A muted layer is not selected by a click, and one already selected is not reported
        // again.
        if (!Muted() && !Selected_) {
            setSelected(true);
            emit MadeSelected();
        }
    } else if (button == Qt::RightButton) {
        emit RightClick();
    }
}

void TrackController::onSelectButton() {
    const QRect r = picName_->geometry();
    // The panel's place goes out in twips in the order left, top, height, width; note that height
    // comes before width.
    emit SelectClick(float(twips(r.left())), float(twips(r.top())), float(twips(r.height())), float(twips(r.width())));
    focusName();
}

void TrackController::applyMuteLook(bool muted) {
    // The flag is stored even for an empty strip, so that setLoaded can choose the right look
    // later. Muting leaves Selected_ alone, and a selected layer gets its selected look back when
    // it is unmuted.
    MutedLook_ = muted;
    if (!Loaded_) return;  // an empty strip keeps its empty look
    SetTrackState(muted ? StateMuted : Selected_ ? StateSelected : StateNormal);
}

// Looks at Track_ directly, since Track() would create a track just to show a name. Without a
// track, or with a source type of 0, the stored name is used.
QString TrackController::ShownName() const {
    // Documents may name a built-in instrument by its key; the strip shows its caption.
    if (Track_ && Track_->SourceType() != 0) {
        const std::string_view caption = instrumentCaption(TrackName_.trimmed().toStdString());
        // A name that is not a known key has no caption and falls through to be shown as stored.
        if (!caption.empty()) return QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    }
    // A name read from a document is padded with blanks.
    qsizetype end = TrackName_.size();
    while (end > 0 && TrackName_.at(end - 1) == QLatin1Char(' ')) --end;
    // Only blanks at the end go: "Kick   " shows as "Kick", and a name of nothing but blanks comes
    // out empty.
    return TrackName_.left(end);
}

void TrackController::showName() { lblName_->setText(ShownName()); }

void TrackController::setTrackName(const QString& name) {
    TrackName_ = name;
    showName();
}

// The label covers much of the panel, so both need the text. The label's copy is also what
// rememberChoice and ShownInstrument read back.
void TrackController::setNameToolTip(const QString& text) {
    picName_->setToolTip(text);
    lblName_->setToolTip(text);
}

void TrackController::showMessage(const QString& text) {
    if (Messages_) Messages_->ShowMessage(text.toStdString(), MessageButtons::OKWarning, kMessageTitle);
}

void TrackController::showWarning(const QString& text) {
    // Without a message object nothing is shown, but the caller's refusal still takes effect.
    if (Messages_) Messages_->ShowMessage(text.toStdString(), MessageButtons::OKWarning, kMessageTitle);
}

void TrackController::focusName() { picName_->setFocus(); }

}  // namespace tabulon
