// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayerHint.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "Twips.h"

namespace tabulon {

namespace {

// Builds and paints a small note widget. The constructor sets the size, puts the pointer picture
// at the left, stacks three wrapped labels beside it and then grows the widget if the texts need
// more height. paintEvent draws only the shadow, the background and the border, since the labels
// are child widgets that paint themselves. Layout and painting both take the note's area from
// noteRect(), the widget less a strip for the shadow.
constexpr double kNoteWidth = 2760;   // twips
constexpr double kNoteHeight = 1080;
constexpr double kPointerSize = 420;
constexpr double kShadow = 60;

// A fat arrow of our own, drawn in the note's text colour with a light outline.
QPixmap arrowPicture(LayerHint::Pointer direction, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPainterPath arrow;
    // Pointing left: the head on the left, the shaft to the right.
    arrow.moveTo(0.05 * s, 0.5 * s);
    arrow.lineTo(0.5 * s, 0.1 * s);
    arrow.lineTo(0.5 * s, 0.33 * s);
    arrow.lineTo(0.95 * s, 0.33 * s);
    arrow.lineTo(0.95 * s, 0.67 * s);
    arrow.lineTo(0.5 * s, 0.67 * s);
    arrow.lineTo(0.5 * s, 0.9 * s);
    arrow.closeSubpath();
    if (direction == LayerHint::Pointer::Up) {
        QTransform turn;
        // These calls act on a point in reverse order: centre to the origin, quarter turn, back
        // again. As y grows downwards, the tip at (0.05 s, 0.5 s) lands at (0.5 s, 0.05 s), the
        // top.
        turn.translate(s / 2, s / 2);
        turn.rotate(90);
        turn.translate(-s / 2, -s / 2);
        arrow = turn.map(arrow);
    }
    p.setPen(QPen(QColor(255, 255, 255), 1.5));
    p.setBrush(QColor(200, 40, 20));
    p.drawPath(arrow);
    return picture;
}

QLabel* textLine(QWidget* parent, const QString& text, bool bold, int top, int width) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height is asked for last, because the bold font and the word wrap set above both change
    // it.
    label->setGeometry(0, top, width, label->heightForWidth(width));
    return label;
}

}  // namespace

LayerHint::LayerHint(QWidget* parent, Pointer pointer, const QString& heading, const QString& line1,
                     const QString& line2)
    : QWidget(parent) {
    const int pointerPx = px(kPointerSize);
    const int margin = px(90);
    resize(sizeTw(kNoteWidth + kShadow, kNoteHeight + kShadow));

    pointer_ = new QLabel(this);
    // The program's own pointer pictures when they are compiled in; else a drawn arrow.
    const QString picture = pointer == Pointer::Left ? ":/icons/pointer.svg" : ":/icons/pointer-up.svg";
    if (QFile::exists(picture))
        pointer_->setPixmap(QIcon(picture).pixmap(QSize(pointerPx, pointerPx), pointer_->devicePixelRatioF()));
    else
        pointer_->setPixmap(arrowPicture(pointer, pointerPx));
    pointer_->setGeometry(margin, margin, pointerPx, pointerPx);

    const int textLeft = margin * 2 + pointerPx;
    // noteRect() reads the current size, so this relies on the resize above.
    const int textWidth = noteRect().width() - textLeft - margin;
    heading_ = textLine(this, heading, true, margin, textWidth);
    // QRect::bottom() is top + height - 1, so + 2 leaves one free row: a label at 10, 20 high, has
    // its bottom at 29 and the next starts at 31.
    line1_ = textLine(this, line1, false, heading_->geometry().bottom() + 2, textWidth);
    line2_ = textLine(this, line2, false, line1_->geometry().bottom() + 2, textWidth);
    for (QLabel* label : {heading_, line1_, line2_}) label->move(textLeft, label->y());

    // Tall enough for the texts in whatever font the platform gives.
    const int needed = line2_->geometry().bottom() + margin + px(kShadow);
    // Only the height grows; a new width would make the wrapped heights wrong.
    if (needed > height()) resize(width(), needed);
}

QString LayerHint::text() const { return heading_->text() + "\n" + line1_->text() + "\n" + line2_->text(); }

QRect LayerHint::noteRect() const {
    return QRect(0, 0, width() - px(kShadow), height() - px(kShadow));
}

void LayerHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect note = noteRect();
    // Painted first, so that the note covers all of the shadow but the offset edge.
    p.fillRect(note.translated(px(kShadow), px(kShadow)), QColor(0, 0, 0, 90));
    p.fillRect(note, palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle at the right and bottom,
    // hence the -1.
    p.drawRect(note.adjusted(0, 0, -1, -1));
}

}  // namespace tabulon
