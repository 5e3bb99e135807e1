// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The small dialog that shapes one layer's sound: four sliders (Length, Distortion, Chorus,
// Smoothing), a play button that previews the shaped sound, Reset, OK and Cancel. The
// dialog holds no rhythm logic: it shows a SoundShape, reports each finished slider move
// and each button, and its owner changes the layer.
#pragma once

#include <QDialog>

#include "SoundShape.h"

class QPushButton;
class QToolButton;

namespace tabulon {

class Slider;

class ShapeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShapeDialog(QWidget* parent = nullptr);

    // Moves the sliders to the values; raises nothing.
    void setShape(const SoundShape& shape);
    SoundShape Shape() const;

    Slider* sldLength() const { return sldLength_; }
    Slider* sldDistortion() const { return sldDistortion_; }
    Slider* sldChorus() const { return sldChorus_; }
    Slider* sldNoiseReduction() const { return sldNoiseReduction_; }
    QToolButton* cmdPlay() const { return cmdPlay_; }
    QPushButton* cmdReset() const { return cmdReset_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

signals:
    // A slider was let go on a new value, or Reset moved them back to the defaults.
    void ShapeChanged();
    void PlayClicked();

private:
    Slider* addSlider(const QString& caption, const QString& tip, int row, int32_t min);

    Slider* sldLength_;
    Slider* sldDistortion_;
    Slider* sldChorus_;
    Slider* sldNoiseReduction_;
    QToolButton* cmdPlay_;
    QPushButton* cmdReset_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

}  // namespace tabulon
