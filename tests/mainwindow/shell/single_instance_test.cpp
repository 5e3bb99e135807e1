// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "PromptDoubles.h"
#include "SingleInstance.h"

using tabulon::CheckSingleInstance;
using tabulon::SingleInstance;
using tabulon::StartDecision;
using tabulon::testing::ScriptedMessages;

namespace {

// A later run in its own thread (it blocks while it waits for the running instance, which
// answers from this thread's event loop).
std::future<StartDecision> laterRun(const QString& folder, const QString& commandLine, ScriptedMessages& messages) {
    return std::async(std::launch::async, [folder, commandLine, &messages] {
        SingleInstance later(folder);
        return CheckSingleInstance(later, commandLine, messages);
    });
}

StartDecision waitFor(std::future<StartDecision>& run) {
    while (run.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(10);
    return run.get();
}

// A socket file with nobody listening, as a crashed run leaves it.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path));
}

// A lock file whose owner has ended, in the lock's own format.
void leaveStaleLock(const QString& path) {
    QProcess gone;
    gone.start("sleep", {"0.1"});
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\ntabulon\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

}  // namespace

// One instance per user: the second start is refused or hands its document over; leftovers
// of a crashed run do not block the next start.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void documentFromCommandLine_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("document");
        QTest::newRow("none") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("quoted with blanks") << "  \"/home/me/my rhythm.tbn\"  " << "/home/me/my rhythm.tbn";
        QTest::newRow("plain") << "/tmp/a.tbn" << "/tmp/a.tbn";
        QTest::newRow("relative") << "songs/a.tbn" << QDir::current().absoluteFilePath("songs/a.tbn");
        QTest::newRow("empty quotes") << "\"\"" << "";
    }
    void documentFromCommandLine() {
        QFETCH(QString, commandLine);
        QFETCH(QString, document);
        QCOMPARE(SingleInstance::DocumentFromCommandLine(commandLine), document);
    }

    // Without a document the later run tells the user, exactly so, and ends; the running
    // instance hears nothing.
    void laterRunWithoutDocumentIsRefused() {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        ScriptedMessages messages;
        auto run = laterRun(folder.path(), "   ", messages);
        QCOMPARE(waitFor(run), StartDecision::Refused);
        QCOMPARE(messages.texts, std::vector<std::string>{"Sorry, only one instance of Tabulon can be running at a time."});
        QCOMPARE(messages.titles, std::vector<std::string>{"Tabulon"});
        QCOMPARE(messages.buttons, std::vector<tabulon::MessageButtons>{tabulon::MessageButtons::OK});
        QTest::qWait(50);
        QCOMPARE(opened.count(), 0);
    }

    // With a document the later run hands it over quietly; the running instance receives
    // the absolute path, blanks, quotes and all.
    void laterRunWithDocumentHandsItOver() {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        ScriptedMessages messages;
        const QString path = QString::fromUtf8("/home/me/Rhythms/Bätá groove \"two\".tbn");
        auto run = laterRun(folder.path(), " \"" + path + "\" ", messages);
        QCOMPARE(waitFor(run), StartDecision::HandedOver);
        QVERIFY(messages.texts.empty());
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), path);

        // And again: the running instance keeps listening.
        auto again = laterRun(folder.path(), "/tmp/b.tbn", messages);
        QCOMPARE(waitFor(again), StartDecision::HandedOver);
        QTRY_COMPARE(opened.count(), 2);
        QCOMPARE(opened.at(1).at(0).toString(), QString("/tmp/b.tbn"));
    }

    // A running instance that no longer answers cannot take the document: the later run
    // tells the user instead of ending silently with the document unopened.
    void unreachableInstanceIsReported() {
        QTemporaryDir folder;
        QLockFile held(folder.filePath("tabulon.lock"));
        QVERIFY(held.tryLock(0));  // a live owner without a socket
        ScriptedMessages messages;
        SingleInstance later(folder.path());
        QCOMPARE(CheckSingleInstance(later, "/tmp/a.tbn", messages), StartDecision::Refused);
        QCOMPARE(messages.texts.size(), size_t(1));
    }

    // Ending the first run frees the name for the next one.
    void endedRunFreesTheName() {
        QTemporaryDir folder;
        {
            SingleInstance first(folder.path());
            QVERIFY(first.claim());
            SingleInstance second(folder.path());
            QVERIFY(!second.claim());
        }
        SingleInstance next(folder.path());
        QVERIFY(next.claim());
    }

    // A crashed run leaves its lock and its socket behind; the next start takes both over
    // and receives documents.
    void leftoversOfACrashedRunAreTakenOver() {
        QTemporaryDir folder;
        SingleInstance probe(folder.path());
        leaveStaleLock(probe.lockPath());
        leaveStaleSocket(probe.socketPath());
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QVERIFY(first.claimed());
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        ScriptedMessages messages;
        auto run = laterRun(folder.path(), "/tmp/c.tbn", messages);
        QCOMPARE(waitFor(run), StartDecision::HandedOver);
        QTRY_COMPARE(opened.count(), 1);
    }

    // The meeting place is the user's private runtime folder, and the socket is closed to
    // other users.
    void meetingPlaceIsPrivate() {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SingleInstance first;
        QCOMPARE(QFileInfo(first.socketPath()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
        QVERIFY(first.claim());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(first.socketPath()).permissions() & others, QFile::Permissions());
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // A document that arrives while a dialog is open, or while the window is busy, opens
    // once the window is free again, exactly once.
    void handedOverDocumentWaitsForTheWindow() {
        QWidget window;
        window.show();
        QStringList opened;
        auto open = [&](const QString& path) { opened << path; };

        tabulon::OpenWhenWindowIsFree(&window, "/tmp/now.tbn", open);
        QCOMPARE(opened, QStringList{"/tmp/now.tbn"});

        window.setEnabled(false);
        tabulon::OpenWhenWindowIsFree(&window, "/tmp/busy.tbn", open);
        QTest::qWait(500);
        QCOMPARE(opened.size(), 1);
        window.setEnabled(true);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QString("/tmp/busy.tbn"));

        QDialog dialog(&window);
        QStringList openedWhileModal;
        QTimer::singleShot(0, &dialog, [&] {
            tabulon::OpenWhenWindowIsFree(&window, "/tmp/modal.tbn", open);
            QTimer::singleShot(500, &dialog, [&] {
                openedWhileModal = opened;
                dialog.accept();
            });
        });
        dialog.exec();
        QCOMPARE(openedWhileModal.size(), 2);
        QTRY_COMPARE(opened.size(), 3);
        QTest::qWait(300);
        QCOMPARE(opened.size(), 3);
    }

    // A stream of bytes that never ends a path is cut off, and the instance still serves
    // the next run.
    void endlessMessageIsCutOff() {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        auto flood = std::async(std::launch::async, [path = first.socketPath()] {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(3000)) return false;
            const QByteArray chunk(16 * 1024, 'x');
            for (int i = 0; i < 16 && socket.state() == QLocalSocket::ConnectedState; ++i) {
                socket.write(chunk);
                socket.waitForBytesWritten(1000);
            }
            return socket.state() != QLocalSocket::ConnectedState || !socket.waitForReadyRead(200) ||
                   socket.bytesAvailable() == 0;
        });
        while (flood.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(10);
        QVERIFY(flood.get());
        QCOMPARE(opened.count(), 0);
        ScriptedMessages messages;
        auto run = laterRun(folder.path(), "/tmp/d.tbn", messages);
        QCOMPARE(waitFor(run), StartDecision::HandedOver);
        QTRY_COMPARE(opened.count(), 1);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
