// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImportRefusal.h"

namespace tabulon {

namespace {

// Turns the status of a sound import into the message the user reads. Each refusal names the
// quoted file, says what is wrong and suggests another choice.
constexpr const char* kChooseAnother = "Please select a different file or built-in instrument.";

// Works in whole numbers, so nothing is rounded: 305 gives "30.5". It expects a value that is not
// negative.
std::string tenthsText(int32_t tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

}  // namespace

std::string ImportRefusalText(const WaveImportResult& result, const std::string& fileName) {
    const std::string quoted = "\"" + fileName + "\"";
    switch (result.status) {
    case WaveImportStatus::Accepted: return {};
    case WaveImportStatus::TooLarge:
        return quoted + " is too long to import.\nOnce converted it would last longer than " +
               tenthsText(result.longestTenths) + " seconds, the most an imported sound can last.";
    case WaveImportStatus::TooManyChannels:
        return quoted + " has more than two channels.\nPlease select a mono or stereo sound, or a built-in instrument.";
    case WaveImportStatus::NoData: return quoted + " holds no sound.\n" + kChooseAnother;
    // Leaves the switch for the general message below, which also serves any status without a case
    // of its own.
    case WaveImportStatus::NotValid: break;
    }
    return quoted + " is not a sound file that can be read.\n" + kChooseAnother;
}

}  // namespace tabulon
