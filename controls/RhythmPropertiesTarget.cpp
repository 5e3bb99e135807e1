// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RhythmPropertiesTarget.h"

namespace tabulon {

// Builds the tempo and title captions; a title passes through TrimBlanks first.
QString TempoInfoCaption(int16_t tempo) { return QStringLiteral("Tempo  :  ") + QString::number(tempo); }

QString TrimBlanks(const QString& text) {
    // For "  ab " first stops at 2 and last at 4. In a text of blanks alone first meets last,
    // giving an empty result.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

QString TitleCaption(const QString& title) {
    return QStringLiteral("Title  :  \"") + TrimBlanks(title) + QLatin1Char('"');
}

}  // namespace tabulon
