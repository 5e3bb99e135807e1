// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A whole kit loaded at once: every instrument of a drum kit or a SoundFont becomes a layer
// of its own, named after the kit and the instrument, its sound imported as a file import
// makes it.
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <string>
#include <vector>

#include "FileDialogPrompt.h"
#include "KitImport.h"
#include "LayerPanel.h"
#include "MessagePrompt.h"
#include "TrackController.h"

namespace tabulon {

namespace {

// The first line of a message, for a list of several.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Takes a kit from a path, or asks for one when the path is empty. It reads the kit, limits it to
// the room left, imports all the sounds, and only then adds layers, as a single change. Problems
// with single instruments are gathered and told in one message at the end.
void LayerPanel::LoadKit(const QString& kitFile) {
    QString path = kitFile;
    if (path.isEmpty()) {
        FileDialogRequest request;
        request.title = "Load Kit";
        request.filter = "Drum Kits (drumkit.xml *.sf2 *.SF2);;Hydrogen Drum Kits (drumkit.xml);;SoundFonts (*.sf2 "
                         "*.SF2);;All Files (*)";
        QSettings settings("Tabulonia", "Tabulonia");
        request.folder = settings.value("RecentPaths/LastKit").toString();
        const FileDialogAnswer answer = host_.Dialogs().GetOpenFile(request);
        if (!answer.accepted || answer.path.isEmpty()) return;
        path = answer.path;
        // The folder is remembered as soon as a file is chosen, even if the kit then cannot be
        // read.
        settings.setValue("RecentPaths/LastKit", QFileInfo(path).absolutePath());
    }
    MessagePrompt& messages = host_.Messages();
    const DrumKitReadResult read = ReadKitFile(path.toStdString());
    if (!read.error.empty()) {
        messages.ShowMessage(read.error, MessageButtons::OKWarning, kMessageTitle);
        return;
    }
    const DrumKit& kit = read.kit;
    const int room = kMostLayers - LayerCount();
    // This must come before the cast to size_t below, where a negative room would turn into a huge
    // number.
    if (room <= 0) {
        messages.ShowMessage("The rhythm has " + std::to_string(LayerCount()) +
                                 " layers, the most it can have when a kit is loaded.\nNo layer was added.",
                             MessageButtons::OKWarning, kMessageTitle);
        return;
    }
    // A kit of 16 instruments with room for 10 gives 10 layers; the first ones in the kit's order
    // are taken.
    const size_t taken = std::min(kit.instruments.size(), size_t(room));
    // An empty rhythm is filled without a question. Otherwise any answer but Yes leaves it
    // unchanged.
    if (LayerCount() > 0 &&
        messages.ShowMessage("Add " + std::to_string(taken) + " layers for the instruments of the kit \"" + kit.name +
                                 "\" below the rhythm's " + std::to_string(LayerCount()) + " layers?",
                             MessageButtons::YesNoCancel, kMessageTitle) != MessageAnswer::Yes)
        return;

    const std::vector<KitInstrument> instruments(kit.instruments.begin(),
                                                 kit.instruments.begin() + std::ptrdiff_t(taken));
    host_.DisableForm();
    std::vector<TrimmedImport> sounds;
    // All sounds are imported before the first layer is made, so a failure here leaves the rhythm
    // as it was. The form must be enabled again on both ways out.
    try {
        sounds = ImportKitInstruments(instruments);
    } catch (const std::exception&) {
        host_.EnableForm();
        messages.ShowMessage("The kit \"" + kit.name + "\" could not be loaded (out of memory).\nNo layer was added.",
                             MessageButtons::OKWarning, kMessageTitle);
        return;
    }
    host_.EnableForm();
    host_.DealWithMe();

    const QString kitName = QString::fromStdString(kit.name);
    const QString license = QString::fromStdString(kit.license);
    std::vector<std::string> refused;
    int added = 0, cut = 0;
    // The layers are grouped into one change named after the kit. The lambda fills refused, added
    // and cut by reference for the report below.
    host_.AsOneChange(QStringLiteral("Load Kit %1").arg(kitName), [&] {
        for (size_t i = 0; i < instruments.size(); ++i) {
            const QString caption = kitName + " - " + QString::fromStdString(instruments[i].name);
            const std::string refusal = KitRefusalText(instruments[i], sounds[i].result, caption.toStdString());
            // A refused instrument is noted and skipped before any strip is touched; the rest of
            // the kit still loads.
            if (!refusal.empty()) {
                refused.push_back(firstLine(refusal));
                continue;
            }
            // Read before sounds[i] is moved into the strip, after which its contents can no
            // longer be relied on.
            const bool trimmed = sounds[i].trimmed;
            ConfirmNewTrack();
            // The strip is looked up anew in each round, after ConfirmNewTrack, because each sound
            // taken uses up a strip.
            TrackController* strip = TC(TCUpperBound());
            if (strip && strip->TakeKitSound(std::move(sounds[i]), instruments[i], caption, license)) {
                ++added;
                // Only sounds that a strip accepted count as cut, so the report does not mention
                // trimming for refused ones.
                cut += trimmed ? 1 : 0;
            } else {
                refused.push_back("\"" + caption.toStdString() + "\" was refused by the sound engine.");
            }
        }
    });

    // What the user should know, told once for the whole kit.
    std::string report;
    if (taken < kit.instruments.size())
        report += std::to_string(kit.instruments.size() - taken) + " of the kit's instruments were left out: a rhythm " +
                  "has at most " + std::to_string(kMostLayers) + " layers when a kit is loaded.\n";
    if (cut > 0)
        report += std::to_string(cut) + (cut == 1 ? " sound was" : " sounds were") +
                  " longer than an imported sound can last; each was cut to the limit, ending in a short fade.\n";
    for (const std::string& r : refused) report += r + "\n";
    // Also reached by a kit without instruments, where the loop never ran.
    if (added == 0) report += "No layer was added.\n";
    if (!report.empty()) {
        // Each part of the report ends in a line break; the last one is dropped.
        report.pop_back();
        // Cut sounds or left-out instruments alone give a plain message; a refusal, or no layer at
        // all, gives a warning.
        messages.ShowMessage(report, added == 0 || !refused.empty() ? MessageButtons::OKWarning : MessageButtons::OK,
                             kMessageTitle);
    }
}

}  // namespace tabulon
