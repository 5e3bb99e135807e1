// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFileInfo>
#include <QTest>

#include "PromptDoubles.h"
#include "WebPage.h"

using tabulon::testing::ScriptedMessages;

// "&Quillfen on the Web": the README that comes with the program, opened by the desktop.
class WebPageTest : public QObject {
    Q_OBJECT

private slots:
    void opensTheProgramsReadme() {
        const QUrl readme = tabulon::ReadmeUrl();
        QVERIFY(readme.isLocalFile());
        QCOMPARE(QFileInfo(readme.toLocalFile()).fileName(), QString("README.md"));
        QVERIFY(QFileInfo(readme.toLocalFile()).isFile());

        ScriptedMessages messages;
        QList<QUrl> opened;
        QVERIFY(tabulon::OpenQuillfenWeb(messages, [&](const QUrl& url) {
            opened << url;
            return true;
        }));
        QCOMPARE(opened, QList<QUrl>{readme});
        QVERIFY(messages.texts.empty());
    }

    // No README, or no program to open it: the user is told, with the file's name.
    void failuresAreReported() {
        ScriptedMessages messages;
        int calls = 0;
        auto opener = [&](const QUrl&) {
            ++calls;
            return false;
        };
        QVERIFY(!tabulon::OpenQuillfenWeb(messages, opener, QUrl()));
        QCOMPARE(calls, 0);
        QVERIFY(!tabulon::OpenQuillfenWeb(messages, opener, QUrl::fromLocalFile("/nowhere/README.md")));
        QCOMPARE(calls, 1);
        QCOMPARE(messages.texts.size(), size_t(2));
        for (size_t i = 0; i < 2; ++i) {
            QCOMPARE(messages.titles[i], std::string("Tabulon"));
            QVERIFY(QString::fromStdString(messages.texts[i]).contains("README.md"));
        }
    }
};

QTEST_MAIN(WebPageTest)
#include "web_page_test.moc"
