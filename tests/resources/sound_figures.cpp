// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints the measures the built-in sounds are judged by, one line per sound: decay to
// -40 dB, spectral centroid, peak-to-loudness, flatness in 2-16 kHz, loudness, peak and
// the loss through a 150 Hz high-pass. Without arguments it measures the built-ins; with
// sound files (any format the import reads) it measures those, mixed to mono, so the
// built-ins can be held against sampled kits.
#include <cstdio>
#include <string>
#include <vector>

#include "SoundMeasures.h"
#include "WaveImport.h"
#include "WaveResources.h"

namespace {

using namespace soundcheck;

void print(const std::string& name, const std::vector<int16_t>& s)
{
    std::printf("%-60s decay %6.3f s  centroid %6.0f Hz  p2l %5.1f dB  flat %6.1f dB  loud %6.1f LUFS  "
                "peak %5.1f  hp150 %5.1f dB\n",
                name.c_str(), decaySeconds(s, 40.0), spectralCentroidHz(s), peakToLoudnessDb(s),
                flatnessDb(s, 2000.0, 16000.0), loudnessLufs(s), peakDbfs(s), highPassLossDb(s, 150.0));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 1) {
        for (const auto& i : tabulon::builtinInstruments())
            print(std::string(i.key), samplesOf(i.key));
        return 0;
    }
    for (int a = 1; a < argc; ++a) {
        const tabulon::WaveImportResult r = tabulon::ImportWaveFile(argv[a], 1 << 30);
        if (r.status != tabulon::WaveImportStatus::Accepted || r.image.size() < 44) {
            std::fprintf(stderr, "cannot read %s\n", argv[a]);
            continue;
        }
        const std::vector<int16_t> raw = samplesOf(r.image);
        const int channels = r.image[22];
        std::vector<int16_t> mono;
        for (size_t i = 0; i + channels - 1 < raw.size(); i += channels) {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += raw[i + c];
            mono.push_back(static_cast<int16_t>(sum / channels));
        }
        print(argv[a], mono);
    }
    return 0;
}
