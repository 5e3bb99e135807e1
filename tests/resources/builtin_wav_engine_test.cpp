// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine reads every built-in sound as the layer loader does: header check, then the
// prepared size and the conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundMeasures.h"
#include "WaveResources.h"
#include "mixcore.h"

namespace {

TEST(BuiltinSoundsInEngine, PassTheWavCheckAndConvertUnchanged)
{
    set_maxbufferbytes(500000);
    std::vector<std::string_view> names{"ACCENT", "REGULAR"};
    for (const auto& i : tabulon::builtinInstruments())
        names.push_back(i.key);
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        const auto image = tabulon::findWaveResource(name);
        ASSERT_GE(image.size(), 44u);
        EXPECT_EQ(verify_wavefile(image.data()), 0);
        EXPECT_EQ(verify_wavefile_len(image.data(), static_cast<int32_t>(image.size())), 0);
        const std::vector<int16_t> samples = soundcheck::samplesOf(image);
        ASSERT_EQ(prepped_size(image.data()), static_cast<int32_t>((image.size() - 44) / 2));
        std::vector<int16_t> converted(samples.size());
        EXPECT_EQ(extract_data(image.data(), converted.data()), 1);
        EXPECT_EQ(converted, samples);
    }
}

}  // namespace
