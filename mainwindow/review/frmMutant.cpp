// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmMutant.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "NoteChanges.h"
#include "NoteProposer.h"
#include "ReviewPictures.h"
#include "Slider.h"
#include "Swing.h"
#include "TrackController.h"
#include "Twips.h"
#include "WindowTitleRoom.h"
#include "WindowHost.h"
#include "clsNoteInfo.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// The window's sizes count its title bar and border; the client area is smaller by these.
constexpr int kFrameWidth = 90;
constexpr int kFrameHeight = 405;

const char* const kSection = "Mutant";

// The program's settings, under its application name.
QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

const QColor kHintColour(255, 255, 225);
const QColor kShadowColour(128, 128, 128);

// Takes a pixel rectangle to twips, the unit in which places are stored and compared here; px()
// goes the other way just before a move.
TwipsRect twipsOf(const QRect& r) {
    return {int32_t(twips(r.left())), int32_t(twips(r.top())), int32_t(twips(r.width())), int32_t(twips(r.height()))};
}

// One pale-yellow note with a shadow, on parent at (left, top) in twips.
QFrame* hintNote(QWidget* parent, int left, int top, int width, int height) {
    // The shadow is made first and lies 60 twips right of and below the note: siblings made later
    // are stacked on top, so the note covers all but the shadow's right and lower edge. The other
    // way round the grey would hide the text.
    auto* shadow = new QFrame(parent);
    shadow->setGeometry(rectTw(left + 60, top + 60, width, height));
    shadow->setAutoFillBackground(true);
    QPalette sp = shadow->palette();
    sp.setColor(QPalette::Window, kShadowColour);
    shadow->setPalette(sp);

    auto* note = new QFrame(parent);
    note->setGeometry(rectTw(left, top, width, height));
    note->setFrameShape(QFrame::Box);
    note->setAutoFillBackground(true);
    QPalette np = note->palette();
    np.setColor(QPalette::Window, kHintColour);
    np.setColor(QPalette::WindowText, Qt::black);
    note->setPalette(np);
    return note;
}

QLabel* hintText(QWidget* note, const QString& text, int left, int top, int width, int height, bool bold) {
    auto* label = new QLabel(text, note);
    label->setGeometry(rectTw(left, top, width, height));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
    return label;
}

}  // namespace

frmMutant::frmMutant(WindowHost& host, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      Host_(host) {
    setObjectName("frmMutant");
    QFont f(QStringLiteral("Small Fonts"));
    f.setPointSizeF(6.75);
    setFont(f);
    buildControls();
    // Space starts and stops the loop here as in the main window, whichever control has
    // the keyboard: it never clicks a button of the review.
    auto* play = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(play, &QShortcut::activated, this, [this] {
        // The loop's state is asked at each press rather than remembered, so the key stays right
        // when the main window started or stopped the loop.
        if (Host_.bMasterPlaying())
            Host_.StopAll();
        else
            Host_.StartMaster(1, 1, 1);
    });
    // One bar of four beats and four ticks gives the window its title, height and button states
    // before the first note. This has to come after buildControls(), since SetStructure() writes
    // to the controls.
    SetStructure(1, 4, 4, 0, true);
    Review_ = NoteReview();  // nothing is set until a note comes under review
    ShowTip(false);
}

frmMutant::~frmMutant() {
    // The main window is closing: the window's place is remembered for the next run.
    if (PositionLoaded_) savePosition();
}

// Builds the controls at fixed places in twips and connects the buttons and sliders last, so that
// giving the sliders their first values cannot start a remix while there is no note.
void frmMutant::buildControls() {
    cmdKeepNote_ = new QToolButton(this);
    cmdKeepNote_->setObjectName("cmdKeepNote");
    cmdKeepNote_->setGeometry(rectTw(60, 60, 435, 435));
    cmdKeepNote_->setIcon(reviewIcon(ReviewPicture::Keep));
    cmdKeepNote_->setIconSize(sizeTw(360, 360));
    cmdKeepNote_->setToolTip("Keep this note");
    // Keep and Delete stay off until ShowForReview() turns them on with a note to decide.
    cmdKeepNote_->setEnabled(false);

    // The mute toggle's picture comes from the hidden image, as the window loads.
    imgNoteMuted_ = new QLabel(this);
    imgNoteMuted_->setObjectName("imgNoteMuted");
    imgNoteMuted_->setPixmap(reviewPixmap(ReviewPicture::Mute, px(360)));
    imgNoteMuted_->hide();

    ncbMutantOff_ = new GroupCheck(this);
    ncbMutantOff_->setObjectName("ncbMutantOff");
    ncbMutantOff_->setGeometry(rectTw(600, 60, 435, 435));
    ncbMutantOff_->setToolTip("Mute/Unmute this note");
    ncbMutantOff_->SuckImage(reviewIcon(ReviewPicture::Mute));

    cmdDestroyNote_ = new QToolButton(this);
    cmdDestroyNote_->setObjectName("cmdDestroyNote");
    cmdDestroyNote_->setGeometry(rectTw(1140, 60, 435, 435));
    cmdDestroyNote_->setIcon(reviewIcon(ReviewPicture::Delete));
    cmdDestroyNote_->setIconSize(sizeTw(360, 360));
    cmdDestroyNote_->setToolTip("Delete this note");
    cmdDestroyNote_->setEnabled(false);

    // The Feel row sits between Balance and Multiply; everything below it moves down 300.
    const char* const captions[3] = {"Volume:", "Balance:", "Multiply:"};
    // Rows are 300 twips apart: Volume at 630, Balance at 930, Feel at 1230 and Multiply at 1530.
    // Each slider starts 30 twips above its label, so moving a row means changing both numbers.
    const int tops[3] = {630, 930, 1530};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setGeometry(rectTw(120, tops[i], 600, 210));
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        Label1_[size_t(i)] = label;
    }

    sldVolume_ = new Slider(this);
    sldVolume_->setObjectName("sldVolume");
    sldVolume_->setGeometry(rectTw(780, 600, 795, 240));
    sldVolume_->setMin(0);
    sldVolume_->setMax(100);
    sldVolume_->setVal(50);
    sldVolume_->setThumbWidth(120);
    sldVolume_->setBorderStyle(0);
    sldVolume_->setAccessibleName(QStringLiteral("Volume of the note"));
    sldVolume_->setToolTip(QStringLiteral("Volume of this note"));

    sldPan_ = new Slider(this);
    sldPan_->setObjectName("sldPan");
    sldPan_->setGeometry(rectTw(780, 900, 795, 240));
    sldPan_->setMin(-100);
    sldPan_->setMax(100);
    sldPan_->setVal(0);
    sldPan_->setThumbWidth(120);
    sldPan_->setBorderStyle(0);
    sldPan_->setAccessibleName(QStringLiteral("Balance of the note"));
    sldPan_->setToolTip(QStringLiteral("Balance of this note, left or right"));

    lblFeel_ = new QLabel("Feel:", this);
    lblFeel_->setObjectName("lblFeel");
    lblFeel_->setGeometry(rectTw(120, 1230, 600, 210));
    lblFeel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    sldFeel_ = new Slider(this);
    sldFeel_->setObjectName("sldFeel");
    // 780 twips: the thumb's travel is an even number of pixels (44 at 100 %), so that the
    // mouse reaches the middle, 0, and the quarters exactly.
    sldFeel_->setGeometry(rectTw(780, 1200, 780, 240));
    // At 15 twips a pixel the width of 780 is 52 pixels and the thumb's 120 are 8, which leaves
    // the 44: 0 lies at pixel 22 and -25 at pixel 11. With the 795 of the sliders above, 53 - 8 =
    // 45 pixels would put 0 between two pixels.
    sldFeel_->setMin(-50);
    sldFeel_->setMax(50);
    sldFeel_->setVal(0);
    sldFeel_->setThumbWidth(120);
    sldFeel_->setBorderStyle(0);
    sldFeel_->setSideWords(QStringLiteral("early"), QStringLiteral("late"), QStringLiteral("%"));
    sldFeel_->setAccessibleName(QStringLiteral("Feel of the note"));
    const QString feelTip = QStringLiteral("Early ... Late: plays this note up to half a tick (50 %) before or after "
                                           "its place, 0 in the middle");
    sldFeel_->setToolTip(feelTip);
    lblFeel_->setToolTip(feelTip);

    // The three boxes share one handler, which need not know which was clicked, as RemixNote()
    // reads all three. clicked comes from a click or the box's shortcut, not from setChecked().
    auto repeatBox = [this](const char* name, const char* caption, const char* tip, int top) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setGeometry(rectTw(780, top, 795, 225));
        box->setToolTip(tip);
        connect(box, &QCheckBox::clicked, this, &frmMutant::onRepeatClicked);
        return box;
    };
    chkAllBars_ = repeatBox("chkAllBars", "&Bars", "Places note in multiple bars", 1500);
    chkAllBeats_ = repeatBox("chkAllBeats", "B&eats", "Places note on multiple beats", 1725);
    chkAllTicks_ = repeatBox("chkAllTicks", "&Ticks", "Places note on multiple ticks", 1950);

    fraLayer_ = new QGroupBox("Layer", this);
    fraLayer_->setObjectName("fraLayer");
    fraLayer_->setGeometry(rectTw(60, 1800, 615, 375));
    lblLayer_ = new QLabel(fraLayer_);
    lblLayer_->setObjectName("lblLayer");
    lblLayer_->setAlignment(Qt::AlignCenter);
    // The number fills the box below its title, at whatever size the font takes on screen.
    auto* layerLayout = new QVBoxLayout(fraLayer_);
    layerLayout->setContentsMargins(0, 0, 0, 0);
    layerLayout->addWidget(lblLayer_);
    // The box only ever grows, when the font needs more than its 375 twips. By design it ends at
    // 1800 + 375 = 2175 and Cancel begins at 2280, which leaves 105 twips, 7 pixels at 100 %,
    // before the two would overlap.
    const int needed = fraLayer_->minimumSizeHint().height();
    if (fraLayer_->height() < needed) fraLayer_->resize(fraLayer_->width(), needed);

    cmdCancel_ = new QPushButton("Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->setGeometry(rectTw(300, 2280, 1095, 375));

    picNewLayerInfo_ = buildHintPanel();

    connect(cmdKeepNote_, &QToolButton::clicked, this, &frmMutant::onKeepClicked);
    connect(cmdDestroyNote_, &QToolButton::clicked, this, &frmMutant::onDestroyClicked);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmMutant::onCancelClicked);
    connect(ncbMutantOff_, &GroupCheck::stateChanged, this, &frmMutant::onMuteToggled);
    // A slider reports only a drag that ended on a new value.
    connect(sldVolume_, &Slider::changed, this, [this](int32_t) {
        // The value goes into Review_ at once, but the note itself changes only in RemixNote(),
        // inside the change of the loop. The other two sliders work the same way.
        Review_.setVolume(NoteReview::ValueOfSlider(sldVolume_->Val()));
        RemixNote();
    });
    connect(sldPan_, &Slider::changed, this, [this](int32_t) {
        Review_.setPan(NoteReview::ValueOfSlider(sldPan_->Val()));
        RemixNote();
    });
    connect(sldFeel_, &Slider::changed, this, [this](int32_t) {
        Review_.setNormPos(NoteReview::ValueOfSlider(sldFeel_->Val()));
        RemixNote();
    });
}

QWidget* frmMutant::buildHintPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("picNewLayerInfo");
    // Lies right of the controls, whose right edge is at 1140 + 435 = 1575; ShowTip() widens the
    // window to bring it into view.
    panel->setGeometry(rectTw(1740, 60, 2715, 1875));

    // Two notes in the part of the panel the wide window shows; each text may wrap.
    QFrame* first = hintNote(panel, 0, 0, 1560, 1170);
    imgMutantPointer_ = new QLabel(first);
    imgMutantPointer_->setObjectName("imgMutantPointer");
    imgMutantPointer_->setPixmap(reviewPixmap(ReviewPicture::Pointer, px(360)));
    imgMutantPointer_->setGeometry(rectTw(45, 45, 360, 360));
    hintText(first, "Click one of these buttons", 60, 420, 1440, 360, true);
    hintText(first, "to keep, mute or delete this note.", 60, 780, 1440, 360, false);

    QFrame* second = hintNote(panel, 0, 1260, 1560, 600);
    hintText(second, "To move this note, click on the LOOP display.", 60, 45, 1440, 510, false);
    return panel;
}

// ---- Filling the window ----------------------------------------------------------------------

void frmMutant::SetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, int16_t Layer, bool IsNew) {
    // IsNew sets the height, the title and whether Cancel is there. Review_ keeps it for the end
    // of the review, when DealWithMe() and the button handlers choose by it between dropping a
    // proposal and restoring an existing note.
    Review_.SetStructure(Bars, Beats, Ticks, IsNew);
    Layer_ = Layer;
    HeightTwips_ = IsNew ? kNewHeight : kOldHeight;
    setWindowTitle(IsNew ? "NEW note" : "OLD note");
    applySize();
    // For a proposal Cancel lies below the window's edge; hidden as well, so that the
    // keyboard cannot reach it either (a proposal has no earlier values to go back to).
    cmdCancel_->setVisible(!IsNew);
    chkAllBars_->setEnabled(Bars != 1);
    // The tag remembers whether there is more than one bar, because setReviewControlsEnabled() is
    // not given the number of bars: with 4 bars it holds ">1", and the box may come back on after
    // a mute.
    chkAllBars_->setProperty("Tag", Bars == 1 ? "1" : ">1");
    lblLayer_->setText(QString::number(Layer));
}

// Takes the note's present values into Review_ and shows them. SetOrigNote() separately stores the
// ones that Cancel goes back to, so the review of an existing note needs both.
void frmMutant::SetNote(const clsNoteInfo& Note1) {
    Review_.SetNote(Note1);
    loadControls();
}

void frmMutant::SetOrigNote(const clsNoteInfo& Note1) { Review_.SetOrigNote(Note1); }

void frmMutant::loadControls() {
    // While this is set onRepeatClicked() does nothing, so no remix can start halfway, with some
    // controls still showing the values of the note before.
    bLoading_ = true;
    const NoteValues& v = Review_.Values();
    sldVolume_->setVal(NoteReview::SliderValueOf(v.Volume));
    sldPan_->setVal(NoteReview::SliderValueOf(v.Pan));
    sldFeel_->setVal(NoteReview::SliderValueOf(v.NormPos));
    chkAllBars_->setChecked(v.AllBars);
    chkAllBeats_->setChecked(v.AllBeats);
    chkAllTicks_->setChecked(v.AllTicks);
    bLoading_ = false;
}

void frmMutant::ShowTip(bool show) {
    // Only the width is chosen here and only the height in SetStructure(); applySize() puts the
    // two together, so the calls may come in either order.
    WidthTwips_ = show ? kWideWidth : kNarrowWidth;
    picNewLayerInfo_->setVisible(show);
    applySize();
}

void frmMutant::applySize() {
    // Never narrower than a window manager needs to show the whole title.
    const QSize size = sizeTw(WidthTwips_ - kFrameWidth, HeightTwips_ - kFrameHeight);
    // The height is as designed and the width is the larger of the two. It can thus exceed
    // WidthTwips_, which is why Bounds() measures the real width too.
    setFixedSize(std::max(size.width(), WidthForTitle(*this)), size.height());
}

TwipsRect frmMutant::Bounds() const {
    // A top-level window is placed by the corner of its frame, which is also what move() sets, so
    // a place read here and later given back does not creep by the height of the title bar.
    const QPoint at = isWindow() ? frameGeometry().topLeft() : pos();
    // The window may be wider than its design width to show its whole title.
    const auto width = std::max(WidthTwips_, int32_t(twips(this->width())) + kFrameWidth);
    return {int32_t(twips(at.x())), int32_t(twips(at.y())), width, HeightTwips_};
}

void frmMutant::loadPosition() {
    // Set first, so the stored place is read once only; later placements start from UserPlaced_ as
    // it stands then.
    PositionLoaded_ = true;
    QSettings settings = programSettings();
    settings.beginGroup(kSection);
    const TwipsRect main = twipsOf(Host_.Window()->frameGeometry());
    bool okLeft = false, okTop = false;
    // The numbers are stored as text. Each has its own flag, so one that is missing or cannot be
    // read is replaced by the centred value without losing the other.
    const int left = settings.value("Left").toString().toInt(&okLeft);
    const int top = settings.value("Top").toString().toInt(&okTop);
    // Counts as the user's place only if both numbers can be read. With one of them the window
    // still gets a place below, but PlaceByMainWindow() then looks for one beside the main window.
    UserPlaced_ = okLeft && okTop && settings.value("UserPlaced").toString() == QStringLiteral("True");
    // Missing places centre the window on the main window.
    const double centreLeft = main.Left + double(main.Width - Bounds().Width) / 2.0;
    // With the main window at 1500 and 9000 high, a window 3000 high starts at 1500 + 6000 / 2 =
    // 4500. A window higher than the main one starts above it.
    const double centreTop = main.Top + double(main.Height - HeightTwips_) / 2.0;
    moveByProgram(QPoint(px(okLeft ? left : std::nearbyint(centreLeft)), px(okTop ? top : std::nearbyint(centreTop))));
}

void frmMutant::moveByProgram(const QPoint& at) {
    // Noted before move(), because moveEvent() may run inside that call and compares with it. The
    // other way round the program's own move would count as the user's, and the window would no
    // longer be placed beside the main window.
    PlacedAt_ = at;
    move(at);
}

void frmMutant::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A move the program did not make is the user's: that place is kept from now on.
    if (isVisible() && pos() != PlacedAt_) UserPlaced_ = true;
}

void frmMutant::savePosition() const {
    QSettings settings = programSettings();
    settings.beginGroup(kSection);
    // The frame's place is saved together with UserPlaced_, so that a place the program chose is
    // not taken for the user's on the next run.
    const TwipsRect r = Bounds();
    settings.setValue("Left", QString::number(r.Left));
    settings.setValue("Top", QString::number(r.Top));
    settings.setValue("UserPlaced", UserPlaced_ ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmMutant::PlaceByMainWindow() {
    // The stored settings come first, since they decide UserPlaced_ and with it the branch below.
    if (!PositionLoaded_) loadPosition();
    QWidget* main = Host_.Window();
    QScreen* screen = main->screen();
    // Without a screen the limit is a square of 1,048,576 twips a side, about 69,900 pixels at 15
    // twips each, so nothing is pushed back for want of room on the right or below.
    const TwipsRect screenRect = screen ? twipsOf(screen->geometry()) : TwipsRect{0, 0, 1 << 20, 1 << 20};
    TwipsRect placed;
    if (UserPlaced_) {
        // The user's place is respected even where it covers the loop display; it is only brought
        // back onto the screen, for instance when the main window has gone to a smaller one.
        placed = KeepOnScreen(Bounds(), screenRect);
    } else {
        // Beside the main window, never over the loop display or the selected layer's strip.
        std::vector<TwipsRect> avoid;
        auto onScreenRect = [](const QWidget& widget) {
            return twipsOf(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
        };
        avoid.push_back(onScreenRect(Host_.PosDisplay1()));
        // With no layer selected there is no strip to keep clear, and Strip() is not asked for
        // layer 0.
        if (const int layer = Host_.Layers().SelectedLayer(); layer > 0)
            avoid.push_back(onScreenRect(Host_.Layers().Strip(layer)));
        placed = PlaceBesideMainWindow(Bounds(), twipsOf(main->frameGeometry()), screenRect, avoid);
    }
    moveByProgram(QPoint(px(placed.Left), px(placed.Top)));
}

void frmMutant::ShowForReview() {
    // Placed before show(), so that the window does not appear in one spot and jump to another.
    // The buttons are turned on here because the end of the previous review turned them off.
    PlaceByMainWindow();
    show();
    raise();
    setEndButtonsEnabled(true);
}

// ---- Changes -------------------------------------------------------------------------------

int16_t frmMutant::rhythmSwing() const {
    // Gathers the tracks of all layers, muted ones too, since the swing is asked of the whole
    // rhythm and not of the note's own layer.
    LayerAccess& layers = Host_.Layers();
    std::vector<clsTrack*> tracks;
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) tracks.push_back(&layers.Strip(layer).Track());
    return RhythmSwing(tracks, Host_.Song().TicksPerBeat());
}

// Null when no layer is selected, which callers must allow for. The note under review is looked up
// on this track each time, so a review depends on its layer staying selected.
clsTrack* frmMutant::selectedTrack() const {
    LayerAccess& layers = Host_.Layers();
    const int layer = layers.SelectedLayer();
    return layer > 0 ? &layers.Strip(layer).Track() : nullptr;
}

void frmMutant::markMutant(const clsNoteInfo& note) {
    const clsSongStructure& song = Host_.Song();
    Host_.PosDisplay1().SetMutant(note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat());
}

// Brings the note in the mix into line with the window. The sliders have already put their values
// in Review_, but the three boxes are read only here: whoever changes the repeats in Review_ must
// update the boxes first, or their old state wins.
void frmMutant::RemixNote() {
    Host_.DisableForm();
    Host_.ChangeLoop(
        [this] {
            clsTrack* track = selectedTrack();
            if (!track) return;
            Review_.setAllBars(chkAllBars_->isChecked());
            Review_.setAllBeats(chkAllBeats_->isChecked());
            Review_.setAllTicks(chkAllTicks_->isChecked(), Host_.Song().TicksPerBeat(), rhythmSwing());
            // Without a note in return the marks on the loop display stay as they are.
            if (clsNoteInfo* note = Review_.RemixNote(*track)) markMutant(*note);
        },
        true, false);
    Host_.EnableForm();
}

void frmMutant::onRepeatClicked() {
    if (bLoading_) return;
    RemixNote();
}

void frmMutant::setEndButtonsEnabled(bool enabled) {
    cmdKeepNote_->setEnabled(enabled);
    cmdDestroyNote_->setEnabled(enabled);
    ncbMutantOff_->setEnabled(enabled);
}

// Serves muting: a muted note can be neither adjusted nor kept, so those controls go off. The mute
// toggle and Delete are left out on purpose of use, as a muted note can still be un-muted or
// deleted.
void frmMutant::setReviewControlsEnabled(bool enabled) {
    for (QLabel* label : Label1_) label->setEnabled(enabled);
    sldVolume_->setEnabled(enabled);
    sldPan_->setEnabled(enabled);
    lblFeel_->setEnabled(enabled);
    sldFeel_->setEnabled(enabled);
    chkAllBeats_->setEnabled(enabled);
    chkAllTicks_->setEnabled(enabled);
    cmdKeepNote_->setEnabled(enabled);
    // A one-bar rhythm has no other bar to repeat in: the Bars box stays off.
    chkAllBars_->setEnabled(enabled && chkAllBars_->property("Tag").toString() != "1");
}

// Turns the toggle off and gives the controls back without calling NoteMuteClick(), as NoteClick()
// has already moved the note and marked its new places.
void frmMutant::UnmuteToggleQuietly() {
    if (!ncbMutantOff_->Value()) return;
    ncbMutantOff_->setValue(false);
    setReviewControlsEnabled(true);
}

void frmMutant::NoteMuteClick(bool /*value*/) {
    Host_.DisableForm();
    Host_.ChangeLoop(
        [this] {
            clsTrack* track = selectedTrack();
            if (!track) return;
            // The state is read from the toggle, not from the argument, so the toggle must have
            // turned before this runs. Un-muting marks the places anew from the note itself.
            if (ncbMutantOff_->Value()) {
                NoteReview::MuteNote(*track);
                Host_.PosDisplay1().MuteMutants();
            } else {
                NoteReview::UnmuteNote(*track);
                if (const clsNoteInfo* note = track->MutantNote()) markMutant(*note);
            }
        },
        true, false);
    Host_.EnableForm();
}

void frmMutant::onMuteToggled(bool value) {
    NoteMuteClick(value);
    setReviewControlsEnabled(!ncbMutantOff_->Value());
}

// Moves the note under review to the clicked place, then reloads the display and the window from
// it. The loop is stopped and started here rather than through ChangeLoop(), since it does not
// start again if the note was muted. Without a note on the selected track nothing moves, but a
// loop that played goes on.
void frmMutant::NoteClick(int16_t Bar, int16_t Beat, int16_t Tick) {
    LoopDisplay& display = Host_.PosDisplay1();
    if (!display.MutantPresent()) return;
    Host_.DisableForm();
    // Read before the loop is stopped, as it decides further down whether to start again.
    const bool wasPlaying = Host_.bMasterPlaying();
    if (wasPlaying)
        Host_.StopForRestart();
    else
        Host_.StopAll();
    clsTrack* track = selectedTrack();
    clsNoteInfo* note = track ? track->MutantNote() : nullptr;
    if (note) {
        // Copied, because MoveNote() changes this very note and the proposer is told both places.
        // A note moved away from bar 1, beat 2, tick 3 is reported with 1, 2, 3 beside the note at
        // its new place.
        const int16_t beforeBar = note->RootBar(), beforeBeat = note->Beat(), beforeTick = note->Tick();
        Review_.MoveNote(*track, Bar, Beat, Tick);
        Host_.ReverbMonitor().setMasterChanged(true);
        markMutant(*note);
        // Brings Review_ and the boxes to what the note holds after the move; otherwise the next
        // RemixNote() would work from the values before it.
        SetNote(*note);
        if (Proposer_) Proposer_->NoteMoved(*track, *note, beforeBar, beforeBeat, beforeTick);
    }
    // The moved note sounds again, so a muted toggle goes off; the loop stays stopped then.
    if (ncbMutantOff_->Value()) {
        UnmuteToggleQuietly();
        if (wasPlaying) Host_.StopAll();
    } else if (wasPlaying) {
        Host_.StartMaster(1, 1, 1);
    }
    Host_.EnableForm();
}

// ---- Ending a review ------------------------------------------------------------------------

void frmMutant::KeepNote() {
    // Ends the review with the note as it stands. Keep and Cancel both come here, so this method
    // records nothing, does not mark the document unsaved and tells the proposer nothing;
    // onKeepClicked() adds all that, and a cancelled edit leaves no entry.
    setEndButtonsEnabled(false);
    ShowTip(false);
    hide();
    Host_.Layers().HideAddInfo();
    LoopDisplay& display = Host_.PosDisplay1();
    // The marks of the note under review go first. The note is then drawn as an ordinary one,
    // while the track still gives it as its mutant, before NoteReview::KeepNote().
    display.ClearMutants();
    const int layer = Host_.Layers().SelectedLayer();
    if (layer <= 0) return;
    TrackController& strip = Host_.Layers().Strip(layer);
    clsTrack& track = strip.Track();
    if (const clsNoteInfo* note = track.MutantNote()) {
        const clsSongStructure& song = Host_.Song();
        display.AddNote(*note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), true, false);
    }
    NoteReview::KeepNote(track);
    strip.EnabledEdit();
    // The kept note joins its layer's outline and the cells' tooltips.
    Host_.Layers().ResetLoopDisplay();
}

void frmMutant::onKeepClicked() {
    clsTrack* track = selectedTrack();
    const clsNoteInfo* note = track ? track->MutantNote() : nullptr;
    const int layer = Host_.Layers().SelectedLayer();
    // Layer, position and values are taken before KeepNote(), while the note is still the one
    // under review. A position of 0 means none was found, and no change is recorded then.
    const int position = track ? MutantPosition(*track) : 0;
    const NoteValues kept = note ? NoteValues::Of(*note) : NoteValues{};
    KeepNote();
    if (note && Proposer_) Proposer_->NoteKept(*track, *note);
    Host_.setFileSaved(false);
    if (!note || position <= 0) return;
    // A proposal kept is a note more; an existing note kept with other values is an edit.
    if (Review_.bIsNew())
        Host_.RecordChange(new NoteInsertion(Host_, true, layer, position, kept));
    else if (!(kept == Review_.OrigNote()))
        Host_.RecordChange(new NoteEdit(Host_, layer, position, Review_.OrigNote(), kept));
}

void frmMutant::DestroyNote() {
    Host_.DisableForm();
    Host_.ChangeLoop(
        [this] {
            setEndButtonsEnabled(false);
            // Reset for the next review. The controls that a mute turned off are brought back by
            // the two callers, which must test the toggle before they get here.
            ncbMutantOff_->setValue(false);
            hide();
            Host_.PosDisplay1().ClearMutants();
            // The proposer is handed the note itself, so it has to be told before
            // Review_.DestroyNote() takes the note away.
            clsTrack* track = selectedTrack();
            if (track && Proposer_)
                if (const clsNoteInfo* note = track->MutantNote()) Proposer_->NoteDeleted(*track, *note);
            Review_.DestroyNote(track);
        },
        true, false);
    Host_.EnableForm();
}

void frmMutant::onDestroyClicked() {
    if (ncbMutantOff_->Value()) setReviewControlsEnabled(true);
    clsTrack* track = selectedTrack();
    const clsNoteInfo* note = track ? track->MutantNote() : nullptr;
    const int layer = Host_.Layers().SelectedLayer();
    const int position = track ? MutantPosition(*track) : 0;
    // Copied while the note exists: after DestroyNote() the pointer only tells whether there was a
    // note, and must not be followed.
    const NoteValues values = note ? NoteValues::Of(*note) : NoteValues{};
    DestroyNote();
    if (!note || position <= 0) return;
    // An existing note that goes is a change of the rhythm (undone with the values it had
    // before the edit); a proposal never belonged to it.
    if (!Review_.bIsNew()) {
        Host_.setFileSaved(false);
        Host_.RecordChange(new NoteInsertion(Host_, false, layer, position, Review_.OrigNote()));
    } else {
        // Records the proposal's last values, with whatever the user had adjusted. The document is
        // not marked unsaved.
        Host_.RecordChange(new ProposalDiscard(Host_, layer, values, ReviewAgain_));
    }
}

void frmMutant::onCancelClicked() {
    // The order matters: the values from before the edit go into Review_, then into the controls,
    // and only then into the mix, because RemixNote() reads the repeat boxes. Without
    // loadControls() the cancelled repeats would be mixed in again. KeepNote() then ends the
    // review with the restored note.
    Review_.LoadOrigNote();
    loadControls();
    RemixNote();
    KeepNote();
}

void frmMutant::DealWithMe() {
    // Ends an open review without asking: a proposal is dropped, an edit of an existing note is
    // taken back. Before the first SetStructure() of a note there is nothing to decide.
    if (!Review_.bStructureSet()) return;
    if (ncbMutantOff_->Value()) setReviewControlsEnabled(true);
    if (Review_.bIsNew())
        DestroyNote();
    else
        onCancelClicked();
}

void frmMutant::BlinkPointer(bool layerPointerVisible) {
    // The two pointers take turns: this one shows while the layer's is hidden. A hidden window is
    // left alone.
    if (isVisible()) imgMutantPointer_->setVisible(!layerPointerVisible);
}

// The keyboard: Return keeps, M mutes or un-mutes, Delete deletes, Escape cancels the edit
// of an existing note; each only while its button could be clicked. Keys the focused
// control does not use arrive here. Alt+B, Alt+E and Alt+T switch the repeats; Space plays.
void frmMutant::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() takes the same path as the mouse. While the note is muted Keep is off, so Return
        // does nothing then, but the key is still used up.
        if (cmdKeepNote_->isEnabled()) cmdKeepNote_->click();
        break;
    case Qt::Key_M:
        if (ncbMutantOff_->isEnabled()) {
            // The toggle turns first and the handler is then called directly, because
            // NoteMuteClick() reads the new state from the toggle.
            ncbMutantOff_->setValue(!ncbMutantOff_->Value());
            onMuteToggled(ncbMutantOff_->Value());
        }
        break;
    case Qt::Key_Delete:
        if (cmdDestroyNote_->isEnabled()) cmdDestroyNote_->click();
        break;
    case Qt::Key_Escape:
        // Cancel is hidden for a proposal, so Escape neither keeps nor drops one.
        if (cmdCancel_->isVisible()) cmdCancel_->click();
        break;
    default:
        // The early return keeps accept() below from swallowing a key that was not handled here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void frmMutant::closeEvent(QCloseEvent* event) {
    savePosition();
    // Closing the window with a review open decides it as DealWithMe() does, which also hides the
    // window. A hidden window has no review to end.
    if (isVisible()) DealWithMe();
    event->accept();
}

}  // namespace tabulon
