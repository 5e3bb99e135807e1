// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DragHandle.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tabulon {

namespace {

// Turns a left press and enough movement after it into a drag that carries data out of the window.
// The press records its position and the Ctrl state; a move past the drag distance uses up that
// press, asks the source for data and gives it to the starter, which all handles share, or to the
// platform's drag when no starter is set.
DragHandle::Starter& starter() {
    static DragHandle::Starter start;
    return start;
}

void platformDrag(QWidget* from, QMimeData* data) {
    // QDrag takes ownership of data, and Qt deletes the drag object after the drag, so neither is
    // freed here.
    auto* drag = new QDrag(from);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace

DragHandle::DragHandle(const QIcon& icon, const QString& toolTip, QWidget* parent) : QWidget(parent), icon_(icon) {
    setToolTip(toolTip);
    setCursor(Qt::OpenHandCursor);
}

void DragHandle::setStarter(Starter start) { starter() = std::move(start); }

QSize DragHandle::sizeHint() const { return QSize(16, 16); }

void DragHandle::paintEvent(QPaintEvent*) {
    if (!active()) return;
    QPainter painter(this);
    const int side = std::min(width(), height());
    icon_.paint(&painter, QRect((width() - side) / 2, (height() - side) / 2, side, side), Qt::AlignCenter,
                isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !active()) return QWidget::mousePressEvent(event);
    pressed_ = true;
    pressedAt_ = event->position().toPoint();
    ctrlAtPress_ = (event->modifiers() & Qt::ControlModifier) != 0;
    event->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the source runs, so that one press asks for data at most once, even when the
    // source returns null.
    pressed_ = false;
    // Ctrl counts if it was down at the press or is down now.
    const bool ctrl = ctrlAtPress_ || (event->modifiers() & Qt::ControlModifier) != 0;
    QMimeData* data = source_ ? source_(ctrl) : nullptr;
    if (data == nullptr) return;
    if (starter()) {
        starter()(this, data);
    } else {
        platformDrag(this, data);
    }
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tabulon
