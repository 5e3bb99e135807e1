// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One Tabulon per user. The first run claims a lock file and listens on a local socket, both
// in the user's private runtime folder, so no other user can take the name or talk to the
// program. A later run either hands the document it was started with to the running one
// (a double-click on a rhythm on the desktop) and ends quietly, or, started without a
// document, tells the user that Tabulon already runs and ends without touching anything.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

namespace tabulon {

class MessagePrompt;

inline constexpr const char* kSecondInstanceText = "Sorry, only one instance of Tabulon can be running at a time.";

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live; empty means the user's runtime folder
    // ($XDG_RUNTIME_DIR, or a private folder of the user's own in the temporary folder).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the program for this run: true when no other instance runs. The claim lasts as
    // long as this object; from then on documents handed over by later runs arrive as
    // openRequested. A lock or socket left behind by a run that crashed is taken over.
    bool claim();
    bool claimed() const { return server_ != nullptr; }

    // From a later run: hands an absolute document path to the running instance and waits
    // until it has taken it (or timeoutMs passed). True when it took it.
    bool handOver(const QString& path, int timeoutMs = 3000);

    QString lockPath() const;
    QString socketPath() const;

    // The document named on a command line: blanks around it removed and, when it starts
    // with a double quotation mark, its first and last characters dropped; then made
    // absolute against the current folder. Empty when the command line names none.
    static QString DocumentFromCommandLine(const QString& commandLine);

signals:
    // A later run was started with this document (an absolute path).
    void openRequested(const QString& path);

private:
    void acceptConnections();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

// What the program does before it builds its window.
enum class StartDecision {
    Run,         // this is the only instance: build the window
    HandedOver,  // the running instance opens the document; end quietly
    Refused,     // another instance runs: the user was told; end
};

// The single-instance check of start-up. commandLine as the program received it. When the
// running instance cannot be reached to take a document, the user is told as for a start
// without a document.
StartDecision CheckSingleInstance(SingleInstance& instance, const QString& commandLine, MessagePrompt& messages);

// A document handed over by a later run opens in the main window as soon as the user can
// use the window: at once when nothing else is going on, otherwise once the open dialog or
// message box closes and the window is enabled again (a document arriving in the middle of
// a save or a question must not start a second command inside the first). The window is
// brought to the front. open is called once, unless the window goes away first.
void OpenWhenWindowIsFree(QWidget* window, const QString& path, std::function<void(const QString&)> open);

}  // namespace tabulon
