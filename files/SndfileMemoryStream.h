// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libsndfile reading a sound held in memory, through its virtual I/O interface.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <span>

namespace tabulon {

// The read position over a block of bytes. The block may be empty (no data pointer at all).
struct SndfileMemoryStream {
    std::span<const uint8_t> bytes;
    sf_count_t pos = 0;
};

// The callbacks for sf_open_virtual, with a SndfileMemoryStream as user data. Writing is
// refused; seeks are held within the block.
SF_VIRTUAL_IO sndfileMemoryIo();

}  // namespace tabulon
