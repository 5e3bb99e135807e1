// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "&Quillfen on the Web": the maker's page about Tabulon is the program's README, which comes
// with the program; it opens with the desktop's default program for it.
#pragma once

#include <QUrl>
#include <functional>

namespace tabulon {

class MessagePrompt;

// How a page is opened; the program uses the desktop's default program (QDesktopServices).
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener DesktopOpener();

// The README that comes with the program (ProgramFiles.h); empty when it cannot be found.
QUrl ReadmeUrl();

// Opens the README. When there is none, or the desktop cannot open it, tells the user and
// returns false.
bool OpenQuillfenWeb(MessagePrompt& messages, const UrlOpener& open = DesktopOpener(), const QUrl& page = ReadmeUrl());

}  // namespace tabulon
