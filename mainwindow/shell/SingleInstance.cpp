// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SingleInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include "MessagePrompt.h"

namespace tabulon {

namespace {

// A handed-over path ends with a zero byte, which no path contains; the running instance
// answers with one byte once it has the path. Anything longer than this is not a path.
constexpr qsizetype kLongestMessage = 64 * 1024;
constexpr char kTaken = 'T';

// The user's private folder for the lock and the socket. $XDG_RUNTIME_DIR is made by the
// system for this user alone (Qt checks its owner and mode). Without it, a folder of our
// own in the temporary folder, used only if it is ours and closed to everyone else, so
// another user cannot plant a socket or a lock of that name.
QString privateFolder() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime;
    const QString mine = QDir::tempPath() + QStringLiteral("/tabulon-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(mine).constData(), 0700);
    struct stat info {};
    if (::lstat(QFile::encodeName(mine).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return mine;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? privateFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file
}

QString SingleInstance::lockPath() const { return folder_ + QStringLiteral("/tabulon.lock"); }
QString SingleInstance::socketPath() const { return folder_ + QStringLiteral("/tabulon.socket"); }

bool SingleInstance::claim() {
    if (server_) return true;
    // Without a private folder there is no safe place to meet: every run is on its own.
    if (folder_.isEmpty()) return true;
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Only a dead owner makes a lock stale, never its age: a program may run for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // Held by a live process: another instance. Any other failure (a folder we cannot
        // write) leaves this run on its own rather than refusing to start.
        return lock->error() != QLockFile::LockFailedError;
    }
    lock_ = std::move(lock);
    // We hold the lock, so a socket file still there belongs to a run that died.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        delete server;
        return true;  // this run is the only one; it just cannot receive documents
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf('\0');
            if (end < 0) {
                if (buffer->size() > kLongestMessage) socket->abort();
                return;
            }
            const QString path = QString::fromUtf8(buffer->left(end));
            buffer->clear();
            socket->write(&kTaken, 1);
            socket->flush();
            socket->disconnectFromServer();
            if (!path.isEmpty() && QDir::isAbsolutePath(path)) emit openRequested(path);
        });
    }
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may be starting up still: it holds the lock a moment before it
    // listens. Try again until the deadline.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    QByteArray message = path.toUtf8();
    message.append('\0');
    socket.write(message);
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kTaken;
}

QString SingleInstance::DocumentFromCommandLine(const QString& commandLine) {
    QString document = commandLine.trimmed();
    if (document.isEmpty()) return {};
    if (document.startsWith(QLatin1Char('"'))) document = document.mid(1, document.size() - 2);
    if (document.isEmpty()) return {};
    return QFileInfo(document).absoluteFilePath();
}

StartDecision CheckSingleInstance(SingleInstance& instance, const QString& commandLine, MessagePrompt& messages) {
    if (instance.claim()) return StartDecision::Run;
    const QString document = SingleInstance::DocumentFromCommandLine(commandLine);
    if (!document.isEmpty() && instance.handOver(document)) return StartDecision::HandedOver;
    messages.ShowMessage(kSecondInstanceText, MessageButtons::OK, kMessageTitle);
    return StartDecision::Refused;
}

void OpenWhenWindowIsFree(QWidget* window, const QString& path, std::function<void(const QString&)> open) {
    QPointer<QWidget> guarded(window);
    if (!guarded) return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || !guarded->isEnabled()) {
        QTimer::singleShot(200, guarded, [guarded, path, open = std::move(open)]() mutable {
            OpenWhenWindowIsFree(guarded, path, std::move(open));
        });
        return;
    }
    if (guarded->isMinimized()) guarded->showNormal();
    guarded->raise();
    guarded->activateWindow();
    open(path);
}

}  // namespace tabulon
