// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the import fuzzer's seed corpus: short synthetic sounds of our own in the formats
// the import reads (WAV in several shapes, AIFF, FLAC, Ogg Vorbis and Opus), written with
// libsndfile and the tests' own WAV builder.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "WaveImages.h"

using namespace tabulon::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: import_seed_writer FOLDER\n");
        return 1;
    }
    const std::string folder = argv[1];
    auto path = [&](const char* name) { return folder + "/" + name; };
    try {
        writeBytes(path("mono16.wav"), makeWave(600, 1));
        writeBytes(path("stereo8at22050.wav"), makeWave(400, 2, 2, 22050, 8));
        writeBytes(path("mono16at11025.wav"), makeWave(300, 3, 1, 11025, 16));
        writeBytes(path("header-only.wav"), makeWaveOfDataSize(0));
        writeSineFile(path("pcm24-list.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 500, 441.0, true});
        writeSineFile(path("extensible.wav"), {SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2, 400});
        writeSineFile(path("three-channels.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3, 200});
        writeSineFile(path("mono.aiff"), {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 400});
        writeSineFile(path("mono.flac"), {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 1000});
        writeSineFile(path("stereo.ogg"), {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 2000});
        writeSineFile(path("mono.opus"), {SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 2000});
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> odd = {0.5f, nan, inf, -inf, 0.25f, -0.75f, 2.0f, 0.0f};
        writeFloatFile(path("float-odd.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 1, odd);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "import_seed_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
