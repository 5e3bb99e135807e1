// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A hint panel of the layers panel: a pale-yellow note with a shadow, a bold first line,
// two lines of text and a pointer picture that the window's timer blinks.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tabulon {

class LayerHint : public QWidget {
    Q_OBJECT
public:
    // Where the pointer points from the note: to the left, or up.
    enum class Pointer { Left, Up };

    LayerHint(QWidget* parent, Pointer pointer, const QString& heading, const QString& line1, const QString& line2);

    QLabel* pointerImage() const { return pointer_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect noteRect() const;

    QLabel* pointer_;
    QLabel* heading_;
    QLabel* line1_;
    QLabel* line2_;
};

}  // namespace tabulon
