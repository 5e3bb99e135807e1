// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DocumentRenderer.h"

#include <new>
#include <optional>
#include <vector>

#include "DocumentError.h"
#include "DocumentReader.h"
#include "FileReplacement.h"
#include "LayerStems.h"
#include "LevelReference.h"
#include "LoopRecording.h"
#include "MessagePrompt.h"
#include "NoProgress.h"
#include "ReverbPresets.h"
#include "SteadyLevel.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// Messages the program would show in a box, kept to be reported on the command line.
class CollectedMessages : public MessagePrompt {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons, const std::string&) override {
        texts.push_back(text);
        return MessageAnswer::OK;
    }
    std::vector<std::string> texts;
};

// The engine's seamless-loop mode for one render, and the mode it had back afterwards.
class LoopModeForRender {
public:
    explicit LoopModeForRender(LoopTails tails) : before_(seamless_loop()) {
        set_seamless_loop(tails == LoopTails::Wrap ? 1 : 0);
    }
    ~LoopModeForRender() { set_seamless_loop(before_); }
    LoopModeForRender(const LoopModeForRender&) = delete;
    LoopModeForRender& operator=(const LoopModeForRender&) = delete;

private:
    uint8_t before_;
};

// The engine's level reference for one render, and the one it had back afterwards.
class LevelForRender {
public:
    explicit LevelForRender(int32_t reference) : before_(level_reference()) { set_level_reference(reference); }
    ~LevelForRender() { set_level_reference(before_); }
    LevelForRender(const LevelForRender&) = delete;
    LevelForRender& operator=(const LevelForRender&) = delete;

private:
    int32_t before_;
};

std::string withMessages(std::string message, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) message += " (" + text + ")";
    return message;
}

}  // namespace

OpenedDocument openDocumentAsProgram(const std::string& document, clsSongStructure& song, RenderWarning warn) {
    set_volume_multiple(100.0f);
    set_maxbufferbytes(500000);
    NoProgress progress;
    CollectedMessages messages;
    OpenedDocument opened;
    try {
        opened = OpenDocument(document, OpenContext{song, progress, &messages, nullptr});
    } catch (const DocumentError& e) {
        throw RenderError(document, withMessages(e.what(), messages.texts));
    }
    if (warn)
        for (const std::string& text : messages.texts) warn(document, text);
    return opened;
}

void refuseOutputForRender(const std::string& document, const std::string& output) {
    try {
        refuseOutputThatIsInput(document, output);
    } catch (const std::exception& e) {
        throw RenderError(output, e.what());
    }
}

namespace {

// A document opened for rendering as the program opens it, with the engine's loop mode
// set for its tails and its level set meanwhile.
struct RenderSession {
    RenderSession(const std::string& document, LoopTails tails, bool steadyLevel, RenderWarning warn)
        : mode(tails) {
        // The program's start-up: clicks at 0.075, reverb preset 0 kept off; the volume
        // divisor and the largest WAV data an import may have come with the opening.
        song.LoadMetronome();
        song.setMetroVolume(0.075f);
        reverb.setMasterChanged(true);
        SetReverbPreset(reverb, 0);
        opened = openDocumentAsProgram(document, song, warn);
        // As the program after opening: the stored preset when the reverb is on, an empty
        // reverb buffer otherwise.
        SelectReverb(reverb, opened.Options.ReverbOn, opened.Options.ReverbTypeIndex);
        std::vector<const clsTrack*> heard;
        for (const OpenedLayer& layer : opened.Layers)
            if (!layer.Strip.Muted) heard.push_back(layer.Track.get());
        level.emplace(steadyLevel ? steadyLevelReference(heard) : 0);
    }

    // Set before the notes go in: the mode decides where their tails are pasted.
    LoopModeForRender mode;
    clsSongStructure song;
    clsReverbMonitor reverb;
    OpenedDocument opened;
    std::optional<LevelForRender> level;
};

}  // namespace

void renderDocumentToWav(const std::string& document, const std::string& output, ExportQuality quality,
                         LoopTails tails, RenderWarning warn) {
    RenderOptions options;
    options.quality = quality;
    options.steadyLevel = false;  // the engine's own formats at the peak level, as before
    renderDocumentToWav(document, output, options, tails, warn);
}

void renderDocumentToWav(const std::string& document, const std::string& output, const RenderOptions& options,
                         LoopTails tails, RenderWarning warn) {
    refuseOutputForRender(document, output);
    RenderSession session(document, tails, options.steadyLevel, warn);
    // The record command rebuilds the reverb (it is stale now), sets the reverb weight and
    // the output scale, and writes the file.
    NoProgress progress;
    try {
        RecordLoop(output, options, session.reverb, session.song.UnitDelay(), progress);
    } catch (const std::bad_alloc&) {
        throw RenderError(output, "not enough memory to write " + output);
    } catch (const std::exception& e) {
        throw RenderError(output, e.what());
    }
}

std::vector<std::string> renderDocumentStems(const std::string& document, const std::string& folder,
                                             bool steadyLevel, LoopTails tails, RenderWarning warn) {
    const std::string refusal = stemFolderRefusal(folder);
    if (!refusal.empty()) throw RenderError(folder, "stems need an empty or new folder");
    RenderSession session(document, tails, steadyLevel, warn);
    NoProgress progress;
    if (session.reverb.MasterChanged()) session.reverb.UpdateReverb(progress, session.song.UnitDelay());
    std::vector<LayerToSave> layers;
    for (OpenedLayer& layer : session.opened.Layers) layers.push_back({layer.Track.get(), layer.Strip});
    try {
        return writeStems(folder, session.song, session.opened.Info, layers, session.opened.Options.ReverbOn);
    } catch (const std::exception& e) {
        throw RenderError(folder, e.what());
    }
}

}  // namespace tabulon
