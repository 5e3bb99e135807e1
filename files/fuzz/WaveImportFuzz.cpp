// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes handed to the import, from memory and from a file, give a
// canonical image the engine reads or a refusal, never a crash, a read outside the bytes
// or an oversized allocation.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>

#include "SampleImage.h"
#include "WaveImport.h"
#include "mixcore.h"

namespace {

std::string scratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tabulon-import-fuzz-" + std::to_string(::getpid());
}

// An accepted image must be one the engine converts, as the layer does when it loads it.
void check(const tabulon::WaveImportResult& result) {
    using namespace tabulon;
    if (result.status != WaveImportStatus::Accepted) return;
    if (!IsCanonicalWave(result.image) || verify_wavefile(result.image.data()) != MIXCORE_WAV_OK) std::abort();
    PreparedSample sample;
    if (prepareSample(result.image.data(), int64_t(result.image.size()), sample) != MIXCORE_WAV_OK) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tabulon;
    static const std::string path = scratchPath();
    static const bool limitSet = (set_maxbufferbytes(kImportMaxDataBytes), true);
    (void)limitSet;

    check(ImportWaveImage(std::span<const uint8_t>(data, size)));

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    check(ImportWaveFile(path));
    return 0;
}
