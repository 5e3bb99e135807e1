// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PropertiesCommand.h"

#include <QObject>

#include "FileCommands.h"
#include "SettingChanges.h"
#include "WindowHost.h"
#include "clsSongStructure.h"
#include "frmSongLayout.h"

namespace tabulon {

PropertiesCommand::PropertiesCommand(WindowHost& host, FileCommands& files) : host_(host), files_(files) {}

namespace {

// A fresh dialog for every opening, so that it starts from its designed values; Help shows
// the dialog's topic.
void runDialog(WindowHost& host, frmSongLayout& dialog) {
    QObject::connect(&dialog, &frmSongLayout::helpRequested, &dialog, [&host](int context) { host.ShowHelp(context); });
    dialog.exec();
}

}  // namespace

void PropertiesCommand::NewCommand() {
    // The loop plays on under the dialog and the unsaved-changes question; the new rhythm
    // stops it (FileCommands::NewFile).
    frmSongLayout dialog(files_, host_.Window());
    dialog.PrepareForNewRhythm();
    runDialog(host_, dialog);
}

void PropertiesCommand::PropertiesCommandClick() {
    // The loop plays on while the dialog is open; each Apply restarts it (ResetStructure).
    host_.DealWithMe();
    const clsSongStructure& song = host_.Song();
    // Everything the dialog applied is one step of the history, which carries its unsaved mark.
    host_.AsOneStep([&] {
        RhythmProperties before = RhythmProperties::Of(host_);
        frmSongLayout dialog(files_, host_.Window());
        dialog.PrepareForChange(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), song.Tempo());
        runDialog(host_, dialog);
        RhythmProperties after = RhythmProperties::Of(host_);
        if (!(before == after)) host_.RecordChange(new PropertiesChange(host_, std::move(before), std::move(after)));
    });
}

}  // namespace tabulon
