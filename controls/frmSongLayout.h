// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rhythm properties dialog: tempo, layout (bars, beats per bar, ticks per beat) and the
// rhythm's texts. It serves two modes: a new rhythm (OK creates it through NewFile) and a
// change of the current rhythm (Apply and OK rebuild it through ResetStructure). The dialog
// keeps no rhythm of its own: its target is the main window. Every opening uses a fresh
// dialog, so it starts from its designed values.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace tabulon {

class RhythmPropertiesTarget;

class frmSongLayout : public QDialog {
    Q_OBJECT
public:
    // The help topic of this dialog.
    static constexpr int kHelpContext = 30;
    static constexpr int kTextLimit = 100;         // title, composer, copyright
    static constexpr int kDescriptionLimit = 200;
    // The title, composer and copyright fields show at least this many average characters.
    static constexpr int kFieldCharacters = 16;

    explicit frmSongLayout(RhythmPropertiesTarget& target, QWidget* parent = nullptr);

    // Change mode: the texts of the target's LoopInfo1 with blanks removed at both ends, the
    // caption " Change Rhythm Properties", Apply shown, the structure given, the target's
    // swing; OK and Apply start disabled.
    void PrepareForChange(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo);
    // New-rhythm mode: caption " Set Properties for New Rhythm", 1 bar, 4 beats, 4 ticks,
    // tempo 120, the designed texts, Apply hidden and OK enabled.
    void PrepareForNewRhythm();

    bool ForNewFile() const { return ForNewFile_; }
    // Shows Apply only in change mode.
    void setForNewFile(bool forNewFile);
    // Selects the list items of bars, beats and ticks and sets the tempo, then disables OK
    // and Apply.
    void SetProps(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo);

    // Apply: hands the chosen structure to the target (a new rhythm or a rebuild) and stores
    // the texts as typed; a swing the user changed goes to the target after the structure,
    // when the rhythm has 4 ticks a beat. False when the target's NewFile was cancelled
    // (nothing stored).
    bool Apply();

    // Centred on owner, then pulled inside screen.
    static QPoint PlacementFor(const QRect& owner, const QSize& size, const QRect& screen);

    QScrollBar* sldTempo() const { return sldTempo_; }
    QLabel* lblTempo() const { return lblTempo_; }
    QSpinBox* spnTempo() const { return spnTempo_; }
    QComboBox* cmbBars() const { return cmbBars_; }
    QComboBox* cmbBeats() const { return cmbBeats_; }
    QComboBox* cmbTicks() const { return cmbTicks_; }
    // Swing, 0..50 %: usable for 4 ticks a beat, greyed otherwise.
    QSpinBox* spnSwing() const { return spnSwing_; }
    QLineEdit* txtTitle() const { return txtTitle_; }
    QLineEdit* txtAuthor() const { return txtAuthor_; }
    QLineEdit* txtCopyright() const { return txtCopyright_; }
    QPlainTextEdit* txtDesc() const { return txtDesc_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QPushButton* cmdApply() const { return cmdApply_; }
    QPushButton* cmdHelp() const { return cmdHelp_; }

signals:
    // Help was asked for: the window shows the help topic with this context number.
    void helpRequested(int context);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void EnableButtons(bool enabled);
    void cmdOK_Click();
    void limitDescription();
    void enableSwing();

    RhythmPropertiesTarget& target_;
    bool ForNewFile_ = false;
    bool placed_ = false;

    QScrollBar* sldTempo_ = nullptr;
    QLabel* lblTempo_ = nullptr;
    QSpinBox* spnTempo_ = nullptr;
    QComboBox* cmbBars_ = nullptr;
    QComboBox* cmbBeats_ = nullptr;
    QComboBox* cmbTicks_ = nullptr;
    QSpinBox* spnSwing_ = nullptr;
    bool SwingChanged_ = false;
    QLineEdit* txtTitle_ = nullptr;
    QLineEdit* txtAuthor_ = nullptr;
    QLineEdit* txtCopyright_ = nullptr;
    QPlainTextEdit* txtDesc_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
};

}  // namespace tabulon
