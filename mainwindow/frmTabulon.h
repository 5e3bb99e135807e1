// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's main window: tool row, rhythm panel with the loop display, layers panel,
// progress bar and menus. It owns the rhythm (structure, texts, reverb monitor), runs the
// transport and relays the engine's play position to the loop display, and offers all of
// that to the commands beside it through WindowHost.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "LoopInfo.h"
#include "PositionTarget.h"
#include "WindowHost.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolButton;

namespace tabulon {

class FileCommands;
class LayerPanel;
class LoopDragCommands;
class DragHandle;
class PropertiesCommand;
class RecordCommand;
class NoteEditMenu;
class NoteProposer;
class PlaybackWatchdog;
class ProposalCommands;
class frmMutant;
class GroupCheck;
class MidiExportCommand;
class ProposerChoice;
class HumaniseOption;
class SeamlessLoopOption;
class AudioOutputOption;
class JackPlayback;
struct AudioOutputSettings;
class HelpWindow;
class RandomSource;
class SoundSelect;
class UndoHistory;

// How the window is built. The program uses the defaults; tests hand in prompt doubles and
// a command line of their own.
struct frmTabulonOptions {
    // Message boxes and file dialogs; null means the platform's own, owned by the window.
    MessagePrompt* messages = nullptr;
    FileDialogPrompt* dialogs = nullptr;
    // The document named on the command line, as given (blanks and quotes still on it).
    QString commandLine;
    // Set when another instance runs: the window ends at once and its closing does nothing.
    bool secondInstance = false;
};

class frmTabulon : public QMainWindow, public WindowHost, private PositionListener {
    Q_OBJECT
public:
    explicit frmTabulon(QWidget* parent = nullptr);
    explicit frmTabulon(const frmTabulonOptions& options, QWidget* parent = nullptr);
    ~frmTabulon() override;

    // ---- WindowHost -----------------------------------------------------------------
    QWidget* Window() override { return this; }
    clsSongStructure& Song() override { return Song_; }
    LoopInfo& Info() override { return LoopInfo1_; }
    clsReverbMonitor& ReverbMonitor() override { return Reverb_; }
    void StopAll() override;
    void StopSound() override;
    void StopForRestart() override;
    void StartMaster(int16_t bar, int16_t beat, int16_t tick) override;
    bool bMasterPlaying() const override { return bMasterPlaying_; }
    void ChangeLoop(const std::function<void()>& change, bool mixChanged = true,
                    bool documentChanged = true) override;
    void DisableForm() override;
    void EnableForm() override;
    bool bFileSaved() const override;
    void setFileSaved(bool saved) override;
    tabulon::StatusBar& StatusBar1() override { return *StatusBar1_; }
    LoopDisplay& PosDisplay1() override { return *PosDisplay1_; }
    MessagePrompt& Messages() override { return *Messages_; }
    FileDialogPrompt& Dialogs() override { return *Dialogs_; }
    LayerAccess& Layers() override { return *Layers_; }
    bool ShowTips() const override;
    bool BeatClicksChecked() const override;
    void ToggleBeatClicks() override;
    bool NormalNotesChecked() const override;
    void ToggleNormalNotes() override;
    bool SingleNotesChecked() const override;
    void ToggleSingleNotes() override;
    int16_t ReverbPresetIndex() const override { return ReverbTypeIndex_; }
    void setReverbPresetIndex(int16_t index) override { ReverbTypeIndex_ = index; }
    bool ReverbSwitchedOn() const override;
    bool ReverbItemChecked(int16_t item) const override;
    void RunReverbItem(int16_t item) override;
    void setReverbToolTip(const QString& tip) override;
    void ShowRhythmCaptions(const QString& tempoInfo, const QString& title) override;
    void setRandomNoteEnabled(bool enabled) override;
    void RecordChange(QUndoCommand* change) override;
    void ReplayChange(const std::function<void()>& change) override;
    void ClearHistory() override;
    void AsOneStep(const std::function<void()>& steps) override;
    void AsOneChange(const QString& text, const std::function<void()>& steps) override;
    // The undo history behind the Edit menu.
    UndoHistory& History() { return *History_; }

    // ---- For the commands wired here and for tests -----------------------------------
    // Replaces the layers panel (the placeholder until the real panel is installed).
    void setLayers(LayerAccess* layers);
    // The program's random generator, seeded from the clock at start.
    RandomSource& Random() { return *Random_; }

    // ---- Help, About box, the maker's page (wireShellCommands) -------------------------
    void ShowHelp(int context) override;
    // How "&Quillfen on the Web" opens the README; tests replace it.
    std::function<bool(const QUrl&)> OpenUrl;
    // New, Open, Save and the unsaved-changes question.
    FileCommands& Files() { return *FileCommands_; }
    // "&Guided Proposals": the proposer the proposal commands use, uniform or guided.
    ProposerChoice& Proposers() { return *Proposers_; }
    MidiExportCommand& MidiExport() { return *MidiExport_; }
    // The loop dragged out, "Copy Loop as File", "Export Layers..." and "Drag Length".
    LoopDragCommands& LoopDrag() { return *LoopDrag_; }

    // ---- Note proposals, the note review window and the note list (wireEvolution) ----
    frmMutant& Mutant() { return *frmMutant_; }
    ProposalCommands& Proposals() { return *Proposals_; }
    NoteEditMenu& NoteEdits() { return *NoteEdits_; }
    // Resolves the note under review when the review window shows one.
    void DealWithMe() override;
    void LayerForgotten(const clsTrack& layer) override;
    void LayersForgotten() override;

    // The reverb preset chosen last, 0 to 2.
    int16_t ReverbTypeIndex() const { return ReverbTypeIndex_; }

    // The layout (laid out again on every resize) and the layers' scroll range.
    void ResizeFormElements() override;
    void SetTrackTray();
    // The smallest window that shows the loop display and one layer strip.
    void applyMinimumSize();
    // Grows the window, within the screen's free area, until every layer and the empty
    // strip show without scrolling.
    void fitToLayers();

    // Menus and their items.
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuRecord = nullptr;
    QAction* mnuExportMidi = nullptr;
    QAction* mnuProperties = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    // The keyboard's layer commands; each item shows its key, which the window handles.
    QMenu* mnuLayer = nullptr;
    QAction* mnuProposeNote = nullptr;
    QAction* mnuLayerAbove = nullptr;
    QAction* mnuLayerBelow = nullptr;
    QAction* mnuMuteLayer = nullptr;
    QAction* mnuSoloLayer = nullptr;
    QAction* mnuDuplicateLayer = nullptr;
    QAction* mnuRenameLayer = nullptr;
    QAction* mnuMoveLayerUp = nullptr;
    QAction* mnuMoveLayerDown = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuClicks = nullptr;
    QMenu* mnuEchoes = nullptr;
    QAction* mnuNoReverb = nullptr;
    std::array<QAction*, 3> mnuReverb{};
    QAction* mnuSeamlessLoop = nullptr;
    QAction* mnuSteadyLevel = nullptr;
    QAction* mnuAudioOutput = nullptr;  // the "Audio Output" submenu
    QAction* mnuNormalNotes = nullptr;
    QAction* mnuSingleNotes = nullptr;
    QAction* mnuGuidedProposals = nullptr;
    QAction* mnuHumaniseProposals = nullptr;
    QAction* mnuExplain = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuShowTips = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuWeb = nullptr;

    // Tool row.
    QToolButton* cmdNew = nullptr;
    QToolButton* cmdOpen = nullptr;
    QToolButton* cmdSave = nullptr;
    QToolButton* cmdRecord = nullptr;
    GroupCheck* ncbMetro = nullptr;
    GroupCheck* chkReverb = nullptr;
    DragHandle* cmdDragLoop = nullptr;
    QFrame* linRule = nullptr;

    // Rhythm panel.
    QFrame* picLayout = nullptr;
    QPushButton* cmdLoop = nullptr;
    QWidget* picLoop = nullptr;
    QLabel* lblLoopTitle = nullptr;
    QToolButton* cmdPlay = nullptr;
    QToolButton* cmdStop = nullptr;
    QToolButton* cmdProperties = nullptr;
    QLabel* lblTempoInfo = nullptr;
    QLabel* lblTitle = nullptr;

    // Layers panel.
    QFrame* picTracks = nullptr;
    QPushButton* cmdHeader = nullptr;
    QWidget* picTrackHeader = nullptr;
    QLabel* lblLayersTitle = nullptr;
    QToolButton* cmdMuteAll = nullptr;
    QToolButton* cmdAllOn = nullptr;
    QToolButton* cmdAddRandomNote = nullptr;
    SoundSelect* SoundSelect1 = nullptr;
    QLabel* lblNo = nullptr;
    QLabel* lblAddNote = nullptr;
    QLabel* lblInstrument = nullptr;
    QLabel* lblEditNotes = nullptr;
    QLabel* lblVolume = nullptr;
    QLabel* lblBalance = nullptr;
    QLabel* lblMute = nullptr;
    QLabel* lblSolo = nullptr;
    QScrollBar* scrTracks = nullptr;
    QWidget* picTrackBed = nullptr;

    QTimer* Timer1 = nullptr;

    // ---- The audio output (Options > "Audio Output") --------------------------------
    AudioOutputOption& AudioOutput() { return *AudioOutput_; }
    // Whether the loop plays through JACK rather than the sound card.
    bool UsingJack() const;
    // The JACK status line: the loop's tempo as found and the xruns; hidden while the loop
    // does not play through JACK.
    QLabel* lblJackStatus = nullptr;

    // Whether the blinking layer pointer shows now (flips every Timer1 tick).
    bool LayerPointerVisible() const { return LayerPointerVisible_; }

signals:
    // Timer1: the layer pointer and the add-note pointer show exactly when layerPointer is
    // true; the note review window's pointer shows when it is false.
    void pointersBlinked(bool layerPointer);
    // The loop display has just shown the play position (bar, beat) the engine reported.
    void positionShown(int bar, int beat);
    // "&Show Tips on Startup" changed: unchecked hides the hint panels and the review
    // window's hint at once.
    void tipsOptionChanged(bool showTips);
    // Closing: the note review window and the properties dialog close with the window.
    void closingWindows();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildToolRow(QWidget* central);
    void buildRhythmPanel(QWidget* central);
    void buildLayersPanel(QWidget* central);
    void wireTransport();
    void wireReverb();
    void wireWindowCommands();
    // New, Open, Save, Save As, record and rhythm properties: the document commands.
    void wireFileCommands();
    void wireMidiExport();
    void wireLoopDrag();
    void wireProposerChoice();
    void wireShellCommands();
    void wireEvolution();
    void wireLayers();
    void wireLayerRequests();

    void load(const frmTabulonOptions& options);
    void readPlacement();
    void savePlacement();
    void startEngine();

    // Transport.
    // Stops the loop with the engine's stop, and the display and watchdog with it.
    void stopLoop(int32_t (*stop)());
    void cmdPlay_Click();
    void cmdStop_Click();
    void mnuClicks_Click();
    void ncbMetro_StateChange(bool value);
    void Timer1_Timer();
    // Position relay: called by the engine (any thread), shown on the window's thread.
    static void EngineCallback(int32_t bar, int32_t beat);
    void relayPosition(int32_t bar, int32_t beat) override;
    void showPosition(uint64_t generation, int32_t bar, int32_t beat);
    // The watchdog found the loop silent: stop and say so once.
    void soundDeviceStopped();
    // The loop through JACK: hands the current mix over (false, said once, when it cannot
    // play); the JACK client's phase on the loop display; its server gone.
    bool startJack();
    void showJackPosition(double beat, bool playing);
    void jackServerLost();
    void audioOutputChanged(const AudioOutputSettings& before);

    // Reverb.
    void mnuNoReverb_Click();
    void mnuReverb_Click(int16_t index);
    void chkReverb_StateChange(bool value);

    void handleKey(int key);
    // The key whose press reached this window and no other; only its release acts, so that
    // a key pressed in another window (the review window, a dialog) acts there alone. The
    // letter keys act only without Ctrl, Alt or Meta.
    int PressedKey_ = 0;
    bool PressedPlain_ = false;

    clsSongStructure Song_;
    LoopInfo LoopInfo1_;
    clsReverbMonitor Reverb_;
    std::unique_ptr<RandomSource> Random_;

    std::unique_ptr<MessagePrompt> OwnMessages_;
    std::unique_ptr<FileDialogPrompt> OwnDialogs_;
    MessagePrompt* Messages_ = nullptr;
    FileDialogPrompt* Dialogs_ = nullptr;
    LayerPanel* LayerPanel_ = nullptr;  // owned by the window
    LayerAccess* Layers_ = nullptr;

    tabulon::StatusBar* StatusBar1_ = nullptr;
    LoopDisplay* PosDisplay1_ = nullptr;

    bool bMasterPlaying_ = false;

    // Stopped for a restart that the caller has still to make: the loop device is kept.

    bool RestartPending_ = false;
    UndoHistory* History_ = nullptr;
    bool bSecondInstance_ = false;
    bool FormDisabled_ = false;
    bool LayerPointerVisible_ = false;
    bool Closed_ = false;
    // No size was stored: the first showing grows the window to show every layer.
    bool SizeStored_ = false;
    bool FirstShown_ = false;
    int16_t ReverbTypeIndex_ = 0;
    // Raised by every stop: a position notice taken before it is dropped.
    std::atomic<uint64_t> PositionGeneration_{0};
    PlaybackWatchdog* Watchdog_ = nullptr;

    std::unique_ptr<FileCommands> FileCommands_;
    std::unique_ptr<RecordCommand> RecordCommand_;
    std::unique_ptr<PropertiesCommand> PropertiesCommand_;
    std::unique_ptr<MidiExportCommand> MidiExport_;
    std::unique_ptr<LoopDragCommands> LoopDrag_;
    std::unique_ptr<ProposerChoice> Proposers_;
    std::unique_ptr<SeamlessLoopOption> SeamlessLoop_;
    std::unique_ptr<AudioOutputOption> AudioOutput_;
    JackPlayback* Jack_ = nullptr;  // owned by the window
    std::unique_ptr<HumaniseOption> Humanise_;
    QPointer<HelpWindow> Help_;

    // Note proposals and their review.
    std::unique_ptr<NoteProposer> DefaultProposer_;
    frmMutant* frmMutant_ = nullptr;
    ProposalCommands* Proposals_ = nullptr;
    NoteEditMenu* NoteEdits_ = nullptr;
};

}  // namespace tabulon
