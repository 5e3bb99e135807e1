// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace tabulon {

// Draws a label's text cut to the room it has, while the label keeps the whole text. The room is
// worked out afresh at each paint, so a change only has to request a repaint: setRoom does so, and
// so does the event filter on the parent.
ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // The room inside the parent changes with the parent's size.
    if (parent) parent->installEventFilter(this);
}

void ElidedLabel::setRoom(int pixels) {
    room_ = std::max(0, pixels);
    update();
}

int ElidedLabel::room() const {
    const int inside = contentsRect().width();
    if (room_ > 0) return std::min(room_, inside);
    // With no margins, a label 100 wide at x 150 in a parent 200 wide gets 50; one starting past
    // the parent's right edge gets 0, not a negative width.
    if (const QWidget* parent = parentWidget()) return std::clamp(parent->width() - x(), 0, inside);
    return inside;
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, room()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect place = contentsRect();
    place.setWidth(room());
    style()->drawItemText(&painter, place, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shownText(), foregroundRole());
}

bool ElidedLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) update();
    return QLabel::eventFilter(watched, event);
}

}  // namespace tabulon
