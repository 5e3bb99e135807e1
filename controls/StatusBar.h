// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The progress bar of long operations: a bar that grows from the left under a centred
// caption, the caption changing colour where the bar has passed under it.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "ProgressIndicator.h"

namespace tabulon {

class StatusBar : public QWidget, public ProgressIndicator {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Starts a run of count steps under the caption and draws the empty bar at once. A count
    // below 1 ends any run shown and hides bar and caption; the step count stays as it was.
    void Max_Let(int16_t count, const std::string& caption) override;
    void Max_Let(int16_t count, const QString& caption);
    // One step done; the bar is redrawn at once, and hidden with its caption when the last
    // step is done. Before any run has started there is nothing to advance.
    void Advance() override;
    bool Active() const override { return Active_; }

    // Steps of the current (or last) run, and steps done so far.
    int16_t Max() const { return Max_; }
    int16_t StepsDone() const { return StepsDone_; }
    QString Caption() const { return Caption_; }
    // The bar as drawn, in logical pixels of the control; empty while hidden.
    QRect BarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect inner() const;
    void drawBar();
    void hideRun();

    int16_t Max_ = 0;
    int16_t StepsDone_ = 0;
    bool Active_ = false;
    bool BarShown_ = false;
    bool CaptionShown_ = false;
    QString Caption_;
};

}  // namespace tabulon
