// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The commands that replace or store the window's rhythm document: New, Open, Save and
// Save As, the unsaved-changes question that guards them, the window caption, the
// remembered folders, and the rebuild after a change of structure or tempo. Reading and
// writing the document itself is the files library's work, the same code tabulon-render
// uses; this class only adds what the window shows and remembers.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "RhythmPropertiesTarget.h"

namespace tabulon {

class WindowHost;

class FileCommands : public RhythmPropertiesTarget {
public:
    // The marker OpenFile takes for "ask the user for a file first".
    static constexpr const char* kNoFile = "NO_FILE_WHATSOEVER";
    static constexpr const char* kUntitled = "untitled.tbn";
    static constexpr const char* kUnsavedQuestion =
        "Your rhythm has not been saved.  Do you wish to save it now?";

    explicit FileCommands(WindowHost& host);

    // ---- Document state --------------------------------------------------------------
    // The current document's path; "untitled.tbn" for a new rhythm.
    const QString& CurrentFile() const { return CurrentFile_; }
    // True for a rhythm never saved or opened: Save asks for a name.
    bool IsUntitled() const { return IsUntitled_; }

    // ---- New -------------------------------------------------------------------------
    // Replaces the rhythm by an empty one with this shape and tempo: clicks on, reverb
    // off, the options unchecked, untitled. False when the user cancelled at the
    // unsaved-changes question; nothing changes then.
    bool NewFile(int16_t Tempo, int16_t Bars, int16_t Beats, int16_t Ticks) override;
    // The first rhythm after start-up and the rhythm after an invalid document: clicks at
    // volume 0.075, tempo 120, 1 bar of 4 beats of 4 ticks, no question asked.
    void NewFileOnStart();

    // ---- Open ------------------------------------------------------------------------
    // Opens FILENAME, or asks for a file first when it is kNoFile; then plays the loop. A
    // document that cannot be opened gives InvalidFileMessage and leaves the rhythm, its
    // file name and its saved flag as they were.
    void OpenFile(const QString& FILENAME);
    // The document named on the command line: blanks removed at both ends, and a path in
    // double quotation marks loses them. Empty: nothing to open.
    static QString CommandLinePath(const QString& argument);
    // Opens the command line's document, if it names one.
    void OpenCommandLine(const QString& argument);
    // "'" + FILENAME + "'" + line feed + "cannot be opened: " + reason + "."; without a
    // reason "is not a valid Tabulon file." in its place.
    static QString InvalidFileMessage(const QString& FILENAME, const std::string& reason = std::string());

    // ---- Save ------------------------------------------------------------------------
    // Save (false) or Save As (true); an untitled rhythm always asks for a name. True when
    // the rhythm was saved. A cancelled dialog ends silently with false; a failed save shows
    // SaveFailedMessage and returns false. Either way the previous document on disk stays
    // as it was and the rhythm keeps its name and saved flag. A saved document that had
    // hard links says so: they keep the previous version.
    bool SaveFile(bool SaveAs);
    // "The rhythm could not be saved." + line feed + reason (which names the file and the
    // cause: "cannot write /x/beat.tbn: No space left on device").
    static QString SaveFailedMessage(const std::string& reason);
    // The unsaved-changes question; true when the caller may go on.
    bool NoUnSaved();
    // Its wording: kUnsavedQuestion for an untitled rhythm, "Save changes to name.tbn?"
    // for one that has a document.
    QString UnsavedQuestion() const;

    // ---- The document's bytes (the files library's reader and writer) --------------
    // Writes the rhythm to FILENAME, every sample from memory. Throws DocumentError.
    void SaveLoop(const QString& FILENAME);
    // Replaces the rhythm by the document FILENAME, read and checked whole first; false
    // when it is not a rhythm document or cannot be read, with the rhythm untouched.
    bool OpenLoop(const QString& FILENAME);
    // Why the last OpenLoop failed, in the reader's words; empty when it did not.
    const std::string& OpenError() const { return OpenError_; }

    // ---- Structure -------------------------------------------------------------------
    // Applies a new shape and tempo: every layer mixed out, its notes fitted when the shape
    // changed, the loop reallocated, clicks restored, unmuted layers mixed back in.
    // A playing loop stops for the change and starts again from its first beat.
    void ResetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, int16_t Tempo) override;

    // ---- What the properties dialog changes ----------------------------------------
    LoopInfo& LoopInfo1() override;
    void ShowRhythmCaptions(const QString& tempoInfo, const QString& title) override;
    void setFileSaved(bool saved) override;
    int16_t Swing() override;
    void setSwing(int16_t percent) override;

    // "Tabulon - " + the file name of CurrentFile.
    QString Caption() const;

private:
    struct WindowDocument;
    WindowDocument collectDocument();
    void showCaption();
    void showRhythmCaptionsOfDocument();
    void ResetLoopDisplay();
    void SelectFirstNonMutedLayer();
    void applyOpenedOptions(bool normalNotes, bool singleNotes, bool reverbOn, int16_t reverbIndex);

    WindowHost& host_;
    QString CurrentFile_ = QString::fromLatin1(kUntitled);
    bool IsUntitled_ = true;
    std::string OpenError_;
};

}  // namespace tabulon
