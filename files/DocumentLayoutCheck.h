// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A walk over a whole rhythm document that checks every count, position and length against
// the bytes the file holds before anything is loaded, so that a damaged or hostile file is
// refused with a clear message and nothing is allocated beyond the file's size.
#pragma once

namespace tabulon {

class RhythmFile;

// Throws DocumentError describing the first fault found. Leaves the file's position
// anywhere; the caller seeks before reading.
void checkDocumentLayout(RhythmFile& file);

}  // namespace tabulon
