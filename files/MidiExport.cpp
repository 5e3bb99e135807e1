// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "FileReplacement.h"
#include "LoopInfo.h"
#include "MidiDrumKeys.h"
#include "MidiTrackWriter.h"
#include "MixRules.h"
#include "NoteExpansion.h"
#include "NoteFeel.h"
#include "Numerics.h"
#include "PathNames.h"
#include "QuotedText.h"
#include "RhythmFile.h"
#include "WaveResources.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// The divisor of paste volumes that the program sets at start-up.
constexpr float kVolumeMultiple = 100.0f;
constexpr uint8_t kDrumChannel = 9;  // channel 10
// Channels for imported sounds, in layer order: 1-9 and 11-16.
constexpr uint8_t kImportChannels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
constexpr int kImportBaseKey = 60;

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kPanController = 10;

constexpr uint8_t kMetaCopyright = 0x02;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;

// One sounding of a note: where it starts and ends and how it is played.
struct Sounding {
    int32_t tick;
    int32_t end;
    uint8_t key;
    uint8_t velocity;
    uint8_t pan;
};

// Fixed-width document texts come back blank-padded.
std::string trimmed(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
    size_t begin = 0;
    while (begin < end && text[begin] == ' ') ++begin;
    return std::string(text.substr(begin, end - begin));
}

std::string captionOf(std::string_view key) {
    for (const Instrument& instrument : builtinInstruments())
        if (instrument.key == key) return std::string(instrument.caption);
    return std::string(key);
}

// Controller 10: -1 (left) gives 0, centre 64, +1 (right) 127.
uint8_t midiPanFor(float appliedPan) {
    const double value = (double(appliedPan) + 1.0) * 63.5;
    if (!(value > 0.0)) return 0;
    if (value >= 127.0) return 127;
    return uint8_t(roundHalfEven(value));
}

// Key 60 moved by the pitch ratio in semitones (0.5: 48); -1 for a ratio that plays nothing.
int importedKeyFor(float pitchRatio) {
    const double ratio = pitchRatio;
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return -1;
    const double key = double(kImportBaseKey) + 12.0 * std::log2(ratio);
    if (key <= 0.0) return 0;
    if (key >= 127.0) return 127;
    return roundHalfEven(key);
}

// MIDI ticks the layer's shaped sample sounds for at the given pitch, rounded up, at least
// one: its frames at 44100 Hz, read pitch frames a frame, at the rhythm's tempo.
int32_t soundTicks(const clsTrack& track, const clsSongStructure& song, double pitch) {
    const int channels = track.ShapedChannels() == 2 ? 2 : 1;
    const double frames = double(track.ShapedCount() / channels) / pitch;
    // One product over one quotient, so a whole number of ticks comes out exactly.
    const double ticks = std::ceil(frames * double(song.Tempo()) * double(kMidiTicksPerBeat) / (44100.0 * 60.0));
    if (!(ticks >= 1.0)) return 1;
    return ticks > 1.0e9 ? int32_t(1000000000) : int32_t(ticks);
}

// Every sounding of the layer's notes in time order, in note order where times are equal.
// A sounding lasts as long as its sound, cut short where the loop ends or where a later
// sounding of its key starts (a note played late or early can overlap its neighbour).
std::vector<Sounding> soundingsOf(const clsTrack& track, const clsSongStructure& song, int drumKey) {
    const int32_t bars = song.Bars(), beats = song.BeatsPerBar(), ticks = song.TicksPerBeat();
    const int32_t tickLength = kMidiTicksPerBeat / ticks;
    const int32_t loopEnd = bars * beats * kMidiTicksPerBeat;
    const PanWindow window = panWindowFor(track.Pan());
    std::vector<Sounding> out;
    for (const auto& item : track.ExistingNotes()) {
        const clsNoteInfo& note = *item;
        // A note under review is heard while it is mixed in; muted, it is not.
        if (note.IsMutant() && !note.IsApplied()) continue;
        const int velocity = midiVelocityFor(appliedVolumeFor(track.Volume(), note.Volume()));
        if (velocity == 0) continue;
        const int key = drumKey > 0 ? drumKey : importedKeyFor(note.PitchRatio());
        if (key < 0) continue;
        const uint8_t pan = midiPanFor(appliedPanFor(note.Pan(), window));
        const int32_t length = soundTicks(track, song, note.PitchRatio());
        forEachGridPosition(note, bars, beats, ticks, [&](GridPosition at) {
            // Where the loop places the position: the same linear grid, a position before
            // the loop start at its start, one at or past its end not at all; then the
            // note's feel, rounded to the nearest MIDI tick, a note moved before the loop's
            // start sounding at its end.
            int32_t tick = ((int32_t(at.bar) - 1) * beats + (int32_t(at.beat) - 1)) * kMidiTicksPerBeat +
                           (int32_t(at.tick) - 1) * tickLength;
            if (tick >= loopEnd) return;
            tick = std::max(tick, int32_t(0)) + feelOffset(positionFeel(note, at, int16_t(ticks)), double(tickLength));
            if (tick < 0) tick += loopEnd;
            out.push_back({tick, tick + length, uint8_t(key), uint8_t(velocity), pan});
        });
    }
    std::stable_sort(out.begin(), out.end(), [](const Sounding& a, const Sounding& b) { return a.tick < b.tick; });
    // From the last sounding back, one group of equal times at a time: nextStart[key] is the
    // earliest later time at which the key sounds again, so any number of overlapping
    // soundings costs one pass.
    std::array<int32_t, 256> nextStart;
    nextStart.fill(std::numeric_limits<int32_t>::max());
    for (size_t groupEnd = out.size(); groupEnd > 0;) {
        size_t group = groupEnd - 1;
        while (group > 0 && out[group - 1].tick == out[groupEnd - 1].tick) --group;
        for (size_t i = group; i < groupEnd; ++i) {
            Sounding& s = out[i];
            s.end = std::min({s.end, loopEnd, nextStart[s.key]});
        }
        for (size_t i = group; i < groupEnd; ++i) nextStart[out[i].key] = out[i].tick;
        groupEnd = group;
    }
    return out;
}

MidiTrackWriter conductorTrack(const clsSongStructure& song, const LoopInfo& info, int32_t loopEnd) {
    MidiTrackWriter track;
    const std::string copyright = trimmed(info.Copyright());
    if (!copyright.empty()) track.meta(0, kMetaCopyright, utf8ToLatin1(copyright));
    const std::string title = trimmed(info.Title());
    if (!title.empty()) track.meta(0, kMetaTrackName, utf8ToLatin1(title));
    // Beats per bar over 4; 24 MIDI clocks a click, 8 thirty-seconds a quarter.
    const char signature[] = {char(song.BeatsPerBar()), 2, 24, 8};
    track.meta(0, kMetaTimeSignature, std::string_view(signature, 4));
    const uint32_t microseconds = uint32_t(roundHalfEven(60000000.0 / double(song.Tempo())));
    const char tempo[] = {char(microseconds >> 16), char(microseconds >> 8), char(microseconds)};
    track.meta(0, kMetaTempo, std::string_view(tempo, 3));
    track.end(loopEnd);
    return track;
}

// The layer's notes as note-on and note-off pairs; at equal times the note-offs go first,
// so that a note that ends where the next one on its key starts never cuts that one short.
// With sendPan, a note's pan goes before it whenever it changes.
MidiTrackWriter layerTrack(const std::string& name, uint8_t channel, const std::vector<Sounding>& notes,
                           int32_t loopEnd, bool sendPan) {
    MidiTrackWriter track;
    track.meta(0, kMetaTrackName, utf8ToLatin1(name));
    std::vector<const Sounding*> ends;
    for (const Sounding& note : notes) ends.push_back(&note);
    std::stable_sort(ends.begin(), ends.end(), [](const Sounding* a, const Sounding* b) { return a->end < b->end; });
    int lastPan = -1;
    size_t off = 0;
    for (const Sounding& note : notes) {
        for (; off < ends.size() && ends[off]->end <= note.tick; ++off)
            track.channel(ends[off]->end, uint8_t(kNoteOff | channel), ends[off]->key, 64);
        if (sendPan && note.pan != lastPan) {
            track.channel(note.tick, uint8_t(kControlChange | channel), kPanController, note.pan);
            lastPan = note.pan;
        }
        track.channel(note.tick, uint8_t(kNoteOn | channel), note.key, note.velocity);
    }
    for (; off < ends.size(); ++off) track.channel(ends[off]->end, uint8_t(kNoteOff | channel), ends[off]->key, 64);
    track.end(loopEnd);
    return track;
}

}  // namespace

int midiVelocityFor(float appliedVolume) {
    const double loudness = paste_loudness(pasteVolumeFor(appliedVolume), kVolumeMultiple);
    if (!(loudness > 0.0)) return 0;
    // A General MIDI synthesiser plays velocity v at about (v / 127)^2 of full amplitude, so
    // the velocity goes with the square root of the loudness the paste gives the note.
    const double full = paste_loudness(pasteVolumeFor(1.0f), kVolumeMultiple);
    const double velocity = 127.0 * std::sqrt(loudness / full);
    if (velocity >= 127.0) return 127;
    return std::max(1, roundHalfEven(velocity));
}

std::vector<uint8_t> buildMidiFile(const clsSongStructure& song, const LoopInfo& info,
                                   std::span<const LayerToSave> layers) {
    if (song.Bars() <= 0 || song.BeatsPerBar() <= 0 || song.TicksPerBeat() <= 0 || song.Tempo() <= 0 ||
        kMidiTicksPerBeat % song.TicksPerBeat() != 0)
        throw std::runtime_error("the rhythm has no shape or tempo that a MIDI file can hold");
    const int32_t loopEnd = int32_t(song.Bars()) * song.BeatsPerBar() * kMidiTicksPerBeat;
    // The layers heard, with their notes, in layer order.
    struct HeardLayer {
        std::string name;
        bool builtin;
        std::vector<Sounding> notes;
    };
    std::vector<HeardLayer> heard;
    for (const LayerToSave& layer : layers) {
        if (layer.Track == nullptr || layer.Strip.Muted) continue;
        const clsTrack& track = *layer.Track;
        const std::string source = trimmed(track.SourcePath());
        const bool builtin = track.SourceType() == -1;
        const MidiDrumKey* drum = builtin ? findMidiDrumKey(source) : nullptr;
        if (builtin && drum == nullptr)
            throw std::runtime_error("the built-in instrument " + quotedFromFile(source) + " has no MIDI key");
        std::vector<Sounding> notes = soundingsOf(track, song, builtin ? drum->note : 0);
        if (notes.empty()) continue;
        heard.push_back({builtin ? captionOf(drum->instrument) : FileNameOf(source), builtin, std::move(notes)});
    }
    // Every built-in layer shares the percussion channel, where a pan would move all of
    // them; it is sent there only when one layer alone plays on it.
    const bool drumPan = std::count_if(heard.begin(), heard.end(), [](const HeardLayer& l) { return l.builtin; }) == 1;

    std::vector<MidiTrackWriter> tracks;
    tracks.push_back(conductorTrack(song, info, loopEnd));
    size_t imported = 0;
    for (const HeardLayer& layer : heard) {
        const uint8_t channel =
            layer.builtin ? kDrumChannel : kImportChannels[imported++ % std::size(kImportChannels)];
        tracks.push_back(layerTrack(layer.name, channel, layer.notes, loopEnd, !layer.builtin || drumPan));
    }
    return standardMidiFile(kMidiTicksPerBeat, tracks);
}

void exportDocumentMidi(const clsSongStructure& song, const LoopInfo& info, std::span<const LayerToSave> layers,
                        const std::string& output) {
    std::vector<uint8_t> image;
    try {
        image = buildMidiFile(song, info, layers);
    } catch (const std::bad_alloc&) {
        throw RenderError(output, "not enough memory to write " + output);
    } catch (const std::exception& e) {
        throw RenderError(output, "cannot write " + output + ": " + e.what());
    }
    try {
        writeOutputFile(output, image.data(), int64_t(image.size()));
    } catch (const std::bad_alloc&) {
        throw RenderError(output, "not enough memory to write " + output);
    } catch (const std::exception& e) {
        throw RenderError(output, e.what());  // names output and the cause already
    }
}

void exportDocumentMidi(const std::string& document, const std::string& output, RenderWarning warn) {
    refuseOutputForRender(document, output);
    clsSongStructure song;
    OpenedDocument opened = openDocumentAsProgram(document, song, warn);
    std::vector<LayerToSave> layers;
    for (OpenedLayer& layer : opened.Layers) layers.push_back({layer.Track.get(), layer.Strip});
    exportDocumentMidi(song, opened.Info, layers, output);
}

}  // namespace tabulon
