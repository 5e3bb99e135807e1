// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>

#include "HelpWindow.h"
#include "ProgramFiles.h"
#include "PromptDoubles.h"
#include "WindowFixture.h"

using tabulon::HelpWindow;
using tabulon::testing::ScriptedMessages;

namespace {

const QString kHelpFile = QStringLiteral(TABULON_SOURCE_DIR "/resources/help/Tabulon.HLP");

QString helpText() {
    QFile file(kHelpFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The help file as a reader sees it: tags gone, blanks and line breaks as single blanks.
QString helpPlainText() {
    QTextDocument document;
    document.setHtml(helpText());
    return document.toPlainText().simplified();
}

// Every item caption of menu and its submenus, without access keys and trailing dots.
void collectCaptions(const QMenu* menu, QStringList& captions) {
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (action->menu()) collectCaptions(action->menu(), captions);
        // The key after a tab shows in the shortcut column.
        QString caption = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        while (caption.endsWith(QLatin1Char('.'))) caption.chop(1);
        captions << caption.trimmed();
    }
}

// The text of the block at the top of the browser's visible area.
QString topLine(QTextBrowser* browser) {
    return browser->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
}

}  // namespace

// The help window over the real help file: contents, the two context topics, a topic that
// does not exist, a missing file; and the help file's own links.
class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void contextTopicsOpenAtTheirHeading_data() {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("heading");
        QTest::newRow("explain options") << tabulon::kHelpExplainOptions << "Options";
        QTest::newRow("rhythm properties") << tabulon::kHelpRhythmProperties << "Rhythm properties";
    }
    void contextTopicsOpenAtTheirHeading() {
        QFETCH(int, context);
        QFETCH(QString, heading);
        ScriptedMessages messages;
        QWidget owner;
        HelpWindow help(&owner, messages, kHelpFile);
        QVERIFY(help.showContext(context));
        QVERIFY(help.isVisible());
        QCOMPARE(help.ShownAnchor(), HelpWindow::Anchor(context));
        QVERIFY(help.Browser()->verticalScrollBar()->value() > 0);
        QCOMPARE(topLine(help.Browser()), heading);
        QVERIFY(messages.texts.empty());

        // Back to the contents: the top of the file.
        QVERIFY(help.showContents());
        QCOMPARE(help.ShownAnchor(), QString("contents"));
        QCOMPARE(help.Browser()->verticalScrollBar()->value(), 0);
        QCOMPARE(topLine(help.Browser()), QString("Tabulon Help"));
    }

    // Escape closes the help window, as it closes any secondary window.
    void escapeClosesIt() {
        tabulon::testing::ScriptedMessages messages;
        HelpWindow help(nullptr, messages, kHelpFile);
        QVERIFY(help.showContents());
        help.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&help));
        QTest::keyClick(&help, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    void unknownContextShowsTheContents() {
        ScriptedMessages messages;
        HelpWindow help(nullptr, messages, kHelpFile);
        QVERIFY(help.showContext(30));
        QVERIFY(help.showContext(99));
        QCOMPARE(help.ShownAnchor(), QString("contents"));
        QCOMPARE(help.Browser()->verticalScrollBar()->value(), 0);
    }

    // A missing help file is reported with its path, and no empty window appears.
    void missingFileIsReported() {
        QTemporaryDir folder;
        const QString missing = folder.filePath("Tabulon.HLP");
        ScriptedMessages messages;
        HelpWindow help(nullptr, messages, missing);
        QVERIFY(!help.showContents());
        QVERIFY(!help.showContext(20));
        QCOMPARE(messages.texts.size(), size_t(2));
        QCOMPARE(messages.titles[0], std::string("Tabulon"));
        QCOMPARE(messages.buttons[0], tabulon::MessageButtons::OKWarning);
        QVERIFY(QString::fromStdString(messages.texts[0]).contains(missing));
        QVERIFY(!help.isVisible());
    }

    // Without a path of its own the window finds "Tabulon.HLP" among the program's files.
    void findsTheProgramsHelpFile() {
        QVERIFY(!tabulon::FindProgramFile("Tabulon.HLP").isEmpty());
        ScriptedMessages messages;
        HelpWindow help(nullptr, messages);
        QVERIFY(help.showContents());
        QVERIFY(messages.texts.empty());
    }

    // Every link inside the help file leads to a place in it, and the contents lists both
    // context topics.
    void helpFileLinksResolve() {
        const QString text = helpText();
        QVERIFY(!text.isEmpty());
        QSet<QString> anchors;
        for (const auto& m : QRegularExpression("name=\"([^\"]+)\"").globalMatch(text)) anchors.insert(m.captured(1));
        QVERIFY(anchors.contains("contents"));
        QVERIFY(anchors.contains("context-20"));
        QVERIFY(anchors.contains("context-30"));
        int links = 0;
        for (const auto& m : QRegularExpression("href=\"#([^\"]+)\"").globalMatch(text)) {
            QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));
            ++links;
        }
        QVERIFY(links > 10);
    }

    // The help describes the window as it is: it names every item of the window's menus,
    // calls a layer a layer, and does not claim that the loop plays by itself at start.
    void helpNamesEveryMenuItem() {
        tabulon::testing::WindowUnderTest w;
        QStringList captions;
        for (const QAction* top : w->menuBar()->actions())
            if (top->menu()) collectCaptions(top->menu(), captions);
        QVERIFY(captions.contains("Export MIDI"));
        QVERIFY(captions.contains("Guided Proposals"));
        const QString help = helpPlainText();
        for (const QString& caption : captions) QVERIFY2(help.contains(caption), qPrintable(caption));
        QVERIFY(!help.contains("track", Qt::CaseInsensitive));
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(!help.contains("playing already"));
    }

    // The help states the licence in a topic of its own, listed in the contents.
    void helpStatesTheLicence() {
        const QString text = helpText();
        QVERIFY(text.contains("<a name=\"licence\"></a>"));
        QVERIFY(text.contains("<a href=\"#licence\">"));
        const QString plain = helpPlainText().simplified();
        QVERIFY(plain.contains("GNU General Public License as published by the Free Software Foundation, either "
                               "version 3 of the License, or (at your option) any later version"));
        QVERIFY(plain.contains("no warranty"));
    }

    // Help asked for from a modal dialog can be read while the dialog is open, and stays
    // open with the main window when the dialog closes.
    void helpFromAModalDialogIsUsable() {
        ScriptedMessages messages;
        QWidget owner;
        owner.show();
        HelpWindow help(&owner, messages, kHelpFile);
        QDialog dialog(&owner);
        bool shown = false;
        QWidget* parentWhileOpen = nullptr;
        QTimer::singleShot(0, &dialog, [&] {
            shown = help.showContext(tabulon::kHelpRhythmProperties);
            parentWhileOpen = help.parentWidget();
            dialog.accept();
        });
        dialog.exec();
        QVERIFY(shown);
        QCOMPARE(parentWhileOpen, &dialog);
        QCOMPARE(help.parentWidget(), &owner);
        QVERIFY(help.isVisible());
        QCOMPARE(help.ShownAnchor(), QString("context-30"));
    }

    // Following a link in the window moves within the help file.
    void linkMovesWithinTheFile() {
        ScriptedMessages messages;
        HelpWindow help(nullptr, messages, kHelpFile);
        QVERIFY(help.showContents());
        help.Browser()->setSource(QUrl("#context-30"));
        QVERIFY(help.Browser()->verticalScrollBar()->value() > 0);
        QCOMPARE(topLine(help.Browser()), QString("Rhythm properties"));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
