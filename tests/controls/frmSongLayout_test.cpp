// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rhythm properties dialog driven as a user would: both modes, the lists and the tempo
// scroll bar, the text limits, when OK and Apply are enabled, placement and Help.
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <optional>
#include <vector>

#include "LoopInfo.h"
#include "RhythmPropertiesTarget.h"
#include "frmSongLayout.h"

using namespace tabulon;

namespace {

// The main window as the dialog sees it: records what it was asked to do.
struct RecordingTarget : RhythmPropertiesTarget {
    // What NewFile returns. Setting it to false stands for a user who declines the question, so a
    // test can take that path without any message box.
    bool answerNewFile = true;
    // Filled by position, so the order matters: tempo comes first, then bars, beats and ticks.
    struct Shape { int16_t tempo, bars, beats, ticks; };
    // Empty until NewFile is called, so has_value() tells a test whether the dialog asked for a
    // new rhythm at all. It is filled even when the answer is false.
    std::optional<Shape> newFile;
    std::optional<Shape> reset;
    // LoopInfo1 hands this object out by reference, so texts the dialog writes land here and a
    // test reads them back directly.
    LoopInfo info;
    QString tempoCaption, titleCaption;
    // Has three states: empty if the dialog never reported anything, otherwise the last flag it
    // passed. A plain bool could not tell "not called" from false.
    std::optional<bool> saved;

    // Records the request before answering, so a refused request can still be checked.
    bool NewFile(int16_t Tempo, int16_t Bars, int16_t Beats, int16_t Ticks) override {
        newFile = Shape{Tempo, Bars, Beats, Ticks};
        return answerNewFile;
    }
    // The tempo is the last parameter here but the first member of Shape. All four are int16_t, so
    // a mix-up would compile; keep the reordering when changing either side.
    void ResetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, int16_t Tempo) override {
        reset = Shape{Tempo, Bars, Beats, Ticks};
    }
    LoopInfo& LoopInfo1() override { return info; }
    void ShowRhythmCaptions(const QString& tempoInfo, const QString& title) override {
        tempoCaption = tempoInfo;
        titleCaption = title;
    }
    void setFileSaved(bool s) override { saved = s; }
    // The swing the rhythm is said to have. setSwing does not change it, so a test decides what
    // the dialog reads and sees writes separately.
    int16_t swing = 0;
    // A list rather than a last value, so that a second, unwanted call with the same percentage
    // shows up too.
    std::vector<int16_t> swingsSet;
    int16_t Swing() override { return swing; }
    void setSwing(int16_t percent) override { swingsSet.push_back(percent); }
};

QStringList items(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// Picks an item of a drop-down list with the keyboard, as a user would.
void pick(QComboBox* list, const QString& text) {
    list->setFocus();
    // The text must be one of the items. findText gives -1 for an absent one, an index the arrow
    // keys cannot reach, so the loops below would not end.
    const int target = list->findText(text);
    while (list->currentIndex() < target) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target) QTest::keyClick(list, Qt::Key_Up);
}

}  // namespace

// Checks the dialog against a RecordingTarget instead of a real main window. Qt Test runs the
// private slots one by one, and a slot whose name ends in _data supplies the rows for the slot of
// the same name without that ending. The class has no fields, so no test depends on another: the
// ones that need a dialog create a target, then the dialog on it, prepare it for one of its two
// modes, act on its widgets and read the target back. The target is declared first, so it outlives
// the dialog that calls it.
class SongLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void changeModeOpensWithTrimmedTextsAndButtonsDisabled();
    void anyFieldChangeEnablesOkAndApply_data();
    void anyFieldChangeEnablesOkAndApply();
    void applyWithOnlyTheTitleChangedKeepsTheStructure();
    void applyPassesTheChosenStructureAndOkClosesWithoutApplyingTwice();
    void newModeCreatesTheRhythmWithTheDesignedTexts();
    void newModeCancelledAtTheQuestionChangesNothingAndCloses();
    void cancelAppliesNothing();
    void listsAndTempoScrollBar();
    void textLimits();
    void leavingATextFieldShowsItsStart();
    void placement_data();
    void placement();
    void showsCentredOnItsOwner();
    void helpAsksForContext30AndStaysOpen();
    void swingShowsTheRhythmsAndAppliesOnlyWhenChanged();
    void labelsAndFieldsFitTheirTexts();
};

// Fills the details with stray blanks at either end and expects each field without them. The
// structure and tempo come from the arguments of PrepareForChange, the texts from the target's
// LoopInfo.
void SongLayoutTest::changeModeOpensWithTrimmedTextsAndButtonsDisabled() {
    RecordingTarget target;
    target.info.setTitle("  Night Drums   ");
    target.info.setAuthor(" Ana ");
    target.info.setCopyright("2026 ");
    target.info.setDescription("  slow and dark ");
    frmSongLayout dialog(target);
    // The arguments are bars, beats, ticks and tempo: 2 bars of 3 beats with 3 ticks each, at 97.
    // Beats and ticks are equal here, so this test would not notice those two being swapped; the
    // one with 4, 5, 3 would.
    dialog.PrepareForChange(2, 3, 3, 97);

    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Change Rhythm Properties"));
    QVERIFY(!dialog.ForNewFile());
    // The dialog has not been shown, so isVisible() would be false for every child. isHidden()
    // tells whether the button itself was hidden on purpose.
    QVERIFY(!dialog.cmdApply()->isHidden());
    QVERIFY(!dialog.cmdOK()->isEnabled());
    QVERIFY(!dialog.cmdApply()->isEnabled());
    QCOMPARE(dialog.txtTitle()->text(), QStringLiteral("Night Drums"));
    QCOMPARE(dialog.txtTitle()->toolTip(), QStringLiteral("Night Drums"));
    QCOMPARE(dialog.txtAuthor()->text(), QStringLiteral("Ana"));
    QCOMPARE(dialog.txtCopyright()->text(), QStringLiteral("2026"));
    QCOMPARE(dialog.txtCopyright()->toolTip(), QStringLiteral("\u00A92026"));
    QCOMPARE(dialog.txtDesc()->toPlainText(), QStringLiteral("slow and dark"));
    QCOMPARE(dialog.cmbBars()->currentText(), QStringLiteral("2"));
    QCOMPARE(dialog.cmbBeats()->currentText(), QStringLiteral("3"));
    QCOMPARE(dialog.cmbTicks()->currentText(), QStringLiteral("3"));
    QCOMPARE(dialog.sldTempo()->value(), 97);
    QCOMPARE(dialog.lblTempo()->text(), QStringLiteral("97"));
}

// The number selects the case of the switch in the test, so a new row needs a new case there.
void SongLayoutTest::anyFieldChangeEnablesOkAndApply_data() {
    QTest::addColumn<int>("field");
    QTest::newRow("tempo") << 0;
    QTest::newRow("bars") << 1;
    QTest::newRow("beats") << 2;
    QTest::newRow("ticks") << 3;
    QTest::newRow("title") << 4;
    QTest::newRow("composer") << 5;
    QTest::newRow("copyright") << 6;
    QTest::newRow("description") << 7;
}

// Runs once per row with a fresh dialog, so the buttons start disabled and the single change made
// is the only thing that can enable them.
void SongLayoutTest::anyFieldChangeEnablesOkAndApply() {
    QFETCH(int, field);
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Each case must end on a value that differs from the starting 1 bar, 4 beats, 4 ticks and
    // tempo 120. Picking 4 beats, for example, would press no key and change nothing.
    switch (field) {
        case 0: dialog.sldTempo()->setFocus(); QTest::keyClick(dialog.sldTempo(), Qt::Key_Right); break;
        case 1: pick(dialog.cmbBars(), QStringLiteral("4")); break;
        case 2: pick(dialog.cmbBeats(), QStringLiteral("5")); break;
        case 3: pick(dialog.cmbTicks(), QStringLiteral("3")); break;
        case 4: QTest::keyClicks(dialog.txtTitle(), QStringLiteral("x")); break;
        case 5: QTest::keyClicks(dialog.txtAuthor(), QStringLiteral("x")); break;
        case 6: QTest::keyClicks(dialog.txtCopyright(), QStringLiteral("x")); break;
        case 7: QTest::keyClicks(dialog.txtDesc(), QStringLiteral("x")); break;
    }
    QVERIFY(dialog.cmdOK()->isEnabled());
    QVERIFY(dialog.cmdApply()->isEnabled());
}

// A change to the title alone still sends the structure through ResetStructure, with the values
// the dialog was opened with. The four numbers are all different, so a swapped pair would be
// caught.
void SongLayoutTest::applyWithOnlyTheTitleChangedKeepsTheStructure() {
    RecordingTarget target;
    target.info.setTitle("Old");
    frmSongLayout dialog(target);
    dialog.PrepareForChange(4, 5, 3, 144);
    dialog.show();
    // Selects the old title so that the typing replaces it; otherwise the result would still
    // contain "Old".
    dialog.txtTitle()->selectAll();
    QTest::keyClicks(dialog.txtTitle(), QStringLiteral("  Samba  "));
    QTest::mouseClick(dialog.cmdApply(), Qt::LeftButton);

    QVERIFY(target.reset.has_value());
    QCOMPARE(target.reset->bars, int16_t(4));
    QCOMPARE(target.reset->beats, int16_t(5));
    QCOMPARE(target.reset->ticks, int16_t(3));
    QCOMPARE(target.reset->tempo, int16_t(144));
    QVERIFY(!target.newFile.has_value());
    // Stored exactly as typed, shown trimmed.
    QCOMPARE(target.info.Title(), std::string("  Samba  "));
    QCOMPARE(target.titleCaption, QStringLiteral("Title  :  \"Samba\""));
    QCOMPARE(target.tempoCaption, QStringLiteral("Tempo  :  144"));
    // False means the rhythm now has unsaved changes. The comparison also fails if setFileSaved
    // was never called, because the optional would be empty.
    QCOMPARE(target.saved, std::optional<bool>(false));
    // Apply disables itself; OK stays enabled; the dialog stays open.
    QVERIFY(!dialog.cmdApply()->isEnabled());
    QVERIFY(dialog.cmdOK()->isEnabled());
    QVERIFY(dialog.isVisible());
}

// Applies several changes at once, then uses the cleared record to see whether OK applies again. A
// second dialog covers OK pressed without Apply.
void SongLayoutTest::applyPassesTheChosenStructureAndOkClosesWithoutApplyingTwice() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    pick(dialog.cmbBars(), QStringLiteral("2"));
    pick(dialog.cmbTicks(), QStringLiteral("3"));
    dialog.sldTempo()->setFocus();
    // The page step is 10, so the tempo goes from 120 to the 110 expected below.
    QTest::keyClick(dialog.sldTempo(), Qt::Key_PageUp);   // one large step down
    // A key without Shift types a lower-case letter, hence the "a" expected in the description.
    QTest::keyClick(dialog.txtDesc(), Qt::Key_A);
    QTest::mouseClick(dialog.cmdApply(), Qt::LeftButton);
    QVERIFY(target.reset.has_value());
    QCOMPARE(target.reset->bars, int16_t(2));
    QCOMPARE(target.reset->beats, int16_t(4));
    QCOMPARE(target.reset->ticks, int16_t(3));
    QCOMPARE(target.reset->tempo, int16_t(110));
    QCOMPARE(target.info.Description(), std::string("a"));

    // OK after Apply: nothing left to apply, the dialog closes.
    target.reset.reset();
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    QVERIFY(!target.reset.has_value());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    // OK with a pending change applies it first.
    frmSongLayout second(target);
    // Starts from the state the first dialog left behind: 2 bars, 4 beats, 3 ticks, tempo 110. The
    // first dialog's record was emptied above, so a value in target.reset can only come from this
    // one.
    second.PrepareForChange(2, 4, 3, 110);
    second.show();
    QTest::keyClicks(second.txtAuthor(), QStringLiteral("Bo"));
    QTest::mouseClick(second.cmdOK(), Qt::LeftButton);
    QVERIFY(target.reset.has_value());
    QCOMPARE(target.info.Author(), std::string("Bo"));
    QVERIFY(!second.isVisible());
}

// OK in new mode goes through NewFile and never through ResetStructure. The fields are left as
// offered, which shows that the defaults alone make a complete rhythm: 1 bar, 4 beats, 4 ticks,
// tempo 120.
void SongLayoutTest::newModeCreatesTheRhythmWithTheDesignedTexts() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForNewRhythm();
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Set Properties for New Rhythm"));
    QVERIFY(dialog.ForNewFile());
    QVERIFY(dialog.cmdApply()->isHidden());
    // Unlike in change mode, OK is enabled before anything is edited, since accepting the defaults
    // is a valid choice.
    QVERIFY(dialog.cmdOK()->isEnabled());
    QCOMPARE(dialog.txtTitle()->text(), QStringLiteral("Untitled"));
    // A null QString compares equal to an empty one, so this checks only that the field has no
    // text.
    QCOMPARE(dialog.txtAuthor()->text(), QString());
    // The copyright offered is the current year's, as in a new rhythm's details.
    const QString year = QString::number(QDate::currentDate().year());
    QCOMPARE(dialog.txtCopyright()->text(), year);
    QCOMPARE(dialog.txtDesc()->toPlainText(), QString());

    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    QVERIFY(target.newFile.has_value());
    QCOMPARE(target.newFile->tempo, int16_t(120));
    QCOMPARE(target.newFile->bars, int16_t(1));
    QCOMPARE(target.newFile->beats, int16_t(4));
    QCOMPARE(target.newFile->ticks, int16_t(4));
    QVERIFY(!target.reset.has_value());
    QCOMPARE(target.info.Title(), std::string("Untitled"));
    QCOMPARE(target.info.Copyright(), year.toStdString());
    QCOMPARE(target.titleCaption, QStringLiteral("Title  :  \"Untitled\""));
    // A new rhythm is saved as it is: the window's NewFile marked it.
    QVERIFY(!target.saved.has_value());
    QVERIFY(!dialog.isVisible());
}

// With a false answer the dialog must have asked, yet write no texts, show no captions and leave
// the saved flag alone. It closes all the same rather than returning to the fields.
void SongLayoutTest::newModeCancelledAtTheQuestionChangesNothingAndCloses() {
    RecordingTarget target;
    target.answerNewFile = false;
    target.info.setTitle("Kept");
    frmSongLayout dialog(target);
    dialog.PrepareForNewRhythm();
    dialog.show();
    QTest::keyClicks(dialog.txtTitle(), QStringLiteral("zzz"));
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    // Shows that the question was reached; without this the checks below would also pass if OK did
    // nothing but close.
    QVERIFY(target.newFile.has_value());
    QCOMPARE(target.info.Title(), std::string("Kept"));
    QVERIFY(target.titleCaption.isEmpty());
    QVERIFY(!target.saved.has_value());
    QVERIFY(!dialog.isVisible());
}

// The typed text lives only in the field until OK or Apply, so cancelling has nothing to undo in
// the target.
void SongLayoutTest::cancelAppliesNothing() {
    RecordingTarget target;
    target.info.setTitle("Kept");
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    QTest::keyClicks(dialog.txtTitle(), QStringLiteral("zzz"));
    QTest::mouseClick(dialog.cmdCancel(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!target.reset.has_value());
    QCOMPARE(target.info.Title(), std::string("Kept"));
    QVERIFY(!target.saved.has_value());
}

// Calls neither Prepare method, so the items, range and steps must already be in place once the
// dialog is constructed.
void SongLayoutTest::listsAndTempoScrollBar() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    QCOMPARE(items(dialog.cmbBars()), QStringList({"1", "2", "4"}));
    QCOMPARE(items(dialog.cmbBeats()), QStringList({"3", "4", "5"}));
    QCOMPARE(items(dialog.cmbTicks()), QStringList({"3", "4"}));
    QScrollBar* tempo = dialog.sldTempo();
    QCOMPARE(tempo->minimum(), 80);
    QCOMPARE(tempo->maximum(), 160);
    QCOMPARE(tempo->pageStep(), 10);
    QCOMPARE(tempo->singleStep(), 1);
    dialog.show();
    tempo->setFocus();
    QTest::keyClick(tempo, Qt::Key_End);
    QCOMPARE(dialog.lblTempo()->text(), QStringLiteral("160"));
    // One single step back from the maximum: 160 becomes 159, and the label follows at once.
    tempo->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the left arrow
    QCOMPARE(dialog.lblTempo()->text(), QStringLiteral("159"));
    QTest::keyClick(tempo, Qt::Key_Home);
    QCOMPARE(dialog.lblTempo()->text(), QStringLiteral("80"));
}

void SongLayoutTest::textLimits() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    // Longer than either limit; each use takes one character more than its field accepts, 101 for
    // 100 and 201 for 200.
    const QString many(250, QLatin1Char('w'));
    for (QLineEdit* edit : {dialog.txtTitle(), dialog.txtAuthor(), dialog.txtCopyright()}) {
        // Removes whatever the field was opened with, so that the length counts only typed
        // characters.
        edit->clear();
        QTest::keyClicks(edit, many.left(101));
        QCOMPARE(edit->text().size(), 100);
    }
    QTest::keyClicks(dialog.txtDesc(), many.left(201));
    QCOMPARE(dialog.txtDesc()->toPlainText().size(), 200);

    // A paste in the middle keeps what was there and takes only what fits.
    dialog.txtDesc()->setPlainText(QString(190, QLatin1Char('a')) + QStringLiteral("END"));
    // textCursor() returns a copy, so moving it has no effect on the field until setTextCursor
    // puts it back.
    QTextCursor cursor = dialog.txtDesc()->textCursor();
    cursor.setPosition(5);
    dialog.txtDesc()->setTextCursor(cursor);
    // The text has 190 + 3 = 193 characters, which leaves room for 7 of these 20. Cutting the end
    // of the whole text instead would keep the length at 200 but lose "END".
    dialog.txtDesc()->insertPlainText(QString(20, QLatin1Char('b')));
    const QString text = dialog.txtDesc()->toPlainText();
    QCOMPARE(text.size(), 200);
    QVERIFY(text.endsWith(QStringLiteral("aEND")));
    QCOMPARE(text.count(QLatin1Char('b')), 7);
}

void SongLayoutTest::leavingATextFieldShowsItsStart() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    // Focus moves between widgets only in an active window; without the wait the title might never
    // get the focus it is supposed to lose.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.txtTitle()->setFocus();
    dialog.txtTitle()->setText(QStringLiteral("A long title typed to the end"));
    // Puts the cursor at the far end without selecting, so the position checked below can only
    // come from leaving the field.
    dialog.txtTitle()->end(false);
    dialog.txtAuthor()->setFocus();
    // The expected position is 1, just after the first character, not 0.
    QCOMPARE(dialog.txtTitle()->cursorPosition(), 1);
}

// Rows for the placement arithmetic: the dialog is centred on its owner, then moved just far
// enough to lie within the screen.
void SongLayoutTest::placement_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1024, 768);
    // x = 100 + (600 - 360) / 2 = 220 and y = 100 + (400 - 170) / 2 = 215; both fit, so nothing is
    // moved.
    QTest::newRow("centred") << QRect(100, 100, 600, 400) << QSize(360, 170) << screen << QPoint(220, 215);
    // Centring gives x = 900 + 120 = 1020, and 1020 + 360 passes the edge at 1024, so x becomes
    // 1024 - 360 = 664. y is unaffected.
    QTest::newRow("off the right edge") << QRect(900, 100, 600, 400) << QSize(360, 170) << screen << QPoint(664, 215);
    // Centring gives y = 700 + 115 = 815, so y is pulled back to 768 - 170 = 598.
    QTest::newRow("off the bottom edge") << QRect(100, 700, 600, 400) << QSize(360, 170) << screen << QPoint(220, 598);
    // Centring gives (-580, -385); both are raised to the screen's top left corner.
    QTest::newRow("left of the screen") << QRect(-700, -500, 600, 400) << QSize(360, 170) << screen << QPoint(0, 0);
    // The screen starts at x = 1024, so the centred 1220 is inside it. Limits taken from 0 instead
    // of the screen's own left edge would push the dialog to x = 440.
    QTest::newRow("second screen") << QRect(1100, 50, 600, 400) << QSize(360, 170) << QRect(1024, 0, 800, 600)
                                   << QPoint(1220, 165);
}

void SongLayoutTest::placement() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    // PlacementFor is static and works on plain rectangles, so screens of any layout can be tried
    // without showing a window.
    QCOMPARE(frmSongLayout::PlacementFor(owner, size, screen), expected);
}

void SongLayoutTest::showsCentredOnItsOwner() {
    QWidget owner;
    owner.setGeometry(60, 40, 640, 480);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    RecordingTarget target;
    frmSongLayout dialog(target, &owner);
    dialog.PrepareForNewRhythm();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect frame = dialog.frameGeometry();
    const QRect main = owner.frameGeometry();
    // One pixel of tolerance, because the centre of a rectangle with an even width or height falls
    // between two pixels and is rounded.
    QVERIFY(qAbs(frame.center().x() - main.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - main.center().y()) <= 1);
}

void SongLayoutTest::helpAsksForContext30AndStaysOpen() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    // The spy must exist before the click, as it records only signals sent after it is connected.
    QSignalSpy help(&dialog, &frmSongLayout::helpRequested);
    QTest::mouseClick(dialog.cmdHelp(), Qt::LeftButton);
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toInt(), 30);
    QVERIFY(dialog.isVisible());
    QVERIFY(!target.reset.has_value());
}

// The swing box shows the rhythm's swing, is greyed for 3 ticks a beat and for a new
// rhythm, and reaches the rhythm only when the user changed it, after the structure.
void SongLayoutTest::swingShowsTheRhythmsAndAppliesOnlyWhenChanged() {
    RecordingTarget target;
    // Set before the dialog is prepared, which is when the box must already show the rhythm's
    // swing.
    target.swing = 20;
    frmSongLayout dialog(target);
    dialog.PrepareForChange(1, 4, 4, 120);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSpinBox* swing = dialog.spnSwing();
    QCOMPARE(swing->value(), 20);
    QVERIFY(swing->isEnabled());
    QVERIFY(!dialog.cmdApply()->isEnabled());
    QVERIFY(swing->toolTip().contains(QStringLiteral("replaces")));

    QTest::keyClicks(dialog.txtTitle(), QStringLiteral("x"));
    QTest::mouseClick(dialog.cmdApply(), Qt::LeftButton);
    QVERIFY(target.reset.has_value());
    // Only the title was changed, so Apply resets the structure but sends no swing.
    QVERIFY2(target.swingsSet.empty(), "an untouched swing leaves every note's feel alone");

    swing->setFocus();
    // Selects the old 20 so that the digits replace it instead of being added to it.
    swing->selectAll();
    QTest::keyClicks(swing, QStringLiteral("33"));
    QCOMPARE(swing->value(), 33);
    QVERIFY(dialog.cmdApply()->isEnabled());
    QTest::mouseClick(dialog.cmdApply(), Qt::LeftButton);
    // The braces make a vector with the one element 33; round brackets would make 33 zeros.
    QCOMPARE(target.swingsSet, std::vector<int16_t>{33});
    QTest::mouseClick(dialog.cmdApply(), Qt::LeftButton);  // disabled: nothing again
    QCOMPARE(target.swingsSet.size(), size_t(1));

    pick(dialog.cmbTicks(), QStringLiteral("3"));
    QVERIFY(!swing->isEnabled());
    // A disabled box still accepts a value from code. This makes the swing differ from the last
    // one applied, so the check below shows that 3 ticks a beat hold it back, not the lack of a
    // change.
    swing->setValue(40);
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    // The earlier Apply sent 4 ticks, so a 3 here proves that OK applied the pending change.
    QCOMPARE(target.reset->ticks, int16_t(3));
    QVERIFY2(target.swingsSet.size() == 1, "no swing for 3 ticks a beat");

    // A new rhythm of 4 ticks a beat takes a swing for its first notes.
    frmSongLayout fresh(target);
    fresh.PrepareForNewRhythm();
    QVERIFY(fresh.spnSwing()->isEnabled());
}

// In the font in use every label shows its whole text, each detail field starts right of
// its label and holds a short title, and everything lies inside the dialog.
void SongLayoutTest::labelsAndFieldsFitTheirTexts() {
    RecordingTarget target;
    frmSongLayout dialog(target);
    dialog.PrepareForNewRhythm();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Widgets may sit inside other containers, where their own positions are relative to the
    // parent. Mapping to the dialog makes the rectangles comparable.
    const auto inDialog = [&](const QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // The size hint is the width the whole text needs in the current font; a narrower label
        // would cut it off. The text is passed along so that a failure names the label.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY2(dialog.rect().contains(inDialog(label)), qPrintable(label->text()));
    }
    const std::pair<QString, QLineEdit*> rows[] = {{"Title:", dialog.txtTitle()},
                                                   {"Composer:", dialog.txtAuthor()},
                                                   {"Copyright:", dialog.txtCopyright()}};
    for (const auto& [caption, field] : rows) {
        // Finds the label by its exact caption, colon included. A renamed caption leaves this null
        // and fails the next check instead of crashing.
        QLabel* label = nullptr;
        for (QLabel* candidate : dialog.findChildren<QLabel*>())
            if (candidate->text() == caption) label = candidate;
        QVERIFY2(label != nullptr, qPrintable(caption));
        QVERIFY2(inDialog(label).right() < inDialog(field).left(), qPrintable(caption));
        QVERIFY(dialog.rect().contains(inDialog(field)));
    }
    const QLineEdit* title = dialog.txtTitle();
    // Measures the text against the field's contents, without its frame, using the field's own
    // font.
    QVERIFY(title->fontMetrics().horizontalAdvance("Night Market") < title->contentsRect().width());
    // Apply is left out because it is hidden in new mode.
    for (QPushButton* button : {dialog.cmdOK(), dialog.cmdCancel(), dialog.cmdHelp()})
        QVERIFY(dialog.rect().contains(inDialog(button)));
    // The spin boxes show their whole values; the tempo's scroll bar ends left of its box.
    for (QSpinBox* box : {dialog.spnTempo(), dialog.spnSwing()}) {
        QVERIFY(box->width() >= box->sizeHint().width());
        // geometry() is relative to the parent, so it is compared with the parent's rectangle, not
        // the dialog's.
        QVERIFY(box->parentWidget()->rect().contains(box->geometry()));
    }
    // Both positions are relative to the parent, so the comparison relies on the scroll bar and
    // the box having the same one.
    QVERIFY(dialog.sldTempo()->geometry().right() < dialog.spnTempo()->x());
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SongLayoutTest)
#include "frmSongLayout_test.moc"
