// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GroupCheck.h"

#include <QEvent>
#include <QPainter>

#include "Bevel.h"
#include "Twips.h"

namespace tabulon {

GroupCheck::GroupCheck(QWidget* parent) : QWidget(parent) { resize(sizeTw(360, 360)); }

void GroupCheck::setValue(bool value) {
    Value_ = value;
    repaint();
}

void GroupCheck::SuckImage(const QIcon& Image1) {
    Picture_ = Image1;
    update();
}

void GroupCheck::mousePressEvent(QMouseEvent*) {
    setValue(!Value_);
    emit stateChanged(Value_);
}

void GroupCheck::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

void GroupCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    if (!Value_) {
        // Up: a raised picture button filling the control.
        drawRaisedPanel(p, r, pal);
        if (!Picture_.isNull()) Picture_.paint(&p, r.adjusted(3, 3, -3, -3), Qt::AlignCenter, mode);
        return;
    }
    // Down: a single-line frame around the button face, whose raised edges lie outside the
    // control (the button sits 105 twips up and left, 240 twips larger), so the picture
    // looks sunk in the frame, centred on the larger button: one pixel down and right.
    drawOutline(p, r, pal.color(QPalette::Shadow));
    const QRect inside = r.adjusted(1, 1, -1, -1);
    p.fillRect(inside, pal.color(QPalette::Button));
    p.setClipRect(inside);
    const QRect button(inside.topLeft() - pointTw(105, 105), inside.size() + sizeTw(240, 240));
    QRect picture = r.adjusted(3, 3, -3, -3);
    picture.moveCenter(button.center());
    if (!Picture_.isNull()) Picture_.paint(&p, picture, Qt::AlignCenter, mode);
}

}  // namespace tabulon
