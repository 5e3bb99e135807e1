// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SampleImage.h"

#include <cstddef>
#include <limits>

#include "mixcore.h"

namespace tabulon {

int32_t prepareSample(const uint8_t* image, int64_t length, PreparedSample& out) {
    // The engine takes an int32 length; anything longer cannot be a sample it accepts.
    if (length > std::numeric_limits<int32_t>::max()) return MIXCORE_WAV_TOO_LARGE;
    if (image == nullptr || length < 44) return MIXCORE_WAV_TRUNCATED;
    int32_t rc = verify_wavefile_len(image, int32_t(length));
    if (rc != MIXCORE_WAV_OK) return rc;
    int32_t count = prepped_size(image);
    if (count < 0) return MIXCORE_WAV_TRUNCATED;
    std::vector<int16_t> data(static_cast<size_t>(count));
    int32_t channels = extract_data(image, data.data());
    if (channels != 1 && channels != 2) return MIXCORE_WAV_BAD_RATE;
    out.data = std::move(data);
    out.channels = int16_t(channels);
    return MIXCORE_WAV_OK;
}

}  // namespace tabulon
