// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The test fault of the virtual wave device, set through the engine's interface.
#include "mixcore.h"
#include "platform/WaveDevice.h"

extern "C" int32_t test_device_stall(int32_t frames) {
    mixcore::set_virtual_stall(frames > 0 ? static_cast<uint64_t>(frames) : 0);
    return 0;
}
