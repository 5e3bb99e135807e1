// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's help, About box and maker's page, driven through the window's own menus.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "HelpWindow.h"
#include "RandomSource.h"
#include "WindowFixture.h"
#include "frmAbout.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

HelpWindow* shownHelp(frmTabulon& window) {
    for (HelpWindow* help : window.findChildren<HelpWindow*>())
        if (help->isVisible()) return help;
    return nullptr;
}

}  // namespace

class ShellCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // "&Explain Options" opens the options topic, "&Contents" the contents, and the
    // properties dialog's topic is reachable through the window; one help window serves all.
    void helpMenus() {
        WindowUnderTest w;
        w->show();
        w->mnuExplain->trigger();
        HelpWindow* help = shownHelp(*w);
        QVERIFY(help);
        QCOMPARE(help->ShownAnchor(), QString("context-20"));
        w->mnuContents->trigger();
        QCOMPARE(shownHelp(*w), help);
        QCOMPARE(help->ShownAnchor(), QString("contents"));
        w->ShowHelp(30);
        QCOMPARE(help->ShownAnchor(), QString("context-30"));
        QVERIFY(w.messages.texts.empty());
    }

    // "&About Tabulon" shows the box modally over the window, with the seed the window's
    // proposals draw from; OK closes it.
    void aboutBox() {
        WindowUnderTest w;
        w->show();
        QString seedText;
        QString title;
        QTimer::singleShot(0, w.window.get(), [&] {
            auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            seedText = box->lblSeed()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        w->mnuAbout->trigger();
        QCOMPARE(title, QString(" About Tabulon"));
        QCOMPARE(seedText, QString("Seed %1").arg(w->Random().seed()));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // "&Quillfen on the Web" hands the README to the desktop.
    void makersPage() {
        WindowUnderTest w;
        QList<QUrl> opened;
        w->OpenUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        w->mnuWeb->trigger();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isLocalFile());
        QVERIFY(opened[0].toLocalFile().endsWith("README.md"));
        QVERIFY(w.messages.texts.empty());
    }
};

QTEST_MAIN(ShellCommandsTest)
#include "shell_commands_test.moc"
