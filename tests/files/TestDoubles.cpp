// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestDoubles.h"

#include "WaveImages.h"

namespace tabulon::testing {

// Fills a map once with four generated waves and serves views into it, so a view must not outlive
// the provider; an unknown name yields an empty span.
TestWaveResources::TestWaveResources() {
    waves_["SNARE1"] = makeWave(3000, 11);
    waves_["KICK3"] = makeWave(5000, 12);
    waves_["ACCENT"] = makeWave(400, 13);
    waves_["REGULAR"] = makeWave(400, 14);
}

std::span<const uint8_t> TestWaveResources::FindWave(std::string_view name) const {
    auto it = waves_.find(name);
    if (it == waves_.end()) return {};
    return it->second;
}

}  // namespace tabulon::testing
