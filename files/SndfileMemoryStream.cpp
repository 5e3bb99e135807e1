// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SndfileMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace tabulon {

namespace {

SndfileMemoryStream& streamOf(void* user) { return *static_cast<SndfileMemoryStream*>(user); }

sf_count_t length(void* user) { return sf_count_t(streamOf(user).bytes.size()); }

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    SndfileMemoryStream& s = streamOf(user);
    const sf_count_t size = sf_count_t(s.bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? s.pos : whence == SEEK_END ? size : 0;
    // An offset that would overflow the sum lands at one end, like any other seek outside.
    if (offset > 0 && base > size - offset) s.pos = size;
    else if (offset < 0 && base + offset < 0) s.pos = 0;
    else s.pos = std::clamp<sf_count_t>(base + offset, 0, size);
    return s.pos;
}

sf_count_t read(void* ptr, sf_count_t count, void* user) {
    SndfileMemoryStream& s = streamOf(user);
    const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(s.bytes.size()) - s.pos, 0, count);
    // An empty block has no data pointer; memcpy must not be handed one even for no bytes.
    if (n <= 0) return 0;
    std::memcpy(ptr, s.bytes.data() + s.pos, size_t(n));
    s.pos += n;
    return n;
}

sf_count_t write(const void*, sf_count_t, void*) { return 0; }

sf_count_t tell(void* user) { return streamOf(user).pos; }

}  // namespace

SF_VIRTUAL_IO sndfileMemoryIo() { return SF_VIRTUAL_IO{length, seek, read, write, tell}; }

}  // namespace tabulon
