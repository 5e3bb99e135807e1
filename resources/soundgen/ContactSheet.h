// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One picture of the whole sound set: for each sound its key, caption and length, its
// waveform and its spectrogram (log frequency, 30 Hz to 20 kHz), so that a person can
// compare them at a glance.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace soundgen {

struct SheetEntry {
    std::string key;
    std::string caption;
    std::vector<int16_t> samples;
};

std::vector<uint8_t> contactSheetPng(std::span<const SheetEntry> entries);

}  // namespace soundgen
