// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Errors the rhythm model raises to its callers. The window-level command that started an
// operation catches them and reports the failure (or, while a document opens, fails the
// open as a whole).
#pragma once

#include <stdexcept>

namespace tabulon {

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that does not fit its field: a grid field outside 0..255, a 16- or 32-bit
// integer overflow, a conversion of a value that is not a finite number.
class OverflowError : public ModelError {
public:
    using ModelError::ModelError;
};

// A document record holding a value that cannot be right: a negative or oversized count,
// a bank entry outside the file, a structure outside the ranges the system uses.
class FormatError : public ModelError {
public:
    using ModelError::ModelError;
};

// A built-in instrument whose WAVE resource does not exist.
class ResourceMissingError : public ModelError {
public:
    using ModelError::ModelError;
};

// A WAV file to import that cannot be opened or read.
class SampleFileError : public ModelError {
public:
    using ModelError::ModelError;
};

// Mixing a layer that cannot be mixed: no sample loaded, no rhythm structure, or a note
// whose volume, pan or pitch cannot be pasted.
class MixError : public ModelError {
public:
    using ModelError::ModelError;
};

// Memory the engine needs that the system cannot give: "not enough memory to ...".
class OutOfMemoryError : public ModelError {
public:
    using ModelError::ModelError;
};

// A note index outside the layer's collection.
class NoteIndexError : public ModelError {
public:
    using ModelError::ModelError;
};

}  // namespace tabulon
