// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitImport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "ImportRefusal.h"
#include "SoundFontKit.h"
#include "SoundFontRender.h"

namespace tabulon {

namespace fs = std::filesystem;

// Reads a kit from a chosen file and imports its instruments as sounds. ReadKitFile picks the
// reader by extension, in any letter case, or by the exact name drumkit.xml. In the import, a
// soundFontKey below 0 marks an instrument with a sample file of its own; other instruments are
// rendered from the SoundFont at samplePath. KitRefusalText and KitInstrumentSource follow the
// same rule when they word a refusal or name the source.
DrumKitReadResult ReadKitFile(const std::string& path)
{
    const fs::path p(path);
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".sf2")
        return ReadSoundFontKit(path);
    if (p.filename() == "drumkit.xml")
        return ReadDrumKit(p.parent_path().string());
    DrumKitReadResult result;
    result.error = "The file " + path + " is not a drum kit: choose a kit's drumkit.xml or a SoundFont (.sf2).";
    return result;
}

TrimmedImport ImportKitInstrument(const KitInstrument& instrument, int32_t maxDataBytes)
{
    // One instrument gives exactly one result, so front() is always there.
    return ImportKitInstruments({instrument}, maxDataBytes).front();
}

std::vector<TrimmedImport> ImportKitInstruments(const std::vector<KitInstrument>& instruments, int32_t maxDataBytes)
{
    // Sized in advance so that each result lands at its instrument's index, whatever order the
    // work is done in.
    std::vector<TrimmedImport> sounds(instruments.size());
    std::vector<size_t> keyed;
    for (size_t i = 0; i < instruments.size(); ++i) {
        if (instruments[i].soundFontKey < 0)
            sounds[i] = ImportWaveFileTrimmed(instruments[i].samplePath, maxDataBytes);
        else
            keyed.push_back(i);
    }
    // The keys of each SoundFont preset, rendered with the SoundFont loaded once.
    while (!keyed.empty()) {
        // Refers into instruments, not keyed, so it stays valid when keyed is replaced below.
        const KitInstrument& first = instruments[keyed.front()];
        std::vector<size_t> same, rest;
        std::vector<int> keys;
        // The first index always matches itself, so each round shortens keyed and the loop ends.
        // If 0 and 3 share a preset and 2 has another, the first round renders 0 and 3, the second
        // 2.
        for (size_t i : keyed) {
            const KitInstrument& k = instruments[i];
            if (k.samplePath == first.samplePath && k.soundFontBank == first.soundFontBank &&
                k.soundFontProgram == first.soundFontProgram) {
                same.push_back(i);
                keys.push_back(k.soundFontKey);
            } else {
                rest.push_back(i);
            }
        }
        std::vector<TrimmedImport> rendered =
            RenderSoundFontKeys(first.samplePath, first.soundFontBank, first.soundFontProgram, keys, maxDataBytes);
        // Relies on one rendered sound per key, in the order of keys, which runs parallel to same.
        for (size_t j = 0; j < same.size(); ++j)
            sounds[same[j]] = std::move(rendered[j]);
        keyed = std::move(rest);
    }
    return sounds;
}

std::string KitRefusalText(const KitInstrument& instrument, const WaveImportResult& result, const std::string& caption)
{
    if (result.status == WaveImportStatus::Accepted)
        return {};
    // Only NotValid needs its own wording, since the key may be at fault rather than the file.
    // Other refusals use the common text.
    if (instrument.soundFontKey >= 0 && result.status == WaveImportStatus::NotValid)
        return "\"" + caption + "\" could not be taken from its SoundFont: the SoundFont cannot be loaded or the key " +
               std::to_string(instrument.soundFontKey) + " makes no sound.\nPlease choose another instrument.";
    // For a SoundFont the caption is quoted, because its file name would not tell which instrument
    // was refused.
    return ImportRefusalText(result, instrument.soundFontKey >= 0 ? caption
                                                                  : fs::path(instrument.samplePath).filename().string());
}

std::string KitInstrumentSource(const KitInstrument& instrument)
{
    if (instrument.soundFontKey < 0)
        return instrument.samplePath;
    // The key is added because many instruments can share one SoundFont path.
    return instrument.samplePath + ", key " + std::to_string(instrument.soundFontKey);
}

}  // namespace tabulon
