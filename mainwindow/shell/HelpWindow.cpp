// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HelpWindow.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "MessagePrompt.h"
#include "ProgramFiles.h"
#include "Twips.h"

namespace tabulon {

namespace {
const QString kHelpFileName = QStringLiteral("Tabulon.HLP");
const QString kContents = QStringLiteral("contents");
}  // namespace

HelpWindow::HelpWindow(QWidget* owner, MessagePrompt& messages, QString helpFile)
    : QWidget(owner, Qt::Window), owner_(owner), messages_(messages), helpFile_(std::move(helpFile)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tabulon Help"));
    resize(sizeTw(7200, 7800));
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(true);
    // Links to the web or to other files open with the desktop's default program; links
    // inside the help file move within it.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // Escape closes the help, as it closes any secondary window.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QString HelpWindow::MissingText(const QString& path) {
    return QStringLiteral("Tabulon's help file could not be opened.\n\n"
                          "It should be the file \"%1\". Reinstalling Tabulon puts it back.")
        .arg(path);
}

bool HelpWindow::load() {
    QString path = helpFile_.isEmpty() ? FindProgramFile(kHelpFileName) : helpFile_;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        const QString shownPath = helpFile_.isEmpty() ? ProgramFolderPath(kHelpFileName) : QDir::toNativeSeparators(helpFile_);
        messages_.ShowMessage(MissingText(shownPath).toStdString(), MessageButtons::OKWarning, kMessageTitle);
        return false;
    }
    const QUrl source = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The file is read afresh each time, so an updated help file shows without a restart.
    browser_->clearHistory();
    browser_->document()->setBaseUrl(source);
    browser_->setSearchPaths({QFileInfo(path).absolutePath()});
    text_ = QString::fromUtf8(file.readAll());
    browser_->setHtml(text_);
    return true;
}

bool HelpWindow::showAnchor(QString anchor) {
    if (!load()) return false;
    // A topic the help file does not hold shows the contents rather than nothing.
    if (!text_.contains(QStringLiteral("name=\"%1\"").arg(anchor)) &&
        !text_.contains(QStringLiteral("id=\"%1\"").arg(anchor)))
        anchor = kContents;
    shown_ = anchor;
    stayUsableOverModalDialog();
    if (isHidden()) {
        if (QWidget* owner = owner_.data()) {
            // Beside the main window where there is room, over its right part otherwise.
            const QRect o = owner->window()->frameGeometry();
            QPoint at(o.right() - width() / 2, o.top() + 30);
            if (const QScreen* screen = owner->screen()) {
                const QRect s = screen->availableGeometry();
                at.setX(std::max(s.left(), std::min(at.x(), s.right() + 1 - width())));
                at.setY(std::max(s.top(), std::min(at.y(), s.bottom() + 1 - height())));
            }
            move(at);
        }
        QWidget::show();
    }
    raise();
    activateWindow();
    if (anchor == kContents) {
        browser_->moveCursor(QTextCursor::Start);
        browser_->verticalScrollBar()->setValue(0);
    } else {
        browser_->scrollToAnchor(anchor);
    }
    return true;
}

// A modal dialog (the rhythm properties with its Help button) blocks every other window of
// the program, so help shown from it would be out of reach until it closes. While such a
// dialog is open the help window belongs to it, and goes back to the main window, still
// showing, when the dialog closes.
void HelpWindow::stayUsableOverModalDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this || modal == modal_ || modal->isAncestorOf(this)) return;
    const bool visible = isVisible();
    const QRect place = geometry();
    if (modal_) modal_->removeEventFilter(this);
    modal_ = modal;
    setParent(modal, Qt::Window);
    modal->installEventFilter(this);
    if (visible) {
        setGeometry(place);
        QWidget::show();
    }
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == modal_ && event->type() == QEvent::Hide) {
        modal_->removeEventFilter(this);
        modal_ = nullptr;
        const bool visible = isVisible();
        const QRect place = geometry();
        setParent(owner_, Qt::Window);
        if (visible) {
            setGeometry(place);
            QWidget::show();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool HelpWindow::showContents() { return showAnchor(kContents); }

bool HelpWindow::showContext(int context) { return showAnchor(Anchor(context)); }

}  // namespace tabulon
