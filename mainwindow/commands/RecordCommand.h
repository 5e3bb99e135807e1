// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record command: asks where to write the loop and in which format (the two qualities
// and the studio formats, each labelled with the size its file will have), then writes the loop with its
// reverb as a WAV file, through the same code tabulon-render uses. A stale reverb is
// rebuilt first, so the file always matches what the user hears.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace tabulon {

class WindowHost;

class RecordCommand {
public:
    // documentPath gives the current document's path ("untitled.tbn" for a new rhythm),
    // from which the proposed file name is made.
    RecordCommand(WindowHost& host, std::function<QString()> documentPath);

    // The Click of cmdRecord and of "&Record (Export)": stops the loop, asks, writes, and
    // starts the loop again if it was playing. A cancelled dialog ends without a message; a
    // failed write shows FailedMessage. Either leaves any existing file as it was.
    void cmdRecord_Click();
    // "The WAV file could not be written." + line feed + reason, which names the file and
    // the cause ("cannot write /x/loop.wav: Permission denied").
    static std::string FailedMessage(const std::string& reason);

private:
    WindowHost& host_;
    std::function<QString()> documentPath_;
};

}  // namespace tabulon
