// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A one-line label that ends its text in an ellipsis where it would run out of room,
// instead of running under the controls beside it. Its room is a width given to it, or
// else the part of the label that lies inside its parent. text() stays the whole text.
#pragma once

#include <QLabel>

namespace tabulon {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, QWidget* parent);

    // The room for the text in pixels; 0: the label's part inside its parent.
    void setRoom(int pixels);
    int room() const;
    // The text as drawn: whole when it fits, else cut and ended with an ellipsis.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int room_ = 0;
};

}  // namespace tabulon
