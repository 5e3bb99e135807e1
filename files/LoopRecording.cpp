// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopRecording.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "FileReplacement.h"
#include "ProgressIndicator.h"
#include "StudioExport.h"
#include "clsReverbMonitor.h"

namespace tabulon {

void RecordLoop(const std::string& path, ExportQuality quality, clsReverbMonitor& reverb, int32_t UnitDelay,
                ProgressIndicator& StatusBar) {
    // Done before the export's caption is set, since UpdateReverb is handed the same StatusBar.
    if (reverb.MasterChanged()) reverb.UpdateReverb(StatusBar, UnitDelay);

    StatusBar.Max_Let(3, "Exporting Rhythm...");
    try {
        // The three steps are counted before the render, before the write and after it, so the
        // last is reached only when the file is written.
        StatusBar.Advance();
        const ExportImage image = renderExportImage(quality);
        StatusBar.Advance();
        writeOutputFile(path, image.data(), int64_t(image.size()));
    } catch (...) {
        StatusBar.Max_Let(0, std::string());  // the caption goes with the failed export
        throw;
    }
    StatusBar.Advance();
}

void RecordLoop(const std::string& path, const RenderOptions& options, clsReverbMonitor& reverb, int32_t UnitDelay,
                ProgressIndicator& StatusBar) {
    // CD quality's own format through the engine's image, which needs no copy.
    if (options == RenderOptions{}) return RecordLoop(path, options.quality, reverb, UnitDelay, StatusBar);
    // Checked before the reverb, the StatusBar or the file is touched, so invalid options change
    // nothing.
    if (const std::string problem = renderOptionsProblem(options); !problem.empty())
        throw std::invalid_argument(problem);
    if (reverb.MasterChanged()) reverb.UpdateReverb(StatusBar, UnitDelay);

    StatusBar.Max_Let(3, "Exporting Rhythm...");
    try {
        StatusBar.Advance();
        // This overload holds the whole image in a vector, so a long loop in a large format can
        // run out of memory here.
        const std::vector<uint8_t> image = renderImage(options);
        StatusBar.Advance();
        writeOutputFile(path, image.data(), int64_t(image.size()));
    } catch (const std::bad_alloc&) {
        // Running out of memory is reworded as a std::runtime_error that names path; other
        // exceptions pass on unchanged below. Both ways clear the caption first.
        StatusBar.Max_Let(0, std::string());
        throw std::runtime_error("cannot write " + path + ": not enough memory for the export");
    } catch (...) {
        StatusBar.Max_Let(0, std::string());  // the caption goes with the failed export
        throw;
    }
    StatusBar.Advance();
}

}  // namespace tabulon
