// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmSongLayout.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>

#include "LoopInfo.h"
#include "RhythmPropertiesTarget.h"
#include "Twips.h"

namespace tabulon {

namespace {

// Builds and runs a modal dialog that edits a rhythm's tempo, bars, beats, ticks, swing and
// descriptive texts, for the current rhythm or for a new one. The caller prepares it with
// PrepareForChange or PrepareForNewRhythm, which fill controls and set ForNewFile_; that flag
// later decides whether Apply resets the target's structure or asks it for a new file. Edits raise
// signals that enable OK and Apply, so the preparing code disables or enables the buttons after it
// has filled the controls. The target's rhythm is written only in Apply, reached from the Apply
// button or through OK; Cancel just closes the dialog.
QString fromModel(const std::string& text) { return QString::fromStdString(text); }
// Both directions convert through UTF-8, so accented letters and other non-ASCII text survive the
// round trip.
std::string toModel(const QString& text) { return text.toStdString(); }

// The list is not editable, so its current text is one of the numbers put into it and Apply can
// convert it without checking. Filling an empty list selects its first item.
QComboBox* makeList(QWidget* parent, const QStringList& items, double left, double top) {
    auto* list = new QComboBox(parent);
    list->addItems(items);
    list->setEditable(false);
    list->setGeometry(rectTw(left, top, 900, 315));
    return list;
}

// The width is only a starting value: createControls widens the label later if its text needs more
// room.
QLabel* makeLabel(QWidget* parent, const QString& text, double left, double top, double width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rectTw(left, top, width, 255));
    return label;
}

// The length limit is set before the text, so a starting text beyond it is cut too. The tooltip
// lets a long entry be read in a narrow field.
QLineEdit* makeText(QWidget* parent, const QString& text, double left, double top, double width) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(frmSongLayout::kTextLimit);
    edit->setText(text);
    edit->setToolTip(text);
    edit->setGeometry(rectTw(left, top, width, 285));
    return edit;
}

QPushButton* makeButton(QWidget* parent, const QString& text, double top) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(rectTw(4440, top, 855, 360));
    // Inside a dialog push buttons are auto-default, and the focused one would take over the Enter
    // key. Switching that off leaves Enter to OK.
    button->setAutoDefault(false);
    return button;
}

// Selects the item showing value; a value the list does not offer is added, so that the
// dialog shows the rhythm as it is and hands it back unchanged.
void selectValue(QComboBox* list, int value) {
    const QString text = QString::number(value);
    int index = list->findText(text);
    // For example, 3 bars is not among 1, 2 and 4: findText gives -1, "3" is appended and the
    // index becomes 4 - 1 = 3. The added item stays in the list for later calls.
    if (index < 0) {
        list->addItem(text);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

}  // namespace

// The target is kept by reference and must outlive the dialog. The window flags ask for a title
// and a close button on a window of fixed size.
frmSongLayout::frmSongLayout(RhythmPropertiesTarget& target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      target_(target) {
    setWindowTitle(QStringLiteral(" Select Rhythm Characteristics"));
    setModal(true);
    createControls();
}

// Works in three passes: create the controls with their starting values, widen the layout to suit
// the font, then connect the signals. Connecting last keeps the starting values from counting as
// edits and enabling the buttons.
void frmSongLayout::createControls() {
    // 357 by 193 pixels at 15 twips a pixel. The widening pass below can only add to the width.
    setFixedSize(sizeTw(5355, 2895));

    auto* fraTempo = new QGroupBox(QStringLiteral("Tempo:"), this);
    fraTempo->setGeometry(rectTw(120, 60, 1920, 735));
    fraTempo->setToolTip(QStringLiteral("Beats Per Minute"));
    sldTempo_ = new QScrollBar(Qt::Horizontal, fraTempo);
    sldTempo_->setRange(80, 160);
    sldTempo_->setPageStep(10);
    sldTempo_->setSingleStep(1);
    sldTempo_->setValue(120);
    sldTempo_->setGeometry(rectTw(120, 330, 1080, 255));
    lblTempo_ = new QLabel(QStringLiteral("120"), fraTempo);
    lblTempo_->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTempo_->setAlignment(Qt::AlignCenter);
    lblTempo_->setToolTip(QStringLiteral("Beats Per Minute"));
    lblTempo_->setGeometry(rectTw(1320, 300, 480, 315));
    // The tempo can be typed too: a spin box in the label's place, kept in step with the
    // scroll bar (the label still follows the value, hidden behind it).
    spnTempo_ = new QSpinBox(fraTempo);
    spnTempo_->setRange(80, 160);
    spnTempo_->setValue(120);
    spnTempo_->setToolTip(QStringLiteral("Beats Per Minute"));
    spnTempo_->setGeometry(rectTw(1260, 300, 600, 315));
    lblTempo_->hide();
    // Wide enough for "160" and its arrows in the font in use, right-aligned in the frame,
    // the scroll bar taking the room left of it.
    const int tempoWidth = std::max(spnTempo_->width(), spnTempo_->sizeHint().width());
    // The frame is 128 pixels wide. If the spin box needs 55, it starts at 128 - 4 - 55 = 69.
    spnTempo_->setGeometry(fraTempo->width() - px(60) - tempoWidth, spnTempo_->y(), tempoWidth,
                           spnTempo_->height());
    // With the spin box at 69 and the scroll bar starting at 8, the bar gets 69 - 4 - 8 = 57
    // pixels, and never fewer than 20.
    sldTempo_->setFixedWidth(std::max(px(300), spnTempo_->x() - px(60) - sldTempo_->x()));

    auto* fraLayout = new QGroupBox(QStringLiteral("Layout:"), this);
    fraLayout->setGeometry(rectTw(120, 870, 1920, 1920));
    makeLabel(fraLayout, QStringLiteral("Bars:"), 120, 330, 700);
    cmbBars_ = makeList(fraLayout, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}, 840, 300);
    makeLabel(fraLayout, QStringLiteral("Beats:"), 120, 735, 700);
    cmbBeats_ = makeList(fraLayout, {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}, 840, 705);
    makeLabel(fraLayout, QStringLiteral("Ticks:"), 120, 1140, 700);
    cmbTicks_ = makeList(fraLayout, {QStringLiteral("3"), QStringLiteral("4")}, 840, 1110);
    auto* lblSwing = makeLabel(fraLayout, QStringLiteral("Swing:"), 120, 1545, 700);
    spnSwing_ = new QSpinBox(fraLayout);
    spnSwing_->setRange(0, 50);
    spnSwing_->setSuffix(QStringLiteral(" %"));
    spnSwing_->setGeometry(rectTw(840, 1515, 900, 315));
    const QString swingTip = QStringLiteral(
        "Plays every note on ticks 2 and 4 of a beat late by this share of a tick (4 ticks a beat only). "
        "Applying it replaces the feel of single notes: those on ticks 2 and 4 take the swing, "
        "all others go back on the grid.");
    spnSwing_->setToolTip(swingTip);
    lblSwing->setToolTip(swingTip);
    // Agrees with the ticks list, which starts on its first item, 3; enableSwing takes over once
    // the signals are connected.
    spnSwing_->setEnabled(false);

    auto* fraDetails = new QGroupBox(QStringLiteral("Details:"), this);
    fraDetails->setGeometry(rectTw(2160, 60, 2160, 2310));
    QLabel* lblTitle = makeLabel(fraDetails, QStringLiteral("Title:"), 120, 285, 800);
    txtTitle_ = makeText(fraDetails, QStringLiteral("Untitled"), 960, 255, 1080);
    QLabel* lblAuthor = makeLabel(fraDetails, QStringLiteral("Composer:"), 120, 615, 800);
    txtAuthor_ = makeText(fraDetails, QString(), 960, 585, 1080);
    QLabel* lblCopyright = makeLabel(fraDetails, QStringLiteral("Copyright:"), 120, 945, 800);
    // The sign is a label of its own, so it is not part of the text that Apply stores; only the
    // tooltip joins the two.
    QLabel* lblCopyrightSign = makeLabel(fraDetails, QStringLiteral("\u00A9"), 960, 945, 150);
    // A new rhythm offers the copyright of the current year, as its details start with.
    txtCopyright_ = makeText(fraDetails, fromModel(LoopInfo().Copyright()), 1110, 915, 930);
    txtCopyright_->setToolTip(QStringLiteral("\u00A9") + txtCopyright_->text());
    makeLabel(fraDetails, QStringLiteral("Description:"), 120, 1260, 1200);
    txtDesc_ = new QPlainTextEdit(fraDetails);
    txtDesc_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab character into the description.
    txtDesc_->setTabChangesFocus(true);
    txtDesc_->setGeometry(rectTw(120, 1500, 1920, 690));

    cmdOK_ = makeButton(this, QStringLiteral("OK"), 150);
    cmdOK_->setDefault(true);
    cmdOK_->setEnabled(false);
    cmdCancel_ = makeButton(this, QStringLiteral("Cancel"), 600);
    cmdApply_ = makeButton(this, QStringLiteral("Apply"), 1050);
    cmdApply_->setEnabled(false);
    cmdHelp_ = makeButton(this, QStringLiteral("Help"), 1500);
    cmdHelp_->setToolTip(QStringLiteral("Help"));

    // Every label takes the width its text needs in the font in use, which is often wider
    // than the font the layout was drawn for. Where the detail labels outgrow their column,
    // the fields move right; fields too narrow for a short title widen; the frame, the
    // buttons and the dialog follow, so the layout keeps its shape.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->width() < label->sizeHint().width()) label->resize(label->sizeHint().width(), label->height());
    int labelsRight = 0;
    // right() of a QRect is the last pixel inside it, hence the 1 added to get the edge itself.
    for (QLabel* label : {lblTitle, lblAuthor, lblCopyright}) labelsRight = std::max(labelsRight, label->geometry().right() + 1);
    // The title field starts at pixel 64. A label starting at 8 and widened to 70 ends at 78, so
    // with a gap of 4 the fields shift by 78 + 4 - 64 = 18.
    const int shift = std::max(0, labelsRight + px(60) - txtTitle_->x());
    const int fieldWidth = txtTitle_->fontMetrics().averageCharWidth() * kFieldCharacters + px(120);
    const int grow = std::max(0, fieldWidth - txtTitle_->width());
    // The text fields and the description share one right edge. Moving the fields by shift and
    // widening them by grow advances that edge by the sum, so the description, the frame, the
    // buttons and the dialog must all take the sum as well.
    if (shift + grow > 0) {
        for (QWidget* field : std::initializer_list<QWidget*>{txtTitle_, txtAuthor_, txtCopyright_, lblCopyrightSign})
            field->move(field->x() + shift, field->y());
        for (QLineEdit* field : {txtTitle_, txtAuthor_, txtCopyright_})
            field->resize(field->width() + grow, field->height());
        txtDesc_->resize(txtDesc_->width() + shift + grow, txtDesc_->height());
        fraDetails->resize(fraDetails->width() + shift + grow, fraDetails->height());
        for (QPushButton* button : {cmdOK_, cmdCancel_, cmdApply_, cmdHelp_})
            button->move(button->x() + shift + grow, button->y());
        setFixedSize(width() + shift + grow, height());
    }

    auto enable = [this] { EnableButtons(true); };
    // Scroll bar and spin box set each other, but setting an unchanged value raises no signal, so
    // the exchange ends. Typing 130 moves the bar to 130, which sets the spin box to the 130 it
    // already holds.
    connect(sldTempo_, &QScrollBar::valueChanged, this, [this, enable](int value) {
        lblTempo_->setText(QString::number(value));
        spnTempo_->setValue(value);
        enable();
    });
    connect(spnTempo_, &QSpinBox::valueChanged, sldTempo_, &QScrollBar::setValue);
    for (QComboBox* list : {cmbBars_, cmbBeats_, cmbTicks_}) {
        // activated also comes when the user picks the item already shown, so that counts as an
        // edit; currentIndexChanged covers changes made by code or by the user.
        connect(list, &QComboBox::activated, this, enable);
        connect(list, &QComboBox::currentIndexChanged, this, enable);
    }
    connect(cmbTicks_, &QComboBox::currentIndexChanged, this, &frmSongLayout::enableSwing);
    connect(spnSwing_, &QSpinBox::valueChanged, this, [this, enable] {
        // Remembers that the swing itself was edited, because Apply must not send an untouched
        // swing to an existing rhythm.
        SwingChanged_ = true;
        enable();
    });
    connect(txtTitle_, &QLineEdit::textChanged, this, [this, enable](const QString& text) {
        txtTitle_->setToolTip(text);
        enable();
    });
    connect(txtAuthor_, &QLineEdit::textChanged, this, [this, enable](const QString& text) {
        txtAuthor_->setToolTip(text);
        enable();
    });
    connect(txtCopyright_, &QLineEdit::textChanged, this, [this, enable](const QString& text) {
        txtCopyright_->setToolTip(QStringLiteral("\u00A9") + text);
        enable();
    });
    // Cutting the text raises this signal again from within limitDescription; the nested call
    // returns at once when the text fits.
    connect(txtDesc_, &QPlainTextEdit::textChanged, this, [this, enable] {
        limitDescription();
        enable();
    });
    for (QLineEdit* edit : {txtTitle_, txtAuthor_, txtCopyright_}) edit->installEventFilter(this);

    connect(cmdOK_, &QPushButton::clicked, this, &frmSongLayout::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply_, &QPushButton::clicked, this, &frmSongLayout::Apply);
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpContext); });
}

// Texts and swing are read from the target, while structure and tempo come from the caller.
void frmSongLayout::PrepareForChange(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo) {
    const LoopInfo& info = target_.LoopInfo1();
    txtTitle_->setText(TrimBlanks(fromModel(info.Title())));
    txtAuthor_->setText(TrimBlanks(fromModel(info.Author())));
    txtCopyright_->setText(TrimBlanks(fromModel(info.Copyright())));
    txtDesc_->setPlainText(TrimBlanks(fromModel(info.Description())));
    setWindowTitle(QStringLiteral(" Change Rhythm Properties"));
    setForNewFile(false);
    {
        // Showing the stored swing is not an edit, so the spin box's handler must not run here.
        const QSignalBlocker quiet(spnSwing_);
        spnSwing_->setValue(target_.Swing());
    }
    // Also drops a mark left by an earlier use of the dialog that was cancelled after the swing
    // had been changed.
    SwingChanged_ = false;
    // Leaves OK and Apply disabled although the texts above changed.
    SetProps(bars, beats, ticks, tempo);
    enableSwing();
}

void frmSongLayout::PrepareForNewRhythm() {
    setWindowTitle(QStringLiteral(" Set Properties for New Rhythm"));
    SetProps(1, 4, 4, 120);
    setForNewFile(true);
    // The offered values are acceptable as they stand, so OK must work without an edit. This has
    // to follow SetProps, which disables it.
    cmdOK_->setEnabled(true);
}

void frmSongLayout::setForNewFile(bool forNewFile) {
    ForNewFile_ = forNewFile;
    // A new rhythm is made through OK only. The hidden button still has an enabled state, which
    // the edit signals go on changing.
    cmdApply_->setVisible(!forNewFile);
    enableSwing();
}

// A rhythm of 3 ticks a beat has no off-ticks. A new rhythm's swing goes to its new notes.
void frmSongLayout::enableSwing() { spnSwing_->setEnabled(cmbTicks_->currentText() == QStringLiteral("4")); }

// The setters raise change signals that enable the buttons, so disabling them has to be the last
// step.
void frmSongLayout::SetProps(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo) {
    selectValue(cmbBars_, bars);
    selectValue(cmbBeats_, beats);
    selectValue(cmbTicks_, ticks);
    sldTempo_->setValue(tempo);
    EnableButtons(false);
}

void frmSongLayout::EnableButtons(bool enabled) {
    cmdOK_->setEnabled(enabled);
    cmdApply_->setEnabled(enabled);
}

// Returns false only when the target declines to start a new file; the return comes before any
// text is written, so the details are then left alone.
bool frmSongLayout::Apply() {
    const auto bars = int16_t(cmbBars_->currentText().toInt());
    const auto beats = int16_t(cmbBeats_->currentText().toInt());
    const auto ticks = int16_t(cmbTicks_->currentText().toInt());
    const auto tempo = int16_t(sldTempo_->value());
    if (ForNewFile_) {
        if (!target_.NewFile(tempo, bars, beats, ticks)) return false;
        // A new rhythm takes the swing whether or not it was edited, zero included.
        if (ticks == 4) target_.setSwing(int16_t(spnSwing_->value()));
    } else {
        target_.ResetStructure(bars, beats, ticks, tempo);
        // Applying a swing replaces the feel of single notes. Changing only the tempo from 120 to
        // 130 therefore leaves the swing call out and that feel is kept.
        if (SwingChanged_ && ticks == 4) target_.setSwing(int16_t(spnSwing_->value()));
        SwingChanged_ = false;
    }
    // OK stays enabled, so after Apply it simply closes the dialog; the next edit enables Apply
    // again.
    cmdApply_->setEnabled(false);

    LoopInfo& info = target_.LoopInfo1();
    info.setTitle(toModel(txtTitle_->text()));
    info.setAuthor(toModel(txtAuthor_->text()));
    info.setCopyright(toModel(txtCopyright_->text()));
    info.setDescription(toModel(txtDesc_->toPlainText()));
    target_.ShowRhythmCaptions(TempoInfoCaption(tempo), TitleCaption(txtTitle_->text()));
    if (!ForNewFile_) target_.setFileSaved(false);
    return true;
}

// An enabled Apply button means there are edits not yet applied. A new rhythm is tested
// separately, since accepting the offered values unchanged leaves that button disabled and the
// rhythm must still be created.
void frmSongLayout::cmdOK_Click() {
    // A cancelled NewFile still closes the dialog, leaving the rhythm as it was.
    if (cmdApply_->isEnabled() || ForNewFile_) Apply();
    accept();
}

// Typing or pasting beyond the limit is refused: the characters just entered in front of
// the caret that do not fit are taken out again.
void frmSongLayout::limitDescription() {
    const QString text = txtDesc_->toPlainText();
    const qsizetype excess = text.size() - kDescriptionLimit;
    if (excess <= 0) return;
    QTextCursor cursor = txtDesc_->textCursor();
    const int end = cursor.position();
    // With 3 characters too many and the caret at 50, positions 47 to 50 are removed. A caret
    // nearer the start than the excess stops at 0 and leaves the rest to the cut below.
    const int start = std::max(0, end - int(excess));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Still too long (the caret stood elsewhere): cut the end.
    if (txtDesc_->toPlainText().size() > kDescriptionLimit) {
        // A long text set by code leaves the caret at 0, so nothing was removed above. Anchoring
        // at the end and moving back to the limit selects exactly the surplus.
        cursor.movePosition(QTextCursor::End);
        cursor.setPosition(kDescriptionLimit, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    txtDesc_->setTextCursor(cursor);
}

// Centres the dialog on its owner, then pushes it back inside the screen. An owner at 1500, 400
// wide, and a dialog 357 wide give 1500 + 21 = 1521; on a screen 1600 wide that overruns, so left
// becomes 1600 - 357 = 1243.
QPoint frmSongLayout::PlacementFor(const QRect& owner, const QSize& size, const QRect& screen) {
    int left = owner.left() + (owner.width() - size.width()) / 2;
    int top = owner.top() + (owner.height() - size.height()) / 2;
    if (left < screen.left()) left = screen.left();
    if (top < screen.top()) top = screen.top();
    if (left + size.width() > screen.left() + screen.width()) left = screen.left() + screen.width() - size.width();
    if (top + size.height() > screen.top() + screen.height()) top = screen.top() + screen.height() - size.height();
    return {left, top};
}

void frmSongLayout::showEvent(QShowEvent* event) {
    // Only the first showing is placed, so a dialog shown again stays where the user moved it.
    if (!placed_ && parentWidget()) {
        placed_ = true;
        const QWidget* owner = parentWidget()->window();
        const QRect screen = owner->screen() ? owner->screen()->geometry() : QRect();
        QSize size = frameGeometry().size();
        // Without a known screen the rectangle is empty and the position is left to the window
        // system.
        if (!screen.isEmpty()) move(PlacementFor(owner->frameGeometry(), size, screen));
    }
    QDialog::showEvent(event);
}

// Leaving a text field puts the caret after its first character, so a long entry is shown
// from its start.
bool frmSongLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            edit->setCursorPosition(std::min<int>(1, int(edit->text().size())));
    }
    // The event is passed on, not consumed, so the field still handles losing the focus itself.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tabulon
