// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The names of Tabulon's pictures. Each is an SVG of our own compiled into the program
// (icons.qrc) and reached as QIcon(":/icons/<name>.svg"), for instance QIcon(icons::Play).
// They are drawn on a 16-unit grid, sharpest at 16 px and 32 px; QIcon renders them afresh
// at every size and device pixel ratio, so they stay crisp on high-resolution screens.
#pragma once

namespace tabulon::icons {

// Tool row of the main window.
inline constexpr const char* New = ":/icons/new.svg";
inline constexpr const char* Open = ":/icons/open.svg";
inline constexpr const char* Save = ":/icons/save.svg";
inline constexpr const char* Record = ":/icons/record.svg";
inline constexpr const char* Metro = ":/icons/metro.svg";
inline constexpr const char* Reverb = ":/icons/reverb.svg";
// The handle the loop is dragged out of the window by.
inline constexpr const char* DragLoop = ":/icons/drag-loop.svg";

// Rhythm panel.
inline constexpr const char* Play = ":/icons/play.svg";
inline constexpr const char* Stop = ":/icons/stop.svg";
inline constexpr const char* Properties = ":/icons/properties.svg";

// Layers panel.
inline constexpr const char* MuteAll = ":/icons/muteall.svg";
inline constexpr const char* AllOn = ":/icons/allon.svg";
inline constexpr const char* AddRandom = ":/icons/addrandom.svg";

// Layer strip.
inline constexpr const char* AddNote = ":/icons/add-note.svg";
inline constexpr const char* Listen = ":/icons/listen.svg";
inline constexpr const char* ChooseInstrument = ":/icons/choose-instrument.svg";
inline constexpr const char* EditNotes = ":/icons/edit-notes.svg";
// The grip a layer is dragged out of the window by.
inline constexpr const char* Grip = ":/icons/grip.svg";

// Hint panels: an arrow pointing left, and one pointing up.
inline constexpr const char* Pointer = ":/icons/pointer.svg";
inline constexpr const char* PointerUp = ":/icons/pointer-up.svg";

// Note review window.
inline constexpr const char* Keep = ":/icons/keep.svg";
inline constexpr const char* Delete = ":/icons/delete.svg";
inline constexpr const char* NoteMuted = ":/icons/note-muted.svg";

// The program's own icon and the maker's logo (144 x 96, for the About box).
inline constexpr const char* Tabulon = ":/icons/tabulon.svg";
inline constexpr const char* Quillfen = ":/icons/quillfen.svg";

inline constexpr const char* All[] = {New,     Open,       Save,      Record,    Metro,
                                      Reverb,  Play,       Stop,      Properties, MuteAll,
                                      AllOn,   AddRandom,  AddNote,   Listen,    ChooseInstrument,
                                      EditNotes, Pointer,  PointerUp, Keep,      Delete,
                                      NoteMuted, Tabulon,  Quillfen,  DragLoop,  Grip};

}  // namespace tabulon::icons
