// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmAbout.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "IconNames.h"
#include "Twips.h"
#include "WindowTitleRoom.h"

#ifndef TABULON_VERSION_MAJOR
#define TABULON_VERSION_MAJOR 0
#endif
#ifndef TABULON_VERSION_MINOR
#define TABULON_VERSION_MINOR 0
#endif
#ifndef TABULON_VERSION_PATCH
#define TABULON_VERSION_PATCH 0
#endif

namespace tabulon {

namespace {

// The small print of the box: "Small Fonts" 6.75 point where the font exists, the nearest
// sans-serif face otherwise.
QFont smallFont() {
    QFont font(QStringLiteral("Small Fonts"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(6.75);
    return font;
}

// The parent owns the label and deletes it. No layout is involved, so place is final and in the
// parent's coordinates.
QLabel* label(QWidget* parent, const QString& text, QRect place, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setAlignment(align);
    return l;
}

}  // namespace

// Builds the box with a fixed size and children placed by hand. With CustomizeWindowHint the title
// bar gets only what the other flags ask for: a title and a close button.
frmAbout::frmAbout(QWidget* owner, uint32_t seed)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral(" About Tabulon"));
    setFixedSize(sizeTw(2655, 3720));
    QFont arial(QStringLiteral("Arial"));
    arial.setStyleHint(QFont::SansSerif);
    arial.setPointSizeF(8.25);
    // Set on the box so that its children inherit it; the three small-print labels replace it with
    // their own font.
    setFont(arial);

    label(this, QStringLiteral("Tabulon is brought to you by..."), rectTw(60, 120, 2535, 255), Qt::AlignCenter);

    // The logo in a one-pixel black frame; drawn from its SVG at the screen's resolution.
    const QSize logo(144, 96);
    picLogo_ = new QLabel(this);
    picLogo_->setObjectName(QStringLiteral("picLogo"));
    picLogo_->setFrameShape(QFrame::Box);
    picLogo_->setLineWidth(1);
    // The rule matches by object name, so it depends on the name set above, and it keeps the
    // border and black background off the label's tooltip.
    picLogo_->setStyleSheet(QStringLiteral("QLabel#picLogo { border: 1px solid black; background: black; }"));
    picLogo_->setAlignment(Qt::AlignCenter);
    // One pixel more on each side for the border: a 144 by 96 logo gets a 146 by 98 frame, so the
    // border does not cover the picture.
    const QRect frame(0, 0, logo.width() + 2, logo.height() + 2);
    // Centring uses width(), so the box must have its fixed size before this.
    picLogo_->setGeometry(frame.translated((width() - frame.width()) / 2, px(480)));
    // With a pixel ratio of 2 the icon is asked for 288 by 192 device pixels, which still fill 144
    // by 96 on the box.
    picLogo_->setPixmap(QIcon(QString::fromLatin1(icons::Quillfen)).pixmap(logo, devicePixelRatioF()));
    picLogo_->setToolTip(QStringLiteral("Quillfen"));

    auto* credit = label(this,
                         QStringLiteral("Sounds, pictures and program by the Quillfen workshop."),
                         rectTw(120, 2100, 2415, 615), Qt::AlignHCenter | Qt::AlignTop);
    credit->setWordWrap(true);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setGeometry(rectTw(870, 2790, 915, 375));
    // Enter presses OK. Escape and the close button reject the dialog instead, which makes no
    // difference because ShowAbout ignores the result.
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    lblVersion_ = label(this, ProgramVersionText(), rectTw(60, 3270, 1200, 195), Qt::AlignLeft | Qt::AlignVCenter);
    lblVersion_->setFont(smallFont());
    lblSeed_ = label(this, SeedText(seed), rectTw(1260, 3270, 1335, 195), Qt::AlignRight | Qt::AlignVCenter);
    lblSeed_->setFont(smallFont());
    lblSeed_->setToolTip(QStringLiteral("Start Tabulon with TABULON_SEED=%1 to get the same proposals again").arg(seed));
    // Lets the user copy the seed instead of typing it off.
    lblSeed_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblLicence_ = label(this, LicenceText(), rectTw(60, 3465, 2535, 195), Qt::AlignCenter);
    lblLicence_->setFont(smallFont());
    lblLicence_->setToolTip(LicenceStatement());
    // Wide enough for a window manager to show the whole title.
    WidenForTitle(*this);
}

QString frmAbout::VersionText(int major, int minor, int revision) {
    return QStringLiteral("V %1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString frmAbout::ProgramVersionText() {
    return VersionText(TABULON_VERSION_MAJOR, TABULON_VERSION_MINOR, TABULON_VERSION_PATCH);
}

QString frmAbout::SeedText(uint32_t seed) { return QStringLiteral("Seed %1").arg(seed); }

QString frmAbout::LicenceText() { return QStringLiteral("Free software: GNU GPL 3 or later"); }

QString frmAbout::LicenceStatement() {
    return QStringLiteral(
        "Tabulon is free software: you may share and change it under the GNU General Public License, "
        "version 3 or (at your option) any later version. It comes with no warranty.");
}

QPoint frmAbout::PlacementFor(const QRect& owner, const QSize& size, const QRect& screen) {
    int left = owner.left() + (owner.width() - size.width()) / 2;
    int top = owner.top() + (owner.height() - size.height()) / 2;
    // QRect::bottom() and right() are one less than the true edge, hence the + 1. On a 1920 by
    // 1080 screen at the origin, a 180 by 250 box over a 400 by 300 owner at (1700, 900) starts at
    // (1810, 925) and is moved to (1740, 830).
    if (top + size.height() > screen.bottom() + 1) top = screen.bottom() + 1 - size.height();
    if (left + size.width() > screen.right() + 1) left = screen.right() + 1 - size.width();
    // The top and left tests come last, so a box larger than the screen keeps its title bar in
    // view and runs over at the bottom and right.
    if (top < screen.top()) top = screen.top();
    if (left < screen.left()) left = screen.left();
    return {left, top};
}

void frmAbout::showEvent(QShowEvent* event) {
    // Placed on the first show only, so a later show of the same box leaves it where the user
    // moved it.
    if (!placed_ && parentWidget()) {
        placed_ = true;
        const QWidget* owner = parentWidget()->window();
        const QScreen* screen = owner->screen();
        // The available geometry leaves out panels and taskbars, so the box does not end up under
        // them.
        if (screen) move(PlacementFor(owner->frameGeometry(), frameGeometry().size(), screen->availableGeometry()));
    }
    QDialog::showEvent(event);
}

void ShowAbout(QWidget* owner, uint32_t seed) {
    // A new box for each call, so it is centred on the owner afresh; exec() returns once it is
    // closed.
    frmAbout box(owner, seed);
    box.exec();
}

}  // namespace tabulon
