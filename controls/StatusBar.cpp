// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatusBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Bevel.h"
#include "Twips.h"

namespace tabulon {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    QFont captionFont("Arial");
    captionFont.setPointSizeF(8.25);
    setFont(captionFont);
    resize(sizeTw(4000, 285));
}

void StatusBar::Max_Let(int16_t count, const std::string& caption) {
    Max_Let(count, QString::fromStdString(caption));
}

void StatusBar::Max_Let(int16_t count, const QString& caption) {
    if (count < 1) {
        hideRun();
        return;
    }
    Max_ = count;
    StepsDone_ = 0;
    Active_ = true;
    Caption_ = caption;
    CaptionShown_ = true;
    drawBar();
}

void StatusBar::Advance() {
    if (Max_ < 1) return;
    StepsDone_ = int16_t(StepsDone_ + 1);
    drawBar();
    if (StepsDone_ >= Max_) hideRun();
}

void StatusBar::hideRun() {
    Active_ = false;
    BarShown_ = false;
    CaptionShown_ = false;
    repaint();
}

// Long operations run on the window thread, so the bar is painted now rather than when
// the event loop next gets a turn.
void StatusBar::drawBar() {
    BarShown_ = true;
    repaint();
}

QRect StatusBar::inner() const { return rect().adjusted(1, 1, -1, -1); }

QRect StatusBar::BarRect() const {
    if (!BarShown_ || Max_ < 1) return {};
    const QRect area = inner();
    const double wide = double(StepsDone_) / Max_ * area.width();
    return QRect(area.left(), area.top(), std::min(int(std::nearbyint(wide)), area.width()), area.height());
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    drawSunkenEdge(p, rect(), pal);
    const QRect area = inner();
    p.fillRect(area, pal.color(QPalette::Window));
    const QRect bar = BarRect();
    if (!bar.isEmpty()) p.fillRect(bar, pal.color(QPalette::Highlight));
    if (!CaptionShown_) return;
    // The caption twice: in the text colour over the whole box, and in the highlighted
    // text colour clipped to the bar, so it changes colour where the bar passes under it.
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(area, Qt::AlignCenter, Caption_);
    if (bar.isEmpty()) return;
    p.setClipRect(bar);
    p.setPen(pal.color(QPalette::HighlightedText));
    p.drawText(area, Qt::AlignCenter, Caption_);
}

}  // namespace tabulon
