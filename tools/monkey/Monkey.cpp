// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Monkey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "EventLog.h"
#include "frmTabulon.h"

namespace monkey {

namespace {

constexpr int kStepMs = 15;
// Steps spent in one modal dialog before the monkey closes it itself.
constexpr int kModalPatience = 60;
// How long the end may take to close what is open.
constexpr qint64 kDrainLimitMs = 20000;

QString keyName(int key, Qt::KeyboardModifiers modifiers) {
    return QKeySequence(int(modifiers) | key).toString();
}

}  // namespace

Monkey::Monkey(const MonkeyOptions& options, EventLog& log, QObject* parent)
    : QObject(parent), options_(options), log_(log), random_(options.seed) {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "swallowUrl");
}

Monkey::~Monkey() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    delete window_.data();
}

void Monkey::swallowUrl(const QUrl& url) { log_.add(QStringLiteral("(not opened: %1)").arg(url.toString())); }

int Monkey::below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }

void Monkey::start() {
    clock_.start();
    openWindow();
    QTimer::singleShot(kStepMs, this, &Monkey::step);
}

void Monkey::openWindow() {
    if (window_) {
        window_->deleteLater();
        ++figures_.windowsReopened;
    }
    // The platform's own message boxes and file dialogs, as the program has them.
    auto* window = new tabulon::frmTabulon();
    window->OpenUrl = [this](const QUrl& url) {
        swallowUrl(url);
        return true;
    };
    window->show();
    window_ = window;
    log_.add(QStringLiteral("the main window opens"));
}

// Each step schedules the next one before it acts: an action that opens a modal dialog
// runs that dialog's event loop, inside which the following steps answer it.
void Monkey::step() {
    ++depth_;
    if (clock_.elapsed() < options_.seconds * 1000LL) {
        QTimer::singleShot(kStepMs, this, &Monkey::step);
        act();
    } else {
        if (drainStartedMs_ < 0) {
            drainStartedMs_ = clock_.elapsed();
            log_.add(QStringLiteral("time is up: closing what is open"));
        }
        if (drain() && depth_ == 1) {
            QCoreApplication::exit(0);
        } else if (clock_.elapsed() - drainStartedMs_ > kDrainLimitMs) {
            endedCleanly_ = false;
            log_.add(QStringLiteral("what is open could not be closed"));
            QCoreApplication::exit(4);
        } else {
            QTimer::singleShot(kStepMs, this, &Monkey::step);
        }
    }
    --depth_;
}

void Monkey::act() {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* popup = QApplication::activePopupWidget();
    if (!window_ || (!window_->isVisible() && !modal && !popup && depth_ == 1)) {
        log_.add(QStringLiteral("the main window has closed"));
        openWindow();
        return;
    }
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        answerFileDialog(files);
        return;
    }
    if (modal != modal_) {
        modal_ = modal;
        modalSteps_ = 0;
    }
    if (modal != nullptr && ++modalSteps_ > kModalPatience) {
        closeStubbornDialog(modal);
        modalSteps_ = 0;
        return;
    }
    QWidget* top = pickTarget();
    if (top == nullptr || top->windowHandle() == nullptr) return;
    const int choice = below(100);
    if (choice < 50)
        click(top);
    else if (choice < 58)
        drag(top);
    else
        pressKey(top);
}

// Closes one open menu or modal dialog; true when none is left.
bool Monkey::drain() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        log_.add(QStringLiteral("closing the menu %1").arg(QString::fromLatin1(popup->metaObject()->className())));
        popup->close();
        return false;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            log_.add(QStringLiteral("file dialog '%1': cancelled").arg(files->windowTitle()));
            files->reject();
        } else {
            closeStubbornDialog(modal);
        }
        return false;
    }
    return true;
}

// The window under the pointer: an open menu first, then mostly the modal dialog (clicks
// elsewhere are blocked as they are for a user), otherwise any window of the program.
QWidget* Monkey::pickTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && below(10) < 8) return modal;
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowHandle() == nullptr) continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::ToolTip || type == Qt::Popup || type == Qt::Desktop) continue;
        windows.append(top);
        if (top == window_) windows.append({top, top, top});  // the main window most often
    }
    return windows.isEmpty() ? nullptr : windows.at(below(int(windows.size())));
}

QPoint Monkey::randomPoint(QWidget* top) {
    return {below(std::max(1, top->width())), below(std::max(1, top->height()))};
}

QString Monkey::describeAt(QWidget* top, const QPoint& point) const {
    QWidget* widget = top->childAt(point);
    if (widget == nullptr) widget = top;
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    else if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (QAction* action = menu->actionAt(widget->mapFrom(top, point))) text = action->text();
    } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        if (QAction* action = bar->actionAt(widget->mapFrom(top, point))) text = action->text();
    } else {
        text = widget->toolTip();
    }
    QString where = QString::fromLatin1(widget->metaObject()->className());
    if (!text.isEmpty()) where += QStringLiteral(" '%1'").arg(text.left(40));
    if (widget != top)
        where += QStringLiteral(" in %1 '%2'").arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle());
    return where;
}

void Monkey::click(QWidget* top) {
    QPointer<QWindow> window = top->windowHandle();
    const QPoint point = randomPoint(top);
    const int kind = below(10);
    const Qt::MouseButton button = kind == 8 ? Qt::RightButton : Qt::LeftButton;
    const bool twice = kind == 9;
    log_.add(QStringLiteral("%1 at (%2,%3) on %4")
                 .arg(twice ? QStringLiteral("double click") : button == Qt::RightButton ? QStringLiteral("right click")
                                                                                         : QStringLiteral("click"))
                 .arg(point.x())
                 .arg(point.y())
                 .arg(describeAt(top, point)));
    ++figures_.clicks;
    // Press and release apart: a press may open a dialog whose loop outlives the window.
    QTest::mousePress(window, button, Qt::NoModifier, point);
    if (window) QTest::mouseRelease(window, button, Qt::NoModifier, point);
    if (twice && window) QTest::mouseDClick(window, button, Qt::NoModifier, point);
}

void Monkey::drag(QWidget* top) {
    QPointer<QWindow> window = top->windowHandle();
    const QPoint from = randomPoint(top);
    const QPoint to = randomPoint(top);
    log_.add(QStringLiteral("drag from (%1,%2) on %3 to (%4,%5)")
                 .arg(from.x())
                 .arg(from.y())
                 .arg(describeAt(top, from))
                 .arg(to.x())
                 .arg(to.y()));
    ++figures_.drags;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4 && window; ++i) QTest::mouseMove(window, from + (to - from) * i / 4);
    if (window) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

void Monkey::pressKey(QWidget* top) {
    static const Qt::Key kKeys[] = {Qt::Key_Space, Qt::Key_Delete, Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,
                                    Qt::Key_Down,  Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,   Qt::Key_Backtab};
    // The menus' access keys come up most, then any letter (access keys of buttons and
    // menu items, text fields).
    static const char kAccessLetters[] = "FFFOOOHHHEPRSNLMACDTVBKWIGU";
    QPointer<QWindow> window = top->windowHandle();
    const int choice = below(100);
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (choice < 75) {
        key = kKeys[below(int(std::size(kKeys)))];
        if (key == Qt::Key_Backtab) modifiers = Qt::ShiftModifier;
    } else if (choice < 90) {
        key = Qt::Key(Qt::Key_A + (kAccessLetters[below(int(sizeof kAccessLetters) - 1)] - 'A'));
        modifiers = Qt::AltModifier;
    } else {
        key = Qt::Key(Qt::Key_A + below(26));
    }
    log_.add(QStringLiteral("key %1 to %2 '%3'")
                 .arg(keyName(key, modifiers), QString::fromLatin1(top->metaObject()->className()), top->windowTitle()));
    ++figures_.keys;
    // Press and release apart, each only to a window that still exists: a press may close
    // the window it went to (a context menu's), and Qt's key handling would then work on a
    // window that is gone.
    if (!window) return;
    const bool letter = modifiers == Qt::NoModifier && key >= Qt::Key_A && key <= Qt::Key_Z;
    if (letter)
        QTest::keyPress(window, char('a' + (key - Qt::Key_A)));
    else
        QTest::keyPress(window, key, modifiers);
    if (!window) return;
    if (letter)
        QTest::keyRelease(window, char('a' + (key - Qt::Key_A)));
    else
        QTest::keyRelease(window, key, modifiers);
}

// Open: one of the files in the monkey's folder (its own saves and exports, and the
// damaged files put there at the start); save: one of a few names in that folder.
void Monkey::answerFileDialog(QFileDialog* dialog) {
    ++figures_.fileDialogs;
    const QString title = dialog->windowTitle();
    if (below(10) < 3) {
        log_.add(QStringLiteral("file dialog '%1': cancelled").arg(title));
        dialog->reject();
        return;
    }
    const QStringList filters = dialog->nameFilters();
    if (!filters.isEmpty()) dialog->selectNameFilter(filters.at(below(int(filters.size()))));
    QString path;
    if (dialog->acceptMode() == QFileDialog::AcceptSave) {
        static const char* const kNames[] = {"rhythm.tbn", "second.tbn", "loop.wav", "loop.mid", "no extension",
                                             "twice.tbn.wav"};
        path = QDir(options_.folder).filePath(QString::fromLatin1(kNames[below(int(std::size(kNames)))]));
    } else {
        const QStringList files = QDir(options_.folder).entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            log_.add(QStringLiteral("file dialog '%1': nothing to open, cancelled").arg(title));
            dialog->reject();
            return;
        }
        path = QDir(options_.folder).filePath(files.at(below(int(files.size()))));
    }
    log_.add(QStringLiteral("file dialog '%1': %2 (%3)").arg(title, path, dialog->selectedNameFilter()));
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog checks the name as its OK button would
}

bool Monkey::closeStubbornDialog(QWidget* modal) {
    QPointer<QWidget> dialog = modal;
    log_.add(QStringLiteral("closing the dialog %1 '%2' with Escape")
                 .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle()));
    ++figures_.dialogsClosed;
    QPointer<QWindow> window = modal->windowHandle();
    if (window) QTest::keyPress(window, Qt::Key_Escape);
    if (window) QTest::keyRelease(window, Qt::Key_Escape);
    if (dialog && dialog->isVisible()) {
        log_.add(QStringLiteral("Escape left it open: closing it"));
        if (auto* box = qobject_cast<QDialog*>(dialog.data()))
            box->reject();
        else
            dialog->close();
    }
    return !dialog || !dialog->isVisible();
}

}  // namespace monkey
