// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WebPage.h"

#include <QDesktopServices>
#include <QDir>

#include "MessagePrompt.h"
#include "ProgramFiles.h"

namespace tabulon {

// Opens a page through a replaceable function and tells the user about either failure: no page to
// open, or an opener that returns false. An empty URL from the README lookup is what leads to the
// first message.
UrlOpener DesktopOpener() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QUrl ReadmeUrl() {
    const QString path = FindProgramFile(QStringLiteral("README.md"));
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool OpenQuillfenWeb(MessagePrompt& messages, const UrlOpener& open, const QUrl& page) {
    // Tested before open is called, so the opener is not handed an empty URL.
    if (page.isEmpty()) {
        messages.ShowMessage(QStringLiteral("Tabulon's read-me page could not be found. It should be the file \"%1\".")
                                 .arg(ProgramFolderPath(QStringLiteral("README.md")))
                                 .toStdString(),
                             MessageButtons::OKWarning, kMessageTitle);
        return false;
    }
    if (open(page)) return true;
    // A local file is named by its path in the system's own notation, another page by its URL.
    messages.ShowMessage(QStringLiteral("No program on this computer could open \"%1\".")
                             .arg(page.isLocalFile() ? QDir::toNativeSeparators(page.toLocalFile()) : page.toString())
                             .toStdString(),
                         MessageButtons::OKWarning, kMessageTitle);
    return false;
}

}  // namespace tabulon
