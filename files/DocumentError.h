// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A rhythm document that cannot be read or written, with a message for the user
// ("the file ends early", "layer 2 refers to bank entry 5, but the bank holds 2").
#pragma once

#include <stdexcept>

namespace tabulon {

class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tabulon
