// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentLoop.h"

#include <cstring>
#include <exception>

#include "LoopMidiMessages.h"
#include "MidiExport.h"
#include "NoProgress.h"
#include "ReverbPresets.h"
#include "WavExport.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"

namespace tabulon {

namespace {

// Opens a document into the song and the engine, rebuilds the reverb if it is marked changed, then
// renders the loop as a CD-quality WAV image in memory and returns its samples with the MIDI
// events. The order matters: the seamless mode is set before the layers are mixed in, and the
// reverb is built before currentLoop renders.
constexpr size_t kWavHeaderBytes = 44;

}  // namespace

DocumentLoop currentLoop(const clsSongStructure& song, const LoopInfo& info, std::span<const LayerToSave> layers) {
    DocumentLoop loop;
    const std::vector<uint8_t> image = renderExport(ExportQuality::CD);
    // A stereo frame of 16-bit samples takes 4 bytes: an image of 176444 bytes less its 44-byte
    // header gives 44100 frames and 88200 values.
    loop.frames = int32_t((image.size() - kWavHeaderBytes) / 4);
    loop.values.resize(size_t(loop.frames) * 2);
    std::memcpy(loop.values.data(), image.data() + kWavHeaderBytes, loop.values.size() * 2);
    loop.midi = loopMidiMessages(buildMidiFile(song, info, layers));
    loop.bars = song.Bars();
    loop.beatsPerBar = song.BeatsPerBar();
    loop.beats = double(loop.bars) * double(loop.beatsPerBar);
    loop.tempo = song.Tempo();
    return loop;
}

DocumentLoop renderDocumentLoop(const std::string& document, clsSongStructure& song, RenderWarning warn) {
    // A live loop repeats without end: the tails ring on into its start.
    set_seamless_loop(1);
    song.LoadMetronome();
    song.setMetroVolume(0.075f);
    clsReverbMonitor reverb;
    reverb.setMasterChanged(true);
    SetReverbPreset(reverb, 0);
    OpenedDocument opened = openDocumentAsProgram(document, song, warn);
    SelectReverb(reverb, opened.Options.ReverbOn, opened.Options.ReverbTypeIndex);

    try {
        NoProgress progress;
        if (reverb.MasterChanged()) reverb.UpdateReverb(progress, song.UnitDelay());
        std::vector<LayerToSave> layers;
        // These entries only borrow the tracks, so opened must outlive them.
        for (OpenedLayer& layer : opened.Layers) layers.push_back({layer.Track.get(), layer.Strip});
        return currentLoop(song, opened.Info, layers);
    } catch (const RenderError&) {
        // Already names its file; the handler below would otherwise wrap it again.
        throw;
    } catch (const std::exception& e) {
        throw RenderError(document, e.what());
    }
}

}  // namespace tabulon
