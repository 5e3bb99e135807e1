// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShapeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Slider.h"
#include "Twips.h"

namespace tabulon {

// Lays out four sliders over a row of buttons and translates between their positions and a
// SoundShape. setShape moves the sliders silently, while a user's move travels from
// Slider::changed to ShapeChanged, upon which the owner can read Shape(). OK and Cancel just close
// the dialog with their result. The grid must exist before the first addSlider call, which fetches
// it through layout().
ShapeDialog::ShapeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmShape");
    setWindowTitle("Shape Layer");
    auto* grid = new QGridLayout(this);
    sldLength_ = addSlider("&Length", "How much of the sound is kept, in percent; the end fades out",
                           0, SoundShape::kMinLength);
    sldDistortion_ = addSlider("&Distortion", "Lifts the quiet parts toward the peak: a dirtier, louder sound", 1, 0);
    sldChorus_ = addSlider("&Chorus", "Two slowly swaying echoes of the sound, 11 and 17 ms late: a thicker sound",
                           2, 0);
    sldNoiseReduction_ = addSlider("&Smoothing", "Softens fast changes: a darker, softer sound", 3, 0);

    cmdPlay_ = new QToolButton(this);
    cmdPlay_->setText(QString::fromUtf8("\u25B6"));
    cmdPlay_->setToolTip("Listen to the shaped sound");
    cmdReset_ = new QPushButton("&Reset", this);
    cmdReset_->setToolTip("Back to the sound as loaded");
    // A push button in a dialog otherwise takes over Enter while it has the focus; with this off,
    // Enter stays with OK.
    cmdReset_->setAutoDefault(false);
    cmdOK_ = new QPushButton("OK", this);
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton("Cancel", this);
    cmdCancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPlay_);
    buttons->addWidget(cmdReset_);
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // A Slider starts at 100, so without this call the sliders would open at their top instead of
    // at the defaults.
    setShape(SoundShape{});

    connect(cmdPlay_, &QToolButton::clicked, this, &ShapeDialog::PlayClicked);
    connect(cmdReset_, &QPushButton::clicked, this, [this] {
        // With the sliders already at the defaults there is nothing to report. Otherwise the
        // signal is emitted by hand, because setShape raises none.
        if (Shape() == SoundShape{}) return;
        setShape(SoundShape{});
        emit ShapeChanged();
    });
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

Slider* ShapeDialog::addSlider(const QString& caption, const QString& tip, int row, int32_t min) {
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* label = new QLabel(caption, this);
    label->setToolTip(tip);
    auto* slider = new Slider(this);
    // A new Slider spans 0..100, so min must lie below 100 here or setMin would lower it to 99.
    slider->setMin(min);
    slider->setMax(100);
    slider->setThumbWidth(150);
    slider->setToolTip(tip);
    slider->setFixedSize(sizeTw(2700, 300));
    // The letter marked with & moves the focus to the slider as a shortcut, which also makes it
    // show its value tip.
    label->setBuddy(slider);
    slider->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    // The previous value is dropped, since ShapeChanged carries no arguments.
    connect(slider, &Slider::changed, this, [this](int32_t) { emit ShapeChanged(); });
    return slider;
}

void ShapeDialog::setShape(const SoundShape& requested) {
    const SoundShape shape = requested.Clamped();
    sldLength_->setVal(shape.Length);
    sldDistortion_->setVal(shape.Distortion);
    sldChorus_->setVal(shape.Chorus);
    sldNoiseReduction_->setVal(shape.NoiseReduction);
}

SoundShape ShapeDialog::Shape() const {
    // The values are matched by position, so their order here must follow that of SoundShape.
    return SoundShape{int16_t(sldLength_->Val()), int16_t(sldDistortion_->Val()), int16_t(sldChorus_->Val()),
                      int16_t(sldNoiseReduction_->Val())};
}

}  // namespace tabulon
