// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Stand-ins for what the window gives the model: a progress bar and a message box that
// record what they were asked to show, and a small set of WAVE resources.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "MessagePrompt.h"
#include "ProgressIndicator.h"
#include "WaveResourceProvider.h"

namespace tabulon::testing {

class RecordingProgress : public ProgressIndicator {
public:
    void Max_Let(int16_t count, const std::string& caption) override {
        runs.push_back({count, caption});
        advances = 0;
    }
    void Advance() override { ++advances; }
    // A run is shown until it has had as many steps as it was started with.
    bool Active() const override { return !runs.empty() && advances < runs.back().count; }

    struct Run {
        int16_t count;
        std::string caption;
    };
    std::vector<Run> runs;
    int advances = 0;  // since the last Max_Let
};

class RecordingMessages : public MessagePrompt {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons, const std::string&) override {
        texts.push_back(text);
        return MessageAnswer::OK;
    }
    std::vector<std::string> texts;
};

// Tones named like built-in instruments and clicks, so that tests do not depend on the
// program's own sounds.
class TestWaveResources : public WaveResourceProvider {
public:
    TestWaveResources();
    std::span<const uint8_t> FindWave(std::string_view name) const override;

private:
    std::map<std::string, std::vector<uint8_t>, std::less<>> waves_;
};

}  // namespace tabulon::testing
