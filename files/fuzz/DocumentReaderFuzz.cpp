// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes handed to the document reader must give a document or a
// DocumentError, never a crash, a read outside the file or an oversized allocation.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "DocumentError.h"
#include "DocumentReader.h"
#include "SampleDocuments.h"
#include "TestDoubles.h"
#include "clsSongStructure.h"

namespace {

std::string scratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tabulon-fuzz-" + std::to_string(::getpid()) + ".tbn";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tabulon;
    static const std::string path = scratchPath();
    static const testing::TestWaveResources resources;
    static bool engineReady = (testing::setUpEngineAsAtStartUp(), true);
    (void)engineReady;

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    clsSongStructure song;
    testing::RecordingProgress progress;
    testing::RecordingMessages messages;
    try {
        OpenedDocument document = OpenDocument(path, OpenContext{song, progress, &messages, &resources});
        for (OpenedLayer& layer : document.Layers) layer.Track->setIsAdded(false);
    } catch (const DocumentError&) {
    }
    return 0;
}
