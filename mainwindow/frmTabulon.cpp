// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmTabulon.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "AudioOutputOption.h"
#include "DocumentLoop.h"
#include "FileCommands.h"
#include "JackPlayback.h"
#include "ModelErrors.h"
#include "HelpWindow.h"
#include "WebPage.h"
#include "frmAbout.h"
#include "ElidedLabel.h"
#include "FileDialogPrompt.h"
#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "MidiExportCommand.h"
#include "NoteEditMenu.h"
#include "PlaybackWatchdog.h"
#include "HumaniseOption.h"
#include "ProposalCommands.h"
#include "UniformProposer.h"
#include "ChangeGroup.h"
#include "UndoHistory.h"
#include "SettingChanges.h"
#include "frmMutant.h"
#include "LayerPanel.h"
#include "LoopDragCommands.h"
#include "DragHandle.h"
#include "PropertiesCommand.h"
#include "RecordCommand.h"
#include "ProposerChoice.h"
#include "SeamlessLoopOption.h"
#include "SteadyLevelOption.h"
#include "QtMessagePrompt.h"
#include "RandomSource.h"
#include "ReverbPresets.h"
#include "SoundSelect.h"
#include "StatusBar.h"
#include "TrackController.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// The window whose display the engine's position notices go to.
PositionTarget gPositionTarget;

// The organisation and application names are the ones the record command and the steady level
// option use, so all of them read and write one store.
QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

// The program's picture for a button, from the compiled icon set; until a picture exists
// the button shows its short text instead.
void setPicture(QToolButton* button, const QString& name, const QString& fallbackText) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (QFile::exists(path)) {
        button->setIcon(QIcon(path));
        // The icon is six pixels smaller than the button, which leaves three on each side for the
        // button's edge.
        button->setIconSize(QSize(px(375) - 6, px(375) - 6));
    } else {
        button->setText(fallbackText);
    }
}

// A missing picture gives a null icon, so the caller needs no check of its own.
QIcon pictureFor(const QString& name) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QFont smallFont(bool bold = false) {
    QFont font(QStringLiteral("Small Fonts"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(6.75);
    font.setBold(bold);
    return font;
}

QToolButton* pictureButton(QWidget* parent, double left, double top, const QString& tip,
                           const QString& picture, const QString& fallbackText) {
    auto* button = new QToolButton(parent);
    button->setGeometry(rectTw(left, top, 375, 375));
    button->setToolTip(tip);
    // Without this a clicked button would keep the focus and take the Space key, which handleKey
    // uses to start and stop the loop.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    setPicture(button, picture, fallbackText);
    return button;
}

QLabel* smallLabel(QWidget* parent, const QString& text, double left, double top, bool bold = false) {
    auto* label = new QLabel(text, parent);
    // The font is set before adjustSize, because the size is measured with it.
    label->setFont(smallFont(bold));
    label->move(pointTw(left, top));
    label->adjustSize();
    return label;
}

// A panel's raised header: a disabled, caption-less button.
QPushButton* headerButton(QWidget* parent, double width, double height) {
    auto* button = new QPushButton(parent);
    button->setEnabled(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(rectTw(0, 0, width, height));
    return button;
}

// The box in the active title-bar colour with a panel's bold name.
QLabel* titleBox(QWidget* parent, const QString& text) {
    auto* box = new QLabel(text, parent);
    box->setGeometry(rectTw(60, 60, 855, 375));
    box->setAlignment(Qt::AlignCenter);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    // A label leaves its background unpainted by default; the Window colour set below shows only
    // with this on.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    // Set without a colour group, the colours hold for all groups, so the box keeps its active
    // look when the window loses the focus or is disabled.
    palette.setColor(QPalette::Window, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Active, QPalette::HighlightedText));
    box->setPalette(palette);
    return box;
}

// The borders of both sides together: a panel frame with line width 1 gives 2.
int frameBorder(const QFrame* frame) { return frame->width() - frame->contentsRect().width(); }
int innerWidth(const QFrame* frame) { return frame->contentsRect().width(); }
int innerHeight(const QFrame* frame) { return frame->contentsRect().height(); }

}  // namespace

frmTabulon::frmTabulon(QWidget* parent) : frmTabulon(frmTabulonOptions{}, parent) {}

// Builds the widgets first, then the objects that act on them, then the connections, and only in
// load() reads the settings and starts the engine. Several steps use what an earlier one made:
// wireLoopDrag needs the MIDI menu item, wireProposerChoice and wireLayerRequests need the
// proposal commands from wireEvolution. A step that is moved has to keep to this order.
frmTabulon::frmTabulon(const frmTabulonOptions& options, QWidget* parent) : QMainWindow(parent) {
    // Prompts given in the options are borrowed and must outlive the window; without them the
    // window makes and owns the Qt ones. The same holds for the file dialogs below.
    if (options.messages != nullptr) {
        Messages_ = options.messages;
    } else {
        OwnMessages_ = std::make_unique<QtMessagePrompt>(this);
        Messages_ = OwnMessages_.get();
    }
    if (options.dialogs != nullptr) {
        Dialogs_ = options.dialogs;
    } else {
        OwnDialogs_ = std::make_unique<QtFileDialogPrompt>(this);
        Dialogs_ = OwnDialogs_.get();
    }
    Random_ = std::make_unique<RandomSource>(RandomSource::sessionSeed());
    // Made before buildMenus, which asks it for the Undo and Redo actions.
    History_ = new UndoHistory(this);
    // The history is the one holder of the saved state; the window's modified mark follows it,
    // shown at the place that changeEvent adds to each caption.
    connect(History_, &UndoHistory::savedChanged, this, [this](bool saved) { setWindowModified(!saved); });

    setWindowTitle(QStringLiteral("Tabulon - untitled.tbn"));
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    setFont(font);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    buildMenus();
    buildToolRow(central);
    buildRhythmPanel(central);
    buildLayersPanel(central);

    StatusBar1_ = new tabulon::StatusBar(central);
    StatusBar1_->setGeometry(rectTw(4860, 5940, 2175, 255));

    Timer1 = new QTimer(this);
    // Half a blink of the hint pointers. The timer starts at the end of load(), so a second
    // instance, which returns from there early, does not blink.
    Timer1->setInterval(900);
    Watchdog_ = new PlaybackWatchdog(this);  // before the layers panel, whose start stops playback
    Jack_ = new JackPlayback(this);
    // The callback gets the settings as they were before the change; the new ones are already in
    // AudioOutput_ when it runs.
    AudioOutput_ = std::make_unique<AudioOutputOption>(
        [this](const AudioOutputSettings& before) { audioOutputChanged(before); });
    lblJackStatus = new QLabel(central);
    lblJackStatus->setObjectName(QStringLiteral("lblJackStatus"));
    lblJackStatus->setGeometry(rectTw(120, 5940, 3400, 255));
    lblJackStatus->hide();

    wireLayers();
    FileCommands_ = std::make_unique<FileCommands>(*this);
    Proposers_ = std::make_unique<ProposerChoice>();
    // Read before any note is mixed: the engine's loop mode decides where tails go.
    SeamlessLoop_ = std::make_unique<SeamlessLoopOption>(*this);
    // Each new item is the anchor of the one after it, so these three lines have to stay in this
    // order.
    mnuSeamlessLoop = SeamlessLoop_->addMenuItem(*mnuOptions, mnuEchoes->menuAction());
    mnuSteadyLevel = SteadyLevelOption::addMenuItem(*this, *mnuOptions, mnuSeamlessLoop);
    mnuAudioOutput = AudioOutput_->addMenu(*mnuOptions, mnuSteadyLevel);
    // The steady level's gain-reduction meter, shown while the limiter cuts.
    auto* lblLimiter = new QLabel(central);
    // No member holds this label: StartMaster finds it by this name, so the two have to change
    // together.
    lblLimiter->setObjectName(QStringLiteral("lblLimiter"));
    lblLimiter->setGeometry(rectTw(3540, 5940, 1260, 255));
    lblLimiter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblLimiter->hide();

    wireTransport();
    wireReverb();
    wireWindowCommands();
    wireFileCommands();
    wireMidiExport();
    wireLoopDrag();
    wireShellCommands();
    wireEvolution();
    wireProposerChoice();
    wireLayerRequests();

    load(options);
}

// Takes down what closeEvent has not. A window deleted without having been closed still has to
// silence the engine and the JACK client.
frmTabulon::~frmTabulon() {
    // Recorded changes may hold hidden strips of the layers panel; they go while it exists.
    History_->Stack().clear();
    // From here on no engine notice may reach this window, whose members are about to go.
    gPositionTarget.Clear(this);
    // After closeEvent the engine has been signed off, and a second instance did not start it;
    // neither may call it here.
    if (!Closed_ && !bSecondInstance_) {
        play_stop();
        Jack_->close();
    }
    // The override cursor belongs to the application and would stay a wait cursor after the window
    // is gone.
    if (FormDisabled_) QApplication::restoreOverrideCursor();
}

// ---- Building the window ---------------------------------------------------------------

void frmTabulon::buildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuNew = mnuFile->addAction(QStringLiteral("&New"));
    mnuOpen = mnuFile->addAction(QStringLiteral("&Open"));
    mnuSave = mnuFile->addAction(QStringLiteral("&Save"));
    mnuSaveAs = mnuFile->addAction(QStringLiteral("Save &As..."));
    mnuFile->addSeparator();
    mnuRecord = mnuFile->addAction(QStringLiteral("&Record (Export)"));
    mnuFile->addSeparator();
    mnuProperties = mnuFile->addAction(QStringLiteral("Rhythm &Properties"));
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));

    mnuNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mnuRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuUndo = History_->CreateUndoAction(this);
    mnuRedo = History_->CreateRedoAction(this);
    mnuEdit->addAction(mnuUndo);
    mnuEdit->addAction(mnuRedo);

    // The keys after the tab show in the menu's shortcut column; handleKey acts on them, so
    // that a slider with the keyboard keeps its arrow keys.
    mnuLayer = bar->addMenu(QStringLiteral("&Layer"));
    mnuProposeNote = mnuLayer->addAction(QStringLiteral("&Propose Note\tP"));
    mnuLayer->addSeparator();
    mnuLayerAbove = mnuLayer->addAction(QStringLiteral("Select Layer &Above\tUp"));
    mnuLayerBelow = mnuLayer->addAction(QStringLiteral("Select Layer &Below\tDown"));
    mnuLayer->addSeparator();
    mnuMuteLayer = mnuLayer->addAction(QStringLiteral("&Mute Layer\tM"));
    mnuSoloLayer = mnuLayer->addAction(QStringLiteral("&Solo Layer\tS"));
    mnuLayer->addSeparator();
    mnuDuplicateLayer = mnuLayer->addAction(QStringLiteral("&Duplicate Layer"));
    // Real shortcuts from here on: with Ctrl or a function key they do not collide with the plain
    // keys that handleKey serves.
    mnuDuplicateLayer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuRenameLayer = mnuLayer->addAction(QStringLiteral("&Rename Layer..."));
    mnuRenameLayer->setShortcut(QKeySequence(Qt::Key_F2));
    mnuMoveLayerUp = mnuLayer->addAction(QStringLiteral("Move Layer &Up"));
    mnuMoveLayerUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    mnuMoveLayerDown = mnuLayer->addAction(QStringLiteral("Move Layer Do&wn"));
    mnuMoveLayerDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuClicks = mnuOptions->addAction(QStringLiteral("Beat-&Clicks"));
    mnuClicks->setCheckable(true);
    // Has to agree with the start value of ncbMetro in buildToolRow; the click handlers keep the
    // two equal afterwards.
    mnuClicks->setChecked(true);
    mnuOptions->addSeparator();
    mnuEchoes = mnuOptions->addMenu(QStringLiteral("&Reverb"));
    mnuNoReverb = mnuEchoes->addAction(QStringLiteral("&Off"));
    // No action group makes the reverb items exclusive. mnuNoReverb_Click and mnuReverb_Click set
    // all the marks themselves, so that exactly one is on after a choice.
    mnuNoReverb->setCheckable(true);
    mnuNoReverb->setChecked(true);
    mnuEchoes->addSeparator();
    for (int16_t i = 0; i < kReverbPresetCount; ++i) {
        mnuReverb[i] = mnuEchoes->addAction(QString::fromStdString(ReverbPresetCaption(i)));
        mnuReverb[i]->setCheckable(true);
    }
    mnuOptions->addSeparator();
    mnuNormalNotes = mnuOptions->addAction(QStringLiteral("&Normal Notes"));
    mnuNormalNotes->setCheckable(true);
    mnuSingleNotes = mnuOptions->addAction(QStringLiteral("&Single Notes"));
    mnuSingleNotes->setCheckable(true);
    mnuOptions->addSeparator();
    mnuExplain = mnuOptions->addAction(QStringLiteral("&Explain Options"));

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuContents = mnuHelp->addAction(QStringLiteral("&Contents"));
    mnuContents->setShortcut(QKeySequence::HelpContents);
    mnuShowTips = mnuHelp->addAction(QStringLiteral("&Show Tips on Startup"));
    mnuShowTips->setCheckable(true);
    mnuHelp->addSeparator();
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About Tabulon"));
    mnuWeb = mnuHelp->addAction(QStringLiteral("&Quillfen on the Web"));
}

void frmTabulon::buildToolRow(QWidget* central) {
    linRule = new QFrame(central);
    linRule->setFrameShape(QFrame::HLine);
    linRule->setFrameShadow(QFrame::Sunken);
    linRule->setGeometry(rectTw(-2160, 0, 20000, 30));

    cmdNew = pictureButton(central, 60, 120, QStringLiteral("New"), QStringLiteral("new"), QStringLiteral("N"));
    cmdOpen = pictureButton(central, 450, 120, QStringLiteral("Open"), QStringLiteral("open"), QStringLiteral("O"));
    cmdSave = pictureButton(central, 840, 120, QStringLiteral("Save"), QStringLiteral("save"), QStringLiteral("S"));
    cmdRecord = pictureButton(central, 1230, 120, QStringLiteral("Record (Export)"), QStringLiteral("record"),
                              QStringLiteral("R"));

    ncbMetro = new GroupCheck(central);
    ncbMetro->setGeometry(rectTw(1740, 120, 375, 375));
    ncbMetro->setToolTip(QStringLiteral("Beat-Clicks"));
    ncbMetro->setValue(true);

    chkReverb = new GroupCheck(central);
    chkReverb->setGeometry(rectTw(2250, 120, 375, 375));
    chkReverb->setToolTip(QStringLiteral("Reverb (Light)"));
}

void frmTabulon::buildRhythmPanel(QWidget* central) {
    picLayout = new QFrame(central);
    picLayout->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picLayout->setLineWidth(1);
    picLayout->setGeometry(rectTw(60, 600, 6975, 2175));
    // cmdPlay_Click and cmdStop_Click hand the focus to this frame. It uses no keys itself, so
    // they travel on to the window's keyPressEvent.
    picLayout->setFocusPolicy(Qt::StrongFocus);

    // Made before picLoop, because siblings created later lie on top; the other way round the
    // header would cover the buttons and captions.
    cmdLoop = headerButton(picLayout, 855, 585);
    picLoop = new QWidget(picLayout);
    picLoop->setGeometry(rectTw(30, 30, 5175, 525));
    lblLoopTitle = titleBox(picLoop, QStringLiteral("Rhythm"));

    cmdPlay = pictureButton(picLoop, 1020, 60, QStringLiteral("Start Loop"), QStringLiteral("play"), QStringLiteral(">"));
    cmdStop = pictureButton(picLoop, 1410, 60, QStringLiteral("Stop Loop"), QStringLiteral("stop"), QStringLiteral("[]"));
    cmdProperties = pictureButton(picLoop, 1920, 60, QStringLiteral("Rhythm Properties"), QStringLiteral("properties"),
                                  QStringLiteral("P"));
    lblTempoInfo = smallLabel(picLoop, QStringLiteral("Tempo  :  120"), 2400, 60);
    lblTempoInfo->setToolTip(QStringLiteral("Beats Per Minute"));
    // A long title ends in an ellipsis at the panel's edge.
    lblTitle = new ElidedLabel(QStringLiteral("Title  :  \"Untitled\""), picLoop);
    lblTitle->setFont(smallFont());
    lblTitle->move(pointTw(2400, 270));
    // adjustSize is here for the height the small font needs. The width is then set far larger, so
    // that ShowRhythmCaptions can change the text without giving the label a new size.
    lblTitle->adjustSize();
    lblTitle->resize(px(60000), lblTitle->height());
    lblTitle->setToolTip(QStringLiteral("\"Untitled\""));

    PosDisplay1_ = new LoopDisplay(picLayout);
    PosDisplay1_->move(pointTw(60, 660));
    PosDisplay1_->resize(px(6075), px(1575));
}

void frmTabulon::buildLayersPanel(QWidget* central) {
    picTracks = new QFrame(central);
    picTracks->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picTracks->setLineWidth(1);
    // A start value, as with the other panels: ResizeFormElements sets the real width and height
    // from the window's size.
    picTracks->setGeometry(rectTw(60, 2880, 6975, 3135));

    cmdHeader = headerButton(picTracks, 855, 495);
    picTrackHeader = new QWidget(picTracks);
    picTrackHeader->setGeometry(rectTw(60, 60, 6915, 915));
    lblLayersTitle = titleBox(picTrackHeader, QStringLiteral("Layers"));

    cmdMuteAll = pictureButton(picTrackHeader, 1020, 60, QStringLiteral("Mute all layers"), QStringLiteral("muteall"),
                               QStringLiteral("M"));
    cmdAllOn = pictureButton(picTrackHeader, 1410, 60, QStringLiteral("Un-mute all layers"), QStringLiteral("allon"),
                             QStringLiteral("U"));
    cmdAddRandomNote = pictureButton(picTrackHeader, 1920, 60, QStringLiteral("Add NEW note to random track"),
                                     QStringLiteral("addrandom"), QStringLiteral("+"));
    cmdAddRandomNote->setEnabled(false);
    SoundSelect1 = new SoundSelect(picTrackHeader);
    SoundSelect1->move(pointTw(6360, 60));
    SoundSelect1->hide();

    lblNo = smallLabel(picTrackHeader, QStringLiteral("No."), 60, 690);
    lblAddNote = smallLabel(picTrackHeader, QStringLiteral("Add\nNote"), 360, 525, true);
    lblInstrument = smallLabel(picTrackHeader, QStringLiteral("Instrument"), 840, 690);
    lblEditNotes = smallLabel(picTrackHeader, QStringLiteral("Edit\nNotes"), 3060, 525);
    lblVolume = smallLabel(picTrackHeader, QStringLiteral("Volume"), 3060, 690);
    lblBalance = smallLabel(picTrackHeader, QStringLiteral("Balance"), 3960, 690);
    lblMute = smallLabel(picTrackHeader, QStringLiteral("  Mute"), 5520, 690);
    lblSolo = smallLabel(picTrackHeader, QStringLiteral("Solo"), 6120, 690);

    scrTracks = new QScrollBar(Qt::Vertical, picTracks);
    scrTracks->setGeometry(rectTw(6480, 1080, 315, 1815));
    // Nothing to scroll yet; SetTrackTray sets the maximum and enables the bar once there are more
    // strips than visible rows.
    scrTracks->setRange(0, 0);
    scrTracks->setEnabled(false);

    // The layer strips are direct children of this widget; ResizeFormElements finds them by that
    // and gives them its width.
    picTrackBed = new QWidget(picTracks);
    picTrackBed->setGeometry(rectTw(0, 1140, 6675, 1875));
}

// ---- Start-up and closing ---------------------------------------------------------------

void frmTabulon::load(const frmTabulonOptions& options) {
    // A second instance stops here, before the settings, the engine and the timer. The flag makes
    // closeEvent and the destructor leave the engine alone as well.
    if (options.secondInstance) {
        bSecondInstance_ = true;
        return;
    }
    QSettings settings = programSettings();
    mnuShowTips->setChecked(settings.value(QStringLiteral("HelpOptions/StartTips"), QStringLiteral("True")).toString() !=
                            QStringLiteral("False"));
    readPlacement();

    chkReverb->SuckImage(pictureFor(QStringLiteral("reverb")));
    ncbMetro->SuckImage(pictureFor(QStringLiteral("metro")));
    PosDisplay1_->setRandomSource(Random_.get());

    // The engine has to run before the first document is made, and the command line comes last, so
    // that a file named there replaces the empty rhythm.
    startEngine();

    FileCommands_->NewFileOnStart();

    Reverb_.setMasterChanged(true);
    // A preset is loaded although the reverb is still off, so that the reverb button has a type to
    // switch on before any menu item was chosen.
    SetReverbPreset(Reverb_, 0);
    ReverbTypeIndex_ = 0;
    set_maxbufferbytes(500000);

    FileCommands_->OpenCommandLine(options.commandLine);

    ResizeFormElements();
    Timer1->start();
}

void frmTabulon::startEngine() {
    Song_.LoadMetronome();
    // The target is set before the callback is registered, so that the first notice already finds
    // its window.
    gPositionTarget.Set(this);
    reg_callback_func(&frmTabulon::EngineCallback);
    set_volume_multiple(100.0f);
}

// Positions are stored in twips as text and turned into pixels here. A value that is absent or
// cannot be read as a number counts as not stored and gives way to the default.
void frmTabulon::readPlacement() {
    QSettings settings = programSettings();
    auto number = [&](const char* key, double fallback, bool* stored = nullptr) {
        bool ok = false;
        const double value = settings.value(QStringLiteral("MainForm/") + key).toString().toFloat(&ok);
        if (stored) *stored = ok;
        return ok ? value : fallback;
    };
    bool leftStored = false, topStored = false;
    const int left = px(number("Left", 0, &leftStored));
    const int top = px(number("Top", 0, &topStored));
    const int width = px(number("Width", 7365));
    // Remembers whether a size was stored at all: without one, showEvent enlarges the window once
    // so that the layers fit.
    const int height = px(number("Height", 6210, &SizeStored_));
    bool stateOk = false;
    const int state = settings.value(QStringLiteral("MainForm/WindowState")).toString().toShort(&stateOk);

    // Without a stored place, or with one off the screen's free area, the window opens
    // centred on that area, frame included.
    std::optional<QRect> stored;
    // Both coordinates are needed; with only one of them stored the window is centred as if there
    // were none.
    if (leftStored && topStored) stored = QRect(left, top, width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(PlaceWindow(stored, QSize(width, height), ExpectedFrame(*this), screen->availableGeometry()));
    else
        setGeometry(left, top, width, height);
    // Of the stored states only 2 has an effect. It comes after setGeometry, so that the window
    // has normal bounds to go back to when it is restored.
    if (stateOk && state == 2) setWindowState(Qt::WindowMaximized);
}

void frmTabulon::savePlacement() {
    // A maximised or minimised window is restored first; its normal bounds are saved.
    const bool restored = isMinimized() || isMaximized();
    // Read before the state changes, since the window system may apply the restored size only
    // later. If Qt knows no normal bounds, the current ones are used.
    const QRect bounds = restored && normalGeometry().isValid() ? normalGeometry() : geometry();
    if (restored) setWindowState(Qt::WindowNoState);
    QSettings settings = programSettings();
    // The counterpart of readPlacement: pixels become twips again under the same keys, so a key
    // changed here has to change there.
    settings.setValue(QStringLiteral("MainForm/Top"), QString::number(twips(bounds.top())));
    settings.setValue(QStringLiteral("MainForm/Left"), QString::number(twips(bounds.left())));
    settings.setValue(QStringLiteral("MainForm/Height"), QString::number(twips(bounds.height())));
    settings.setValue(QStringLiteral("MainForm/Width"), QString::number(twips(bounds.width())));
    settings.setValue(QStringLiteral("MainForm/WindowState"), QStringLiteral("0"));
}

// Closes in steps that depend on one another: owned windows, the question about unsaved changes,
// silence, placement, and at last the engine. Cancelling the question ends it before anything is
// stopped or saved.
void frmTabulon::closeEvent(QCloseEvent* event) {
    if (bSecondInstance_ || Closed_) {
        event->accept();
        return;
    }
    // The note review window and the properties dialog are windows owned by this one.
    emit closingWindows();
    // findChildren returns a finished list, and children that are not windows of their own are
    // passed over by isWindow.
    for (QWidget* owned : findChildren<QWidget*>())
        if (owned->isWindow() && owned->isVisible()) owned->close();
    // The loop plays on under the unsaved-changes question, and after Cancel.
    if (!FileCommands_->NoUnSaved()) {
        event->ignore();
        return;
    }
    // Only now is the decision final, so the loop may stop.
    StopAll();
    Jack_->close();
    savePlacement();
    QElapsedTimer waited;
    waited.start();
    // Waits until the engine's timers have run out, for two seconds at most, so that a hanging
    // timer cannot keep the window open. Events are handled meanwhile because notices from the
    // engine's thread are queued to this one.
    while (prop_num_timers() > 0 && waited.elapsed() <= 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Cleared before the sign-off, so that a late notice does not reach a window that is closing.
    gPositionTarget.Clear(this);
    dll_signoff();
    // A further close event and the destructor see this and do not shut the engine down a second
    // time.
    Closed_ = true;
    Timer1->stop();
    event->accept();
}

// ---- Transport --------------------------------------------------------------------------

void frmTabulon::StopAll() { stopLoop(&play_stop); }

// The stop for an edit that starts the loop again at once. It leaves RestartPending_ set, so that
// a ChangeLoop nested in the edit stops the same way; a start that goes ahead or a full stop
// clears it.
void frmTabulon::StopForRestart() { stopLoop(&play_stop_for_restart); }

// Shared by both stops; the argument is the engine function to call. Callers that want to restart
// must read bMasterPlaying_ beforehand, as it is false afterwards.
void frmTabulon::stopLoop(int32_t (*stop)()) {
    // Released first, because the silence that follows is wanted and must not be taken for a
    // device that has stopped.
    Watchdog_->release();
    // Through JACK the loop goes silent once this event is done, unless it starts again
    // first: an edit's new mix then takes over where the loop stands.
    if (UsingJack())
        Jack_->stop();
    else
        stop();
    // Recorded through JACK as well, where the two stops make the same call.
    RestartPending_ = stop == &play_stop_for_restart;
    // Makes notices already queued out of date: showPosition drops those with an older count, so
    // the marker cannot come back after StopPlay.
    PositionGeneration_.fetch_add(1);
    PosDisplay1_->StopPlay();
    bMasterPlaying_ = false;
}

// Silences the loop like StopAll but leaves bMasterPlaying_ alone, so that code asking later still
// finds the loop counted as playing and can start it again.
void frmTabulon::StopSound() {
    Watchdog_->release();
    if (UsingJack())
        Jack_->stop();
    else
        play_stop();
    RestartPending_ = false;
    PositionGeneration_.fetch_add(1);
    PosDisplay1_->StopPlay();
}

// Brings the mix up to date, sets the level reference and starts the loop through JACK or the
// sound card. Only the bar is used. Callers stop a running loop first; if the start fails, a
// message is shown and the loop stays stopped.
void frmTabulon::StartMaster(int16_t bar, int16_t beat, int16_t tick) {
    (void)beat;
    (void)tick;
    // An edit only marks the mix as changed; the costly rebuild waits until here, so several edits
    // in a row cost one rebuild.
    if (Reverb_.MasterChanged()) {
        DisableForm();
        try {
            Reverb_.UpdateReverb(*StatusBar1_, Song_.UnitDelay());
        } catch (const OutOfMemoryError& e) {
            // The form is enabled before the message and the return, otherwise the window would
            // stay locked with a wait cursor.
            EnableForm();
            Messages().ShowMessage("The loop cannot start: " + std::string(e.what()) + ".", MessageButtons::OKWarning,
                                   kMessageTitle);
            return;
        }
        EnableForm();
    }
    RestartPending_ = false;
    // Must come before the start: the reference depends on which layers are muted now.
    SteadyLevelOption::apply(*this);
    // Notices of an earlier run that are still on their way belong to it, not to this start.
    PositionGeneration_.fetch_add(1);
    if (UsingJack()) {
        // The transport (or the loop's own clock) decides where the loop stands: the bar
        // asked for does not move it.
        if (!startJack()) return;
        bMasterPlaying_ = true;
        if (auto* meter = findChild<QLabel*>(QStringLiteral("lblLimiter"))) SteadyLevelOption::showMeter(*meter);
        return;
    }
    int32_t result;
    // Bars 2 to Bars() start at that bar; anything else starts the loop from its beginning. With 4
    // bars, bar 3 goes to play_start_at, while bars 1 and 5 go to play_start.
    if (bar > 1 && bar <= Song_.Bars())
        result = play_start_at(Song_.Bars(), Song_.BeatsPerBar(), Song_.GetAbsPos(bar, 1, 1));
    else
        result = play_start(Song_.Bars(), Song_.BeatsPerBar());
    if (result != 0)
        Messages().ShowMessage("Couldn't open wave output device.", MessageButtons::OKWarning, kMessageTitle);
    else {
        // Set only after the engine has accepted the start, so a failure does not leave the loop
        // counted as playing.
        bMasterPlaying_ = true;
        if (auto* meter = findChild<QLabel*>(QStringLiteral("lblLimiter"))) SteadyLevelOption::showMeter(*meter);
        // A tempo below 1 would divide by zero in the next line.
        const int tempo = std::max<int>(1, Song_.Tempo());
        // Rounded up, so that the watchdog never expects a beat too early: at tempo 130 a beat
        // lasts 461.5 ms and 462 is passed, at 120 it is exactly 500.
        Watchdog_->watch((60000 + tempo - 1) / tempo);  // a beat, in whole milliseconds
    }
}

// AudioOutput_ is null until the constructor has made it; a stop before that goes to the sound
// card engine.
bool frmTabulon::UsingJack() const { return AudioOutput_ && AudioOutput_->Settings().jack; }

// Hands the current loop to the JACK client and tells whether it plays. A refusal by play() and an
// exception while the loop is gathered end in the same clean-up, with the reason in error.
bool frmTabulon::startJack() {
    std::string error;
    try {
        // MidiExport_ is made late in the constructor; without it there are no layers to hand
        // over.
        const std::vector<LayerToSave> layers = MidiExport_ ? MidiExport_->LayersToExport() : std::vector<LayerToSave>{};
        if (Jack_->play(currentLoop(Song_, LoopInfo1_, layers), AudioOutput_->Settings(), error)) return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The ordinary stop takes effect when the current event is done, but the message box opens
    // inside that event; stopNow does not wait.
    Jack_->stopNow();
    lblJackStatus->hide();
    Messages().ShowMessage("The loop cannot play through JACK: " + error +
                               ". Start a JACK server (jackd, or PipeWire's JACK) and press Play again, or choose "
                               "Options > Audio Output > Sound Card.",
                           MessageButtons::OKWarning, kMessageTitle);
    return false;
}

// The client's phase as the loop display's bar and beat; the marker shows only while the
// loop sounds (following the transport: while it rolls).
void frmTabulon::showJackPosition(double beat, bool playing) {
    // A report may still arrive after a stop, or while the transport stands; the marker then goes.
    if (!bMasterPlaying_ || !playing) {
        if (!PosDisplay1_->PlayMarks().empty()) PosDisplay1_->StopPlay();
        return;
    }
    const int beatsPerBar = std::max<int>(1, Song_.BeatsPerBar());
    // With 4 beats to the bar, beat 5.7 gives whole 5, so bar 5 / 4 + 1 = 2 and beat 5 % 4 + 1 =
    // 2. A negative position counts as the first beat.
    const int whole = std::max(0, int(std::floor(beat)));
    const auto bar = int16_t(whole / beatsPerBar + 1), beatInBar = int16_t(whole % beatsPerBar + 1);
    // Empty marks mean that the marker is not shown yet, so it has to be started before it can be
    // moved.
    if (PosDisplay1_->PlayMarks().empty())
        PosDisplay1_->StartPlay(bar, beatInBar, 1);
    else if (bar != PosDisplay1_->PlayBar() || beatInBar != PosDisplay1_->PlayBeat())
        PosDisplay1_->MoveBeat(bar, beatInBar);
    else
        return;
    emit positionShown(PosDisplay1_->PlayBar(), PosDisplay1_->PlayBeat());
}

// The loop and the labels are put in order before the message, since the box runs its own event
// loop and the window should already show the loop as stopped.
void frmTabulon::jackServerLost() {
    StopAll();
    lblJackStatus->hide();
    Messages().ShowMessage("The JACK server stopped: it no longer plays the loop. Nothing is lost; press Play "
                           "once a JACK server runs again.",
                           MessageButtons::OKWarning, kMessageTitle);
}

void frmTabulon::audioOutputChanged(const AudioOutputSettings& before) {
    const AudioOutputSettings& now = AudioOutput_->Settings();
    // Neither the output nor the connecting has changed, so the loop need not be interrupted.
    if (before.jack == now.jack && before.connectAutomatically == now.connectAutomatically) {
        // How the open client follows the transport: it takes that over at once.
        Jack_->follow(now);
        return;
    }
    // Another output, or other connections: the loop moves to a fresh client or the card.
    const bool wasPlaying = bMasterPlaying_;
    // The client is closed, not just stopped, so that the next start opens a fresh one with the
    // new settings. The rest repeats by hand what stopLoop does to the state.
    if (before.jack) {
        Watchdog_->release();
        Jack_->close();
        PositionGeneration_.fetch_add(1);
        PosDisplay1_->StopPlay();
        bMasterPlaying_ = false;
        RestartPending_ = false;
    } else {
        StopAll();
    }
    lblJackStatus->hide();
    if (wasPlaying) StartMaster(1, 1, 1);
}

// Called when the watchdog finds that position reports stay away. The stop comes first, so that
// Play begins again from a clean state.
void frmTabulon::soundDeviceStopped() {
    StopAll();
    Messages().ShowMessage("The sound device stopped: it no longer plays the loop (the sound server may have "
                           "ended, or the device is gone). Press Play to open it again.",
                           MessageButtons::OKWarning, kMessageTitle);
}

// The frame for edits of the sounding loop: stop, change, mark, restart if it played. The change
// itself must not start the loop. mixChanged false spares the rebuild of the mix; documentChanged
// false leaves the saved state to the caller.
void frmTabulon::ChangeLoop(const std::function<void()>& change, bool mixChanged, bool documentChanged) {
    const bool wasPlaying = bMasterPlaying_;
    // A change made inside another one that stopped for a restart (the review's own
    // changes while a layer's add is under way) keeps the device open for that restart.
    if (wasPlaying || RestartPending_)
        StopForRestart();
    else
        StopAll();
    change();
    // Marked before the restart, because StartMaster rebuilds the mix only when it is marked as
    // changed.
    if (mixChanged) Reverb_.setMasterChanged(true);
    if (documentChanged) setFileSaved(false);
    // The restart is from bar 1, wherever the loop was.
    if (wasPlaying) StartMaster(1, 1, 1);
}

void frmTabulon::DisableForm() {
    // Qt stacks override cursors, so a second call must not push another one. Calls are not
    // counted: the first EnableForm ends the wait state, however many DisableForm calls went
    // before.
    if (!FormDisabled_) QApplication::setOverrideCursor(Qt::WaitCursor);
    FormDisabled_ = true;
    setEnabled(false);
}

void frmTabulon::EnableForm() {
    // Restored only if DisableForm has set it, so extra calls do not take away a cursor set
    // elsewhere.
    if (FormDisabled_) QApplication::restoreOverrideCursor();
    FormDisabled_ = false;
    setEnabled(true);
}

// The saved state has no copy in the window: it is read from and written to the history, which
// also tells the caption.
bool frmTabulon::bFileSaved() const { return History_->Saved(); }

void frmTabulon::setFileSaved(bool saved) { History_->setSaved(saved); }

void frmTabulon::RecordChange(QUndoCommand* change) { History_->Record(change); }

// Runs the change of an undo or redo step. A note under review is settled first, so that the step
// meets the layers in a settled state. The document is not marked as changed here; whether it is
// saved follows from the history.
void frmTabulon::ReplayChange(const std::function<void()>& change) {
    History_->Replaying([&] {
        DealWithMe();
        DisableForm();
        ChangeLoop(change, true, false);
        EnableForm();
    });
}

void frmTabulon::ClearHistory() { History_->Clear(); }

void frmTabulon::AsOneStep(const std::function<void()>& steps) { History_->AsOneStep(steps); }

void frmTabulon::AsOneChange(const QString& text, const std::function<void()>& steps) {
    // The steps run now, and the changes they would have recorded are gathered instead.
    std::vector<std::unique_ptr<QUndoCommand>> changes = History_->Collecting(steps);
    // A single change keeps its own text and needs no group; several are joined under the given
    // text, and none records nothing. release() passes the ownership on to the history.
    if (changes.size() == 1)
        History_->Record(changes.front().release());
    else if (!changes.empty())
        History_->Record(new ChangeGroup(*this, text, std::move(changes)));
}

bool frmTabulon::ShowTips() const { return mnuShowTips->isChecked(); }

// ---- What the document commands read and run ------------------------------------------

bool frmTabulon::BeatClicksChecked() const { return mnuClicks->isChecked(); }
// Goes through the click handler, since the clicks are part of the mix and the loop has to be
// rebuilt. The two note options only flip their marks, as they matter at the next proposal.
void frmTabulon::ToggleBeatClicks() { mnuClicks_Click(); }
bool frmTabulon::NormalNotesChecked() const { return mnuNormalNotes->isChecked(); }
// setChecked does not emit triggered, so this records no new change. OptionChange depends on that
// when it uses the toggle to undo and redo.
void frmTabulon::ToggleNormalNotes() { mnuNormalNotes->setChecked(!mnuNormalNotes->isChecked()); }
bool frmTabulon::SingleNotesChecked() const { return mnuSingleNotes->isChecked(); }
void frmTabulon::ToggleSingleNotes() { mnuSingleNotes->setChecked(!mnuSingleNotes->isChecked()); }
bool frmTabulon::ReverbSwitchedOn() const { return chkReverb->Value(); }

bool frmTabulon::ReverbItemChecked(int16_t item) const {
    // kReverbOff stands for the Off item; any other number outside the presets is answered with
    // false.
    if (item == kReverbOff) return mnuNoReverb->isChecked();
    return item >= 0 && item < kReverbPresetCount && mnuReverb[item]->isChecked();
}

// Does what the menu item does but records nothing, as the recording sits in the connections of
// wireReverb. A number outside the presets is ignored by mnuReverb_Click.
void frmTabulon::RunReverbItem(int16_t item) {
    if (item == kReverbOff)
        mnuNoReverb_Click();
    else
        mnuReverb_Click(item);
}

void frmTabulon::setReverbToolTip(const QString& tip) { chkReverb->setToolTip(tip); }

void frmTabulon::ShowRhythmCaptions(const QString& tempoInfo, const QString& title) {
    lblTempoInfo->setText(tempoInfo);
    lblTempoInfo->adjustSize();
    lblTitle->setText(title);
    // The title's tooltip is the quoted title alone.
    static const QString kTitlePrefix = QStringLiteral("Title  :  ");
    // Cuts the fixed beginning off: from Title  :  "Samba" only "Samba" with its quotes is left. A
    // caption without that beginning is used whole.
    lblTitle->setToolTip(title.startsWith(kTitlePrefix) ? title.mid(kTitlePrefix.size()) : title);
}

void frmTabulon::setRandomNoteEnabled(bool enabled) { cmdAddRandomNote->setEnabled(enabled); }

void frmTabulon::setLayers(LayerAccess* layers) {
    // Null brings back the window's own panel. handleKey compares the two pointers, because some
    // keys need functions that only the panel has.
    Layers_ = layers != nullptr ? layers : LayerPanel_;
    SetTrackTray();
}

void frmTabulon::wireTransport() {
    connect(cmdPlay, &QToolButton::clicked, this, &frmTabulon::cmdPlay_Click);
    connect(cmdStop, &QToolButton::clicked, this, &frmTabulon::cmdStop_Click);
    connect(Watchdog_, &PlaybackWatchdog::deviceStopped, this, &frmTabulon::soundDeviceStopped);
    connect(Jack_, &JackPlayback::positionChanged, this, &frmTabulon::showJackPosition);
    connect(Jack_, &JackPlayback::statusChanged, this, [this](const QString& text) {
        lblJackStatus->setText(text);
        // The client may report while the loop is stopped; the text is kept, but the label stays
        // hidden.
        lblJackStatus->setVisible(bMasterPlaying_);
    });
    connect(Jack_, &JackPlayback::serverLost, this, &frmTabulon::jackServerLost);
    connect(PosDisplay1_, &LoopDisplay::barPlayClicked, this, [this](int16_t index) {
        StopAll();
        // The display counts bars from 0 and StartMaster from 1: a click on the third bar gives
        // index 2 and starts bar 3.
        StartMaster(int16_t(index + 1), 1, 1);
    });
    connect(mnuClicks, &QAction::triggered, this, [this] {
        // A checkable action flips its own mark when chosen; the handler does that itself.
        mnuClicks->setChecked(!mnuClicks->isChecked());
        mnuClicks_Click();
        // Recorded here and not in mnuClicks_Click, which ToggleBeatClicks also runs; recording
        // there would add a step each time that toggle is used.
        RecordChange(new BeatClicksChange(*this, mnuClicks->isChecked()));
    });
    connect(ncbMetro, &GroupCheck::stateChanged, this, [this](bool value) {
        // Compared before and after, so that a signal that finds the menu already in the same
        // state records nothing.
        const bool before = mnuClicks->isChecked();
        ncbMetro_StateChange(value);
        if (mnuClicks->isChecked() != before) RecordChange(new BeatClicksChange(*this, mnuClicks->isChecked()));
    });
    connect(Timer1, &QTimer::timeout, this, &frmTabulon::Timer1_Timer);
    // The document keeps the two proposal options: choosing one is a change of the rhythm.
    connect(mnuNormalNotes, &QAction::triggered, this, [this](bool on) {
        // The change gets a way to read the option and a way to flip it, so that replaying can
        // compare first and flip only if needed.
        RecordChange(new OptionChange(
            *this, QStringLiteral("Normal Notes"), on, [this] { return NormalNotesChecked(); },
            [this] { ToggleNormalNotes(); }));
    });
    connect(mnuSingleNotes, &QAction::triggered, this, [this](bool on) {
        RecordChange(new OptionChange(
            *this, QStringLiteral("Single Notes"), on, [this] { return SingleNotesChecked(); },
            [this] { ToggleSingleNotes(); }));
    });
}

void frmTabulon::cmdPlay_Click() {
    StopAll();
    StartMaster(1, 1, 1);
    // Puts the focus where no control takes Space or the arrow keys, so that they reach the
    // window.
    picLayout->setFocus();
}

void frmTabulon::cmdStop_Click() {
    StopAll();
    picLayout->setFocus();
}

void frmTabulon::mnuClicks_Click() {
    const bool wasPlaying = bMasterPlaying_;
    StopAll();
    // Flips the menu mark first; the button and the song then take their value from it, so the
    // three agree.
    mnuClicks->setChecked(!mnuClicks->isChecked());
    ncbMetro->setValue(mnuClicks->isChecked());
    Song_.setMetronomeOn(mnuClicks->isChecked());
    // The clicks are mixed into the loop, so they appear or vanish only after a rebuild.
    Reverb_.setMasterChanged(true);
    if (wasPlaying) StartMaster(1, 1, 1);
}

// The same step taken from the button. It already has its new value, so just the menu and the song
// follow.
void frmTabulon::ncbMetro_StateChange(bool value) {
    const bool wasPlaying = bMasterPlaying_;
    StopAll();
    mnuClicks->setChecked(value);
    Song_.setMetronomeOn(value);
    Reverb_.setMasterChanged(true);
    if (wasPlaying) StartMaster(1, 1, 1);
}

void frmTabulon::Timer1_Timer() {
    // One phase for all pointers, sent with the signal, so that those of the panel and the review
    // window cannot drift apart.
    LayerPointerVisible_ = !LayerPointerVisible_;
    emit pointersBlinked(LayerPointerVisible_);
}

// The engine takes a plain function, so this is static and finds its window through
// gPositionTarget.
void frmTabulon::EngineCallback(int32_t bar, int32_t beat) {
    gPositionTarget.Deliver(bar, beat);
}

// Notices are stamped with the stop count when they arrive. On the window's own thread (the
// start notice inside play_start) the display moves at once; from the engine's thread the
// notice is queued to the window's thread, where queued calls run in the order they came.
void frmTabulon::relayPosition(int32_t bar, int32_t beat) {
    // Reported before anything else and on whichever thread calls, so that a busy window does not
    // look like a device that has stopped.
    Watchdog_->reportArrived();
    // Taken on arrival, not when the queued call runs: a stop in between then makes the notice out
    // of date. The counter is atomic because the engine's thread reads it while this window's
    // thread raises it.
    const uint64_t generation = PositionGeneration_.load();
    if (QThread::currentThread() == thread()) {
        showPosition(generation, bar, beat);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, generation, bar, beat] { showPosition(generation, bar, beat); }, Qt::QueuedConnection);
}

void frmTabulon::showPosition(uint64_t generation, int32_t bar, int32_t beat) {
    if (generation != PositionGeneration_.load()) return;  // taken before a stop
    // Bar 999999 marks a start notice, in which the second number is the bar: (999999, 3) puts the
    // marker on bar 3, beat 1. Other notices are taken as bar and beat.
    if (bar == 999999)
        PosDisplay1_->StartPlay(int16_t(beat), 1, 1);
    else
        PosDisplay1_->MoveBeat(int16_t(bar), int16_t(beat));
    emit positionShown(PosDisplay1_->PlayBar(), PosDisplay1_->PlayBeat());
}

// ---- Reverb -----------------------------------------------------------------------------

void frmTabulon::wireReverb() {
    // Each choice the user makes is recorded with the reverb as it was before.
    auto recorded = [this](const std::function<void()>& choice) {
        // The state is compared around the choice, so choosing what is already set leaves no step
        // to undo. The lambda is local to this method, which is why the connections below keep a
        // copy of it.
        const ReverbState before = ReverbState::Of(*this);
        choice();
        const ReverbState after = ReverbState::Of(*this);
        if (!(before == after)) RecordChange(new ReverbChange(*this, before, after));
    };
    connect(mnuNoReverb, &QAction::triggered, this, [this, recorded] {
        // A checkable action flips its own mark when chosen; the handler decides the marks.
        mnuNoReverb->setChecked(!mnuNoReverb->isChecked());
        recorded([this] { mnuNoReverb_Click(); });
    });
    for (int16_t i = 0; i < kReverbPresetCount; ++i) {
        connect(mnuReverb[i], &QAction::triggered, this, [this, i, recorded] {
            // Takes back the flip Qt has made. Without it mnuReverb_Click would find the item
            // checked, take the preset for already chosen and return.
            mnuReverb[i]->setChecked(!mnuReverb[i]->isChecked());
            recorded([this, i] { mnuReverb_Click(i); });
        });
    }
    connect(chkReverb, &GroupCheck::stateChanged, this,
            [this, recorded](bool value) { recorded([this, value] { chkReverb_StateChange(value); }); });
}

void frmTabulon::mnuNoReverb_Click() {
    // Already off: no stop, no rebuild.
    if (mnuNoReverb->isChecked()) return;
    const bool wasPlaying = bMasterPlaying_;
    StopAll();
    mnuNoReverb->setChecked(true);
    for (QAction* entry : mnuReverb) entry->setChecked(false);
    chkReverb->setValue(false);
    // ReverbTypeIndex_ is left as it is, so that the reverb button can bring the last preset back.
    Reverb_.setMasterChanged(true);
    Reverb_.setReverbOn(false);
    if (wasPlaying) StartMaster(1, 1, 1);
}

// Switches to one preset: marks, button, tooltip and reverb settings change together while the
// loop is stopped. An index out of range or the preset already chosen changes nothing.
void frmTabulon::mnuReverb_Click(int16_t index) {
    if (index < 0 || index >= kReverbPresetCount || mnuReverb[index]->isChecked()) return;
    const bool wasPlaying = bMasterPlaying_;
    StopAll();
    mnuNoReverb->setChecked(false);
    // Sets every mark, so the one of the preset used before goes off in the same pass.
    for (int16_t i = 0; i < kReverbPresetCount; ++i) mnuReverb[i]->setChecked(i == index);
    chkReverb->setValue(true);
    chkReverb->setToolTip(QStringLiteral("Reverb (%1)").arg(mnuReverb[index]->text()));
    SetReverbPreset(Reverb_, index);
    Reverb_.setMasterChanged(true);
    Reverb_.setReverbOn(true);
    ReverbTypeIndex_ = index;
    if (wasPlaying) StartMaster(1, 1, 1);
}

void frmTabulon::chkReverb_StateChange(bool value) {
    if (!value) {
        mnuNoReverb_Click();
        return;
    }
    // Falls back to the first preset if the remembered number is not one of the list.
    const int16_t index = ReverbTypeIndex_ >= 0 && ReverbTypeIndex_ < kReverbPresetCount ? ReverbTypeIndex_ : 0;
    // With the preset's mark already on, mnuReverb_Click would return without doing anything, so
    // the reverb is switched on here directly.
    if (mnuReverb[index]->isChecked()) {
        const bool wasPlaying = bMasterPlaying_;
        StopAll();
        Reverb_.setMasterChanged(true);
        Reverb_.setReverbOn(true);
        if (wasPlaying) StartMaster(1, 1, 1);
    } else {
        mnuReverb_Click(index);
    }
}

// ---- Document commands ------------------------------------------------------------------

void frmTabulon::wireFileCommands() {
    // Takes a function and not the path itself, because the open document changes during the
    // program's life; the export command for MIDI does the same.
    RecordCommand_ = std::make_unique<RecordCommand>(*this, [this] { return FileCommands_->CurrentFile(); });
    PropertiesCommand_ = std::make_unique<PropertiesCommand>(*this, *FileCommands_);
    // Joins a tool button and its menu item to one handler, so that they cannot come to differ;
    // either may be null, as for Save As, which has no button.
    auto both = [this](QToolButton* button, QAction* item, auto handler) {
        if (button) connect(button, &QToolButton::clicked, this, handler);
        if (item) connect(item, &QAction::triggered, this, handler);
    };
    both(cmdNew, mnuNew, [this] { PropertiesCommand_->NewCommand(); });
    both(cmdOpen, mnuOpen, [this] { FileCommands_->OpenFile(QString::fromLatin1(FileCommands::kNoFile)); });
    both(cmdSave, mnuSave, [this] { FileCommands_->SaveFile(false); });
    both(nullptr, mnuSaveAs, [this] { FileCommands_->SaveFile(true); });
    both(cmdRecord, mnuRecord, [this] { RecordCommand_->cmdRecord_Click(); });
    both(cmdProperties, mnuProperties, [this] { PropertiesCommand_->PropertiesCommandClick(); });
}

// ---- MIDI export -----------------------------------------------------------------------

// "Export &MIDI..." under the record command; the proposed name follows the open document.
void frmTabulon::wireMidiExport() {
    MidiExport_ = std::make_unique<MidiExportCommand>(*this, [this] { return FileCommands_->CurrentFile(); });
    mnuExportMidi = MidiExport_->addMenuItem(*mnuFile, mnuRecord);
}

// ---- Taking the loop into other programs -----------------------------------------------

// The drag handle in the tool row, a grip on every layer strip, "Copy Loop as File" and
// "Export Layers..." under the MIDI export, "Drag Length" under the steady level option.
void frmTabulon::wireLoopDrag() {
    LoopDrag_ = std::make_unique<LoopDragCommands>(*this);
    cmdDragLoop = LoopDrag_->makeHandle(centralWidget());
    cmdDragLoop->setGeometry(rectTw(2760, 120, 375, 375));
    // The items are placed after the MIDI export and the steady level option, so both must already
    // be in their menus.
    LoopDrag_->addFileItems(*mnuFile, mnuExportMidi);
    LoopDrag_->addDragLengthMenu(*mnuOptions, mnuSteadyLevel);
    if (LayerPanel_ != nullptr)
        LayerPanel_->setStripAddOn([this](TrackController& strip) {
            LoopDrag_->makeGrip(strip)->setGeometry(rectTw(255, 0, 165, 300));
        });
}

// ---- Guided proposals ------------------------------------------------------------------

// "&Guided Proposals" under the two proposal options. The choice is the proposer the
// proposal commands are given; the item only switches what it proposes with.
void frmTabulon::wireProposerChoice() {
    mnuGuidedProposals = Proposers_->addMenuItem(*mnuOptions, mnuSingleNotes);
    if (Proposals_ != nullptr) Proposals_->setProposer(*Proposers_);
    // "&Humanise Proposals" under it: loosens what either proposer proposes.
    if (Proposals_ != nullptr) {
        Humanise_ = std::make_unique<HumaniseOption>(*Proposals_);
        mnuHumaniseProposals = Humanise_->addMenuItem(*mnuOptions, mnuGuidedProposals);
    }
}

// ---- Window commands, keys, layout ------------------------------------------------------

void frmTabulon::wireWindowCommands() {
    // Goes through close(), so that leaving by the menu asks about unsaved changes just as the
    // title bar's button does.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    // Every new structure (new, opened or changed rhythm) gives the loop display a new
    // height, and the panels below it move with it.
    connect(PosDisplay1_, &LoopDisplay::structureChanged, this, &frmTabulon::ResizeFormElements);
    connect(mnuShowTips, &QAction::triggered, this, [this](bool on) {
        // Written at once, not at closing; load() reads it at the next start.
        programSettings().setValue(QStringLiteral("HelpOptions/StartTips"),
                                   on ? QStringLiteral("True") : QStringLiteral("False"));
        emit tipsOptionChanged(on);
    });
}

// Every key pressed in the window and not taken by the control that had the focus (the
// window's controls leave these keys to it) arrives here once; it acts when it is released.
void frmTabulon::keyPressEvent(QKeyEvent* event) {
    // A held key sends repeated presses; just the first one counts, so holding Space does not
    // toggle the loop again and again.
    if (!event->isAutoRepeat()) {
        PressedKey_ = event->key();
        // Taken at the press, since the modifier may be let go before the key is. Shift does not
        // count: Shift+P still is a plain P.
        PressedPlain_ = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    QMainWindow::keyPressEvent(event);
}

void frmTabulon::keyReleaseEvent(QKeyEvent* event) {
    // Some systems send a release for each repeat as well; acting on those would run the command
    // while the key is still down.
    if (event->isAutoRepeat()) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    // A release whose press went to another window (which may have closed on it) is not ours.
    const bool pressedHere = PressedKey_ == event->key();
    // Used up before the command runs, because the command may open a message box that handles
    // further key events.
    PressedKey_ = 0;
    if (pressedHere) handleKey(event->key());
    event->accept();
}

// Runs the command of a released key; the items of the Layer menu call it too. P, M and S need a
// press without Ctrl, Alt or Meta, so that combinations such as Ctrl+S do not also solo a layer.
void frmTabulon::handleKey(int key) {
    switch (key) {
    case Qt::Key_Delete:
        // A note under review goes before any layer does.
        if (frmMutant_ != nullptr && frmMutant_->isVisible() && frmMutant_->cmdDestroyNote()->isEnabled())
            frmMutant_->cmdDestroyNote()->click();
        else if (!Layers().AllLayersMuted())
            Layers().DeleteSelectedLayer();
        break;
    case Qt::Key_Space:
        if (bMasterPlaying_)
            StopAll();
        else
            StartMaster(1, 1, 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // The next heard layer that way becomes the selected one; without one the strips
        // scroll by a row.
        const int step = key == Qt::Key_Down ? 1 : -1;
        // The panel moves the selection if it finds a neighbour. With other layers set by
        // setLayers, or without a neighbour, the strips scroll instead.
        if (Layers_ == LayerPanel_ && LayerPanel_->SelectNeighbour(step)) break;
        const int row = scrTracks->value() + step;
        // The bar keeps its old maximum when it is disabled, so the range alone does not tell
        // whether there is something to scroll.
        if (scrTracks->isEnabled() && row >= scrTracks->minimum() && row <= scrTracks->maximum()) scrTracks->setValue(row);
        break;
    }
    case Qt::Key_P:
        // The selected layer is numbered from 1; 0 means that there is none to propose on.
        if (PressedPlain_ && Layers().SelectedLayer() > 0) Proposals_->AddNoteToLayer(Layers().SelectedLayer());
        break;
    case Qt::Key_M:
        if (PressedPlain_ && Layers_ == LayerPanel_) LayerPanel_->MuteSelectedLayer();
        break;
    case Qt::Key_S:
        if (PressedPlain_ && Layers_ == LayerPanel_) LayerPanel_->SoloSelectedLayer();
        break;
    default:
        break;
    }
}

void frmTabulon::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ResizeFormElements();
}

void frmTabulon::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The event comes again each time the window is shown; the size is fitted once, so that a size
    // the user has set later stays.
    if (FirstShown_) return;
    FirstShown_ = true;
    if (!SizeStored_) fitToLayers();
}

// Makes the window higher when not all strips fit, and does nothing otherwise. It runs at the
// first showing, after a fresh layout, because it measures the panel.
void frmTabulon::fitToLayers() {
    ResizeFormElements();
    const int row = px(375);
    const int rows = row > 0 ? (innerHeight(picTracks) - picTrackHeader->height()) / row : 0;
    const int inUse = Layers_ ? Layers_->LayerCount() + 1 : 1;
    QScreen* screen = this->screen();
    if (rows >= inUse || !screen) return;
    // Adds the missing rows: with 5 rows visible and 8 strips in use the window grows by 3 rows.
    // PlaceWindow then gets the free screen area to place the larger window in.
    const QSize wanted(width(), height() + (inUse - rows) * row);
    setGeometry(PlaceWindow(std::nullopt, wanted, ExpectedFrame(*this), screen->availableGeometry()));
}

void frmTabulon::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Every caption carries the place of the unsaved mark.
    if (event->type() == QEvent::WindowTitleChange && !windowTitle().endsWith(QStringLiteral("[*]")))
        setWindowTitle(windowTitle() + QStringLiteral("[*]"));
    // Maximising and restoring change the room available; a minimised window has none worth laying
    // out.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) ResizeFormElements();
}

// Lays the window out from top to bottom: the rhythm panel takes the height of its display, the
// layers panel the rest above the status bar. Each step reads sizes set by the one before, so
// frames come before their contents.
void frmTabulon::ResizeFormElements() {
    if (isMinimized() || centralWidget() == nullptr) return;
    const int W = centralWidget()->width();
    const int H = centralWidget()->height();
    const int gap = px(90);

    // The left margin is repeated on the right, hence twice x taken off the width.
    picLayout->setGeometry(picLayout->x(), picLayout->y(), W - 2 * picLayout->x(),
                           PosDisplay1_->y() + PosDisplay1_->height() + 2 * frameBorder(picLayout));
    PosDisplay1_->resize(innerWidth(picLayout) - PosDisplay1_->x(), PosDisplay1_->height());
    cmdLoop->setGeometry(0, 0, innerWidth(picLayout), cmdLoop->height());
    picLoop->setGeometry(px(30), px(30), cmdLoop->width() - px(60), picLoop->height());

    const int tracksTop = picLayout->y() + picLayout->height() + gap;
    // What is left after the status bar and a gap on each side of it: with H 600, tracksTop 200,
    // gap 6 and a bar 17 high, 600 - 200 - 6 - 23 = 371. The bar then lies at 577 and ends at 594,
    // 6 above the edge.
    picTracks->setGeometry(picTracks->x(), tracksTop, W - 2 * picTracks->x(),
                           H - tracksTop - gap - (StatusBar1_->height() + gap));
    // Ends flush with the right edge of the layers panel; the JACK text begins at its left edge on
    // the same line.
    StatusBar1_->move(picTracks->x() + picTracks->width() - StatusBar1_->width(),
                      picTracks->y() + picTracks->height() + gap);
    lblJackStatus->move(picTracks->x(), StatusBar1_->y());

    cmdHeader->setGeometry(0, 0, innerWidth(picTracks), picTrackHeader->height() + px(60));
    picTrackHeader->setGeometry(px(30), px(30), cmdHeader->width() - px(60), picTrackHeader->height());
    scrTracks->setGeometry(innerWidth(picTracks) - scrTracks->width(), cmdHeader->height(), scrTracks->width(),
                           innerHeight(picTracks) - cmdHeader->height());
    // Leaves the scroll bar's width free even while the bar is hidden, so that the strips do not
    // change width when it appears.
    picTrackBed->setGeometry(0, picTrackBed->y(), innerWidth(picTracks) - scrTracks->width(), picTrackBed->height());
    // Strips measure in twips, so the pixel width is turned back before it is handed on.
    for (TrackController* strip : picTrackBed->findChildren<TrackController*>(Qt::FindDirectChildrenOnly))
        strip->setWidth(float(twips(picTrackBed->contentsRect().width())));

    // Follows the resizing of picTracks, from whose height it counts the visible rows.
    SetTrackTray();
    applyMinimumSize();

    // The column captions are centred over the controls of the first strip found. Strips widen
    // with the window and their controls may move, so this comes after their width is set; without
    // a strip the captions stay.
    if (auto* strip = picTrackBed->findChild<TrackController*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto centre = [](QLabel* label, float centreTwips) {
            label->move(px(centreTwips) - label->width() / 2, label->y());
        };
        centre(lblInstrument, strip->CTRInstrument());
        centre(lblVolume, strip->CTRVolume());
        centre(lblBalance, strip->CTRPan());
        centre(lblMute, strip->CTRMute());
        centre(lblSolo, strip->CTRSolo());
    }
}

// Adjusts the scroll bar to the number of strips. It has to run again whenever the panel's height
// or the number of layers changes.
void frmTabulon::SetTrackTray() {
    // A layout can be asked for before wireLayers has set Layers_; there is nothing to count then.
    if (scrTracks == nullptr || Layers_ == nullptr) return;
    // Whole rows only: a strip that is cut off at the lower edge does not count as visible.
    const int rows = px(375) > 0 ? (innerHeight(picTracks) - picTrackHeader->height()) / px(375) : 0;
    const int inUse = Layers_->LayerCount() + 1;  // the layers and the empty strip
    if (rows < inUse) {
        // The bar counts in rows: 5 visible and 8 in use give a maximum of 3, the number of rows
        // above the first visible one at the very end.
        scrTracks->setMaximum(inUse - rows);
        scrTracks->setEnabled(true);
    } else {
        // Back to the top before the bar goes, otherwise the first strips would stay scrolled out
        // of sight with no means to reach them.
        scrTracks->setValue(0);
        scrTracks->setEnabled(false);
    }
    // Nothing to scroll: no scroll bar.
    scrTracks->setVisible(rows < inUse);
}

void frmTabulon::applyMinimumSize() {
    // Room for the whole loop display and one layer strip below the layers' header.
    const int gap = px(90);
    // The wider of two needs, the whole loop display or a strip with the scroll bar beside it,
    // plus the margins on both sides.
    const int width = std::max(PosDisplay1_->sizeHint().width() + PosDisplay1_->x() + frameBorder(picLayout),
                               px(6015) + scrTracks->width() + frameBorder(picTracks)) +
                      2 * picLayout->x();
    const int tracksHeight = picTrackHeader->height() + px(60) + px(120) + px(LayerPanel::kStripHeight) +
                             frameBorder(picTracks);
    const int height = picLayout->y() + PosDisplay1_->y() + PosDisplay1_->height() + 2 * frameBorder(picLayout) +
                       gap + tracksHeight + gap + StatusBar1_->height() + gap;
    // The sizes above are those of the central widget, but the minimum applies to the window,
    // which also holds the menu bar.
    const QSize minimum(width, height + (menuBar() ? menuBar()->sizeHint().height() : 0));
    // Set only if it differs: a new minimum can resize the window, and resizeEvent would lead back
    // here.
    if (minimumSize() != minimum) setMinimumSize(minimum);
}

// ---- Help, About box, the maker's page ---------------------------------------------------

void frmTabulon::wireShellCommands() {
    OpenUrl = DesktopOpener();
    connect(mnuContents, &QAction::triggered, this, [this] { ShowHelp(0); });
    connect(mnuExplain, &QAction::triggered, this, [this] { ShowHelp(kHelpExplainOptions); });
    connect(mnuAbout, &QAction::triggered, this, [this] { ShowAbout(this, Random_->seed()); });
    connect(mnuWeb, &QAction::triggered, this, [this] { OpenQuillfenWeb(Messages(), OpenUrl); });
}

void frmTabulon::ShowHelp(int context) {
    // One help window for the program's life; it closes with the main window.
    if (!Help_) Help_ = new HelpWindow(this, Messages());
    if (context == 0)
        Help_->showContents();
    else
        Help_->showContext(context);
}

// ---- Note proposals, review and editing ------------------------------------------------

void frmTabulon::wireEvolution() {
    // The uniform proposer until another is chosen (ProposalCommands::setProposer).
    DefaultProposer_ = std::make_unique<UniformProposer>();
    // The review window is made before the two commands below, which keep a reference to it.
    frmMutant_ = new frmMutant(*this, this);
    Proposals_ = new ProposalCommands(*this, *frmMutant_, *DefaultProposer_, *Random_, this);
    NoteEdits_ = new NoteEditMenu(*this, *frmMutant_, this);
    // "&Guided Proposals" chooses between the uniform and the guided proposer.
    if (Proposers_) Proposals_->setProposer(*Proposers_);
    // The review window exists before the proposal commands do, so it gets the way back to them as
    // a function.
    frmMutant_->setReviewAgain([this](int layer, const NoteValues& v) {
        // The values are matched to the members of Proposal by position, so a change of their
        // order there has to be followed here.
        Proposals_->ReviewProposal(layer, Proposal{v.Bar, v.Beat, v.Tick, v.Volume, v.Pan, v.AllBars, v.AllBeats,
                                                   v.AllTicks, v.NormPos});
    });
    // Undo and redo from the review window too. A note under review is the newest step:
    // Undo ends its review (a proposal goes, an edit goes back) and undoes nothing more.
    History_->setOpenStep([this] {
        // False lets Undo go on to the newest recorded step; true tells the history that ending
        // the review was the whole step.
        if (frmMutant_ == nullptr || !frmMutant_->isVisible()) return false;
        DealWithMe();
        return true;
    });
    // Shortcuts work in the active window, so the review window needs the actions itself to answer
    // the keys while it is in front.
    frmMutant_->addAction(mnuUndo);
    frmMutant_->addAction(mnuContents);
    frmMutant_->addAction(mnuRedo);

    connect(cmdAddRandomNote, &QToolButton::clicked, Proposals_, &ProposalCommands::AddRandomNote);
    connect(PosDisplay1_, &LoopDisplay::noteClicked, frmMutant_, &frmMutant::NoteClick);
    connect(this, &frmTabulon::pointersBlinked, frmMutant_, &frmMutant::BlinkPointer);
    connect(this, &frmTabulon::tipsOptionChanged, frmMutant_, [this](bool showTips) {
        // Just switching the tips off acts at once; switching them on does not open a tip.
        if (!showTips) frmMutant_->ShowTip(false);
    });
}

void frmTabulon::LayerForgotten(const clsTrack& layer) {
    // The panel is made before wireEvolution, so a layer can go while there are no proposal
    // commands yet.
    if (Proposals_ != nullptr) Proposals_->proposer().LayerRemoved(layer);
}

void frmTabulon::LayersForgotten() {
    if (Proposals_ != nullptr) Proposals_->proposer().Reset();
}

// Settles a note under review before something else changes the layers. A hidden review window has
// nothing open, and during construction there is no window yet.
void frmTabulon::DealWithMe() {
    if (frmMutant_ != nullptr && frmMutant_->isVisible()) frmMutant_->DealWithMe();
}

}  // namespace tabulon

namespace tabulon {

// ---- The layers panel ----------------------------------------------------------------

void frmTabulon::wireLayers() {
    // The panel works on widgets that this window has built and laid out; the bundle passes them
    // on, so each must exist by now.
    LayerPanelControls controls;
    controls.picTrackBed = picTrackBed;
    controls.scrTracks = scrTracks;
    controls.SoundSelect1 = SoundSelect1;
    controls.cmdMuteAll = cmdMuteAll;
    controls.cmdAllOn = cmdAllOn;
    controls.cmdAddRandomNote = cmdAddRandomNote;
    controls.mnuNormalNotes = mnuNormalNotes;
    controls.mnuSingleNotes = mnuSingleNotes;
    controls.picTrackHeader = picTrackHeader;
    LayerPanel_ = new LayerPanel(*this, controls, this);
    // The panel is the standard source of the layers until setLayers puts another in its place.
    Layers_ = LayerPanel_;

    // New or removed strips change what there is to scroll, even when the window keeps its size.
    connect(LayerPanel_, &LayerPanel::StripsLaidOut, this, &frmTabulon::SetTrackTray);
    // The hint pointers blink together; the review window's pointer blinks opposite them.
    connect(this, &frmTabulon::pointersBlinked, LayerPanel_, [this](bool visible) {
        LayerPanel_->imgLayerPointer()->setVisible(visible);
        LayerPanel_->imgAddInfo()->setVisible(visible);
    });
    connect(this, &frmTabulon::tipsOptionChanged, LayerPanel_, [this](bool showTips) {
        if (!showTips) LayerPanel_->HideHints();
    });
}

// The strips' "Add NEW note" and "Edit OLD notes" go to the proposal and note-list commands.
void frmTabulon::wireLayerRequests() {
    // Connected here and not in wireLayers, because the proposal and note-list commands are made
    // after the panel.
    connect(LayerPanel_, &LayerPanel::AddNoteRequested, Proposals_, &ProposalCommands::AddNoteToLayer);
    // The Layer menu's items do what their keys do.
    const std::pair<QAction*, int> keyed[] = {{mnuProposeNote, Qt::Key_P},
                                              {mnuLayerAbove, Qt::Key_Up},
                                              {mnuLayerBelow, Qt::Key_Down},
                                              {mnuMuteLayer, Qt::Key_M},
                                              {mnuSoloLayer, Qt::Key_S}};
    // The key is copied into each lambda under its own name, as C++17 does not allow a structured
    // binding to be captured directly.
    for (const auto& [item, key] : keyed)
        connect(item, &QAction::triggered, this, [this, key = key] {
            // A menu choice has no key press of its own, and the last one may have been with Alt
            // to open the menu; without this handleKey would refuse P, M and S.
            PressedPlain_ = true;
            handleKey(key);
        });
    connect(mnuDuplicateLayer, &QAction::triggered, LayerPanel_, [this] { LayerPanel_->DuplicateLayer(); });
    connect(mnuRenameLayer, &QAction::triggered, LayerPanel_, [this] { LayerPanel_->AskLayerName(); });
    // Layers are numbered from the top, so -1 moves the layer up and 1 moves it down.
    connect(mnuMoveLayerUp, &QAction::triggered, LayerPanel_, [this] { LayerPanel_->MoveLayer(-1); });
    connect(mnuMoveLayerDown, &QAction::triggered, LayerPanel_, [this] { LayerPanel_->MoveLayer(1); });
    connect(LayerPanel_, &LayerPanel::EditNotesRequested, NoteEdits_,
            [this](int layer, float Left, float Top, float Height, float) {
                NoteEdits_->ShowNoteList(layer, Left, Top, Height);
            });
}

}  // namespace tabulon
