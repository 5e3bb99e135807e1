/*
 * Runs the song layout dialog, either prepared for a new rhythm or filled with the current song's
 * shape and tempo. Both commands stop playback first, then show the dialog modally, giving it the
 * file commands to work on.
 */
#include "PropertiesCommand.h"

#include <QObject>

#include "FileCommands.h"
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
    host_.StopAll();
    host_.DealWithMe();
    frmSongLayout dialog(files_, host_.Window());
    dialog.PrepareForNewRhythm();
    runDialog(host_, dialog);
}

void PropertiesCommand::PropertiesCommandClick() {
    // Asked before StopAll, which ends the very state it asks about.
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    host_.DealWithMe();
    const clsSongStructure& song = host_.Song();
    frmSongLayout dialog(files_, host_.Window());
    dialog.PrepareForChange(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), song.Tempo());
    runDialog(host_, dialog);
    // The dialog's result is not looked at, so a loop that was playing starts again however the
    // dialog was closed.
    if (wasPlaying) host_.StartMaster(1, 1, 1);
}

}  // namespace tabulon
