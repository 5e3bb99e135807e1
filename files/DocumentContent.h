// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a rhythm document holds besides the model's own records: the window options that
// belong to the rhythm and each layer strip's settings, as plain data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoopInfo.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

struct DocumentOptions {
    bool BeatClicks = false;    // "Beat-&Clicks" checked
    bool NormalNotes = false;   // "&Normal Notes" checked
    bool SingleNotes = false;   // "&Single Notes" checked
    bool ReverbOn = false;      // the reverb toggle's value
    int16_t ReverbTypeIndex = 0;  // 0 "1 Tick Delay", 1 "3 Tick Delay", 2 "Multiple Delay"
};

// A layer strip's part of the document.
struct StripSettings {
    int32_t VolumeSlider = 50;    // 0..100
    int32_t BalanceSlider = 0;    // -100..100
    bool Muted = false;
    std::string TrackName;        // up to 100 characters; read back blank-padded
};

// A layer to save: the window's layer and its strip's settings.
struct LayerToSave {
    clsTrack* Track;
    StripSettings Strip;
};

// A layer read from a document, ready to be handed to a new strip.
struct OpenedLayer {
    std::unique_ptr<clsTrack> Track;
    StripSettings Strip;
};

struct OpenedDocument {
    LoopInfo Info;
    DocumentOptions Options;
    StructureRecord Structure;
    std::vector<OpenedLayer> Layers;
};

}  // namespace tabulon
