// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFontRender.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace tabulon {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441;  // 10 ms
// A hit has died away once a whole block stays below -80 dBFS.
constexpr float kSilence = 1e-4f;
// A key that has not sounded within a second makes no sound.
constexpr int kLongestWaitForSound = kRate;
// The loudest sample a hit may have: -0.5 dBFS.
constexpr double kHighestPeak = 0.9440608762859234;

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

// The synthesiser writes its warnings to the terminal by default; a SoundFont's troubles
// reach the user as the refusal of the key instead.
void silenceSynthesiserLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> monoImage(const std::vector<float>& samples, double gain)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> image(44 + size_t(dataBytes));
    uint8_t* h = image.data();
    std::memcpy(h, "RIFF", 4);
    putU32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);
    h[20] = 1;  // PCM
    h[22] = 1;  // mono
    putU32(h + 24, kRate);
    putU32(h + 28, kRate * 2);
    h[32] = 2;
    h[34] = 16;
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double v = std::clamp(std::nearbyint(double(samples[i]) * gain * 32768.0), -32768.0, 32767.0);
        const auto s = uint16_t(int16_t(v));
        image[44 + 2 * i] = uint8_t(s & 0xFF);
        image[45 + 2 * i] = uint8_t(s >> 8);
    }
    return image;
}

// Strikes key and records it until it dies away or passes maxFrames (then one frame more
// is kept, so the caller knows it went on).
TrimmedImport renderKey(fluid_synth_t* synth, int key, int32_t maxDataBytes)
{
    TrimmedImport out;
    constexpr int kChannel = 9;  // the percussion channel
    fluid_synth_all_sounds_off(synth, -1);
    if (fluid_synth_noteon(synth, kChannel, key, 127) != FLUID_OK)
        return out;
    const size_t maxFrames = size_t(maxDataBytes / 2);
    std::vector<float> mono;
    std::vector<float> left(kBlock), right(kBlock);
    size_t lastSound = 0;
    bool sounded = false;
    while (mono.size() <= maxFrames) {
        if (fluid_synth_write_float(synth, kBlock, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK)
            return out;
        float blockPeak = 0.0f;
        for (int i = 0; i < kBlock; ++i) {
            const float v = 0.5f * (left[size_t(i)] + right[size_t(i)]);
            mono.push_back(v);
            if (std::fabs(v) >= kSilence)
                lastSound = mono.size();
            blockPeak = std::max(blockPeak, std::fabs(v));
        }
        sounded = sounded || blockPeak >= kSilence;
        if (!sounded && mono.size() >= size_t(kLongestWaitForSound))
            return out;
        if (sounded && blockPeak < kSilence)
            break;
    }
    fluid_synth_all_sounds_off(synth, -1);
    const bool longer = mono.size() > maxFrames && lastSound > maxFrames;
    mono.resize(std::min(lastSound, maxFrames + 1));
    if (mono.empty())
        return out;
    float peak = 0.0f;
    for (float v : mono)
        peak = std::max(peak, std::fabs(v));
    // Every key is rendered at the same level, so the kit keeps its balance; only a hit that
    // would pass -0.5 dBFS is brought down to it.
    const double gain = double(peak) > kHighestPeak ? kHighestPeak / double(peak) : 1.0;
    out.result.image = monoImage(mono, gain);
    out.result.status = WaveImportStatus::Accepted;
    out.result.converted = true;
    if (longer)
        out.trimmed = TrimWaveImage(out.result.image, maxDataBytes);
    return out;
}

}  // namespace

std::vector<TrimmedImport> RenderSoundFontKeys(const std::string& path, int bank, int program,
                                               const std::vector<int>& keys, int32_t maxDataBytes)
{
    std::vector<TrimmedImport> results(keys.size());
    silenceSynthesiserLog();
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings)
        return results;
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kRate);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setnum(settings.get(), "synth.gain", 1.0);
    // Only the samples of the chosen preset are read from the disk.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth)
        return results;
    const int font = fluid_synth_sfload(synth.get(), path.c_str(), 0);
    if (font == FLUID_FAILED || fluid_synth_program_select(synth.get(), 9, font, bank, program) != FLUID_OK)
        return results;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] >= 0 && keys[i] <= 127)
            results[i] = renderKey(synth.get(), keys[i], maxDataBytes);
    return results;
}

TrimmedImport RenderSoundFontKey(const std::string& path, int bank, int program, int key, int32_t maxDataBytes)
{
    return RenderSoundFontKeys(path, bank, program, {key}, maxDataBytes).front();
}

}  // namespace tabulon
