#include "LoopRecording.h"

#include <vector>

#include "FileReplacement.h"
#include "ProgressIndicator.h"
#include "clsReverbMonitor.h"

namespace tabulon {

void RecordLoop(const std::string& path, ExportQuality quality, clsReverbMonitor& reverb, int32_t UnitDelay,
                ProgressIndicator& StatusBar) {
    if (reverb.MasterChanged()) reverb.UpdateReverb(StatusBar, UnitDelay);

    StatusBar.Max_Let(3, "Exporting Rhythm...");
    try {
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

}  // namespace tabulon
