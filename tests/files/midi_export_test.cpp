// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The MIDI export, read back by the tests' own Standard MIDI File reader: the first track's
// texts, tempo and time signature, one track per layer heard, and every note at the tick,
// key, channel, velocity and pan the loop gives it, each as long as its sound, every track
// ending exactly at the loop's end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "MidiDrumKeys.h"
#include "MidiExport.h"
#include "MidiFileReader.h"
#include "NoteExpansion.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "WaveImages.h"
#include "WaveResources.h"
#include "clsSongStructure.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct NotePlan {
    int16_t bar, beat, tick;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    bool allBars = false, allBeats = false, allTicks = false;
};

struct LayerPlan {
    std::string builtin;  // instrument key; empty: the imported file below
    std::string wav;      // file name in the test folder
    bool muted = false;
    std::vector<NotePlan> notes;
};

struct Heard {
    int64_t tick;
    int key;
    int velocity;
    int pan;  // controller 10 in effect at the note
    bool operator==(const Heard&) const = default;
};

struct ExpectedTrack {
    std::string name;
    int channel;  // 1..16
    std::vector<Heard> notes;
};

struct Case {
    std::string what;
    int16_t bars, beats, ticks, tempo;
    std::vector<LayerPlan> layers;
    std::vector<ExpectedTrack> tracks;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{tick " << h.tick << " key " << h.key << " velocity " << h.velocity << " pan " << h.pan << "}";
}

// The soundings of one note with every repeat: bars outermost, ticks innermost, each
// wrapping round once, as the loop plays it.
std::vector<Heard> repeated(const Case& c, NotePlan n, int key, int velocity, int pan) {
    std::vector<Heard> out;
    const int bars = n.allBars ? c.bars : 1, beats = n.allBeats ? c.beats : 1, ticks = n.allTicks ? c.ticks : 1;
    for (int i = 0; i < bars; ++i)
        for (int j = 0; j < beats; ++j)
            for (int k = 0; k < ticks; ++k) {
                const int bar = (n.bar - 1 + i) % c.bars, beat = (n.beat - 1 + j) % c.beats, tick = (n.tick - 1 + k) % c.ticks;
                out.push_back({(bar * c.beats + beat) * 480 + tick * (480 / c.ticks), key, velocity, pan});
            }
    std::stable_sort(out.begin(), out.end(), [](const Heard& a, const Heard& b) { return a.tick < b.tick; });
    return out;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"one built-in layer, 1 bar of 4 beats, 4 ticks", 1, 4, 4, 120,
                   {{"KICK3", "", false, {{1, 1, 1, 1.0f, 0.0f}, {1, 3, 2, 0.5f, -1.0f}, {1, 4, 4, 0.8f, 1.0f}}}},
                   {{"Kick Drum 2", 10, {{0, 36, 127, 64}, {1080, 36, 78, 0}, {1800, 36, 107, 127}}}}});
    out.push_back({"imported layers at pitch 0.5 and 2, 1 bar of 3 beats, 3 ticks", 1, 3, 3, 90,
                   {{"", "low.wav", false, {{1, 2, 3, 0.6f, 0.5f, 0.5f}}},
                    {"", "high.wav", false, {{1, 1, 1, 0.9f, -0.5f, 2.0f}, {1, 1, 2, 0.25f, -0.5f, 1.0f}}}},
                   {{"low.wav", 1, {{800, 48, 88, 95}}},
                    {"high.wav", 2, {{0, 72, 117, 32}, {160, 60, 52, 32}}}}});
    out.push_back({"muted and silent layers left out, channels only for layers heard", 1, 4, 4, 100,
                   {{"SNARE1", "", true, {{1, 1, 1}}},
                    {"", "low.wav", true, {{1, 2, 1}}},
                    {"", "high.wav", false, {}},
                    {"CHHAT1", "", false, {{1, 2, 1, 0.3f}}},
                    {"", "low.wav", false, {{1, 3, 1, 0.005f}, {1, 4, 1, 0.01f}}}},
                   {{"Closed Hihat 1", 10, {{480, 42, 57, 64}}}, {"low.wav", 1, {{1440, 60, 10, 64}}}}});
    // Built-in layers share channel 10, where a pan moves every drum: with two of them
    // heard no pan is sent there (pan -1: none in effect); an imported layer keeps its own.
    out.push_back({"two built-in layers and an imported one, 1 bar of 4 beats, 4 ticks", 1, 4, 4, 120,
                   {{"KICK3", "", false, {{1, 1, 1, 1.0f, 0.0f}}},
                    {"CHHAT1", "", false, {{1, 2, 1, 0.5f, 1.0f}, {1, 3, 1, 1.0f, -0.5f}}},
                    {"", "low.wav", false, {{1, 4, 1, 1.0f, -1.0f}}}},
                   {{"Kick Drum 2", 10, {{0, 36, 127, -1}}},
                    {"Closed Hihat 1", 10, {{480, 42, 78, -1}, {960, 42, 127, -1}}},
                    {"low.wav", 1, {{1440, 60, 127, 0}}}}});
    {
        Case c{"a note in every bar and every tick, 4 bars of 4 beats, 4 ticks", 4, 4, 4, 140, {}, {}};
        NotePlan n{2, 3, 3, 0.7f, 0.0f, 1.0f, true, false, true};
        c.layers = {{"SNARE2", "", false, {n}}};
        c.tracks = {{"Snare 2", 10, repeated(c, n, 40, 98, 64)}};
        out.push_back(c);
    }
    {
        Case c{"a note on every tick of the loop, 4 bars of 3 beats, 3 ticks", 4, 3, 3, 80, {}, {}};
        NotePlan every{1, 1, 1, 1.0f, 1.0f, 1.0f, true, true, true};
        NotePlan once{3, 2, 2, 0.5f, -1.0f, 1.0f};
        c.layers = {{"OHHAT1", "", false, {every, once}}};
        // Where both sound at once, the earlier note in the layer comes first.
        std::vector<Heard> heard = repeated(c, every, 46, 127, 127);
        const Heard second{(2 * 3 + 1) * 480 + 160, 46, 78, 0};
        heard.insert(std::find_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.tick > second.tick; }),
                     second);
        c.tracks = {{"Open Hihat 1", 10, heard}};
        out.push_back(c);
    }
    return out;
}

// Builds the case's rhythm through the model, as the window holds it.
void build(TestRhythm& rhythm, const Case& c, const TempFolder& folder) {
    for (const LayerPlan& plan : c.layers) {
        StripSettings strip;
        strip.Muted = plan.muted;
        clsTrack& track = plan.builtin.empty() ? rhythm.addImported(folder / plan.wav, strip)
                                               : rhythm.addBuiltin(plan.builtin, strip);
        track.setVolume(1.0f);
        for (const NotePlan& n : plan.notes)
            track.AddNoteByPos(n.bar, n.beat, n.tick, n.volume, n.pan, n.pitch, n.allBars, false, n.allBeats,
                               n.allTicks, 0);
        if (plan.muted) track.setIsAdded(false);
    }
}

// The meta event of a type at tick 0, or null.
const MidiEvent* metaOf(const MidiTrack& track, uint8_t type) {
    for (const MidiEvent& e : track.events)
        if (e.status == 0xFF && e.metaType == type) return &e;
    return nullptr;
}

bool isNoteOn(const MidiEvent& e) { return e.kind() == 0x90 && e.data[1] > 0; }
bool isNoteOff(const MidiEvent& e) { return e.kind() == 0x80 || (e.kind() == 0x90 && e.data[1] == 0); }

// The notes of a layer track with the pan in effect at each, after checking that every
// event is on the track's one channel, each note-off ends a sounding note of its key, a key
// is struck again only once its note has ended (or at the same tick, as two pastes sound),
// nothing sounds past the loop end, a pan is sent only when it changes, and the track ends
// exactly at the loop end. Status bytes are read as they come, so a file with running
// status would pass too.
std::vector<Heard> notesOf(const MidiTrack& track, int channel, int64_t loopEnd) {
    std::vector<Heard> heard;
    std::multiset<std::pair<int, int64_t>> open;  // (key, start tick) of sounding notes
    int pan = -1;
    for (const MidiEvent& e : track.events) {
        if (e.status == 0xFF) continue;
        EXPECT_EQ(e.channel(), channel) << "at tick " << e.tick;
        if (e.kind() == 0xB0) {
            EXPECT_EQ(e.data[0], 10) << "only pan is sent";
            EXPECT_NE(int(e.data[1]), pan) << "a pan repeated at tick " << e.tick;
            pan = e.data[1];
        } else if (isNoteOn(e)) {
            for (const auto& [key, start] : open)
                if (key == e.data[0]) {
                    EXPECT_EQ(start, e.tick) << "overlapping key at tick " << e.tick;
                }
            open.insert({e.data[0], e.tick});
            heard.push_back({e.tick, e.data[0], e.data[1], pan});
        } else if (isNoteOff(e)) {
            auto it = open.lower_bound({e.data[0], INT64_MIN});
            EXPECT_TRUE(it != open.end() && it->first == e.data[0]) << "a note-off without its note at tick " << e.tick;
            if (it != open.end() && it->first == e.data[0]) open.erase(it);
        } else {
            ADD_FAILURE() << "unexpected status " << int(e.status);
        }
        EXPECT_LE(e.tick, loopEnd);
    }
    EXPECT_TRUE(open.empty()) << "notes left sounding";
    EXPECT_EQ(track.events.back().metaType, 0x2F);
    EXPECT_EQ(track.events.back().tick, loopEnd);
    return heard;
}

// Note-on and note-off ticks of a layer track, each in time order.
std::pair<std::vector<int64_t>, std::vector<int64_t>> onsAndOffs(const MidiTrack& track) {
    std::vector<int64_t> ons, offs;
    for (const MidiEvent& e : track.events) {
        if (isNoteOn(e)) ons.push_back(e.tick);
        if (isNoteOff(e)) offs.push_back(e.tick);
    }
    return {ons, offs};
}

class MidiExport : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "low.wav", makeWave(3000, 3));
        writeBytes(folder / "high.wav", makeWave(1200, 6, 2, 22050, 8));
    }
    TempFolder folder;
};

TEST_F(MidiExport, EveryNoteAtItsTickKeyChannelVelocityAndPan) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        {
            TestRhythm rhythm(c.bars, c.beats, c.ticks, c.tempo);
            rhythm.Info.setTitle("Groove");
            rhythm.Info.setCopyright("");
            build(rhythm, c, folder);
            rhythm.save(folder / "in.tbn");
        }
        exportDocumentMidi(folder / "in.tbn", folder / "out.mid");
        const MidiFile file = readMidiFile(readBytes(folder / "out.mid"));

        EXPECT_EQ(file.format, 1);
        EXPECT_EQ(file.division, 480);
        ASSERT_EQ(file.tracks.size(), 1 + c.tracks.size());
        const int64_t loopEnd = int64_t(c.bars) * c.beats * 480;
        const MidiTrack& first = file.tracks[0];
        ASSERT_EQ(first.events.size(), 4u);
        EXPECT_EQ(metaOf(first, 0x03)->text(), "Groove");
        EXPECT_EQ(metaOf(first, 0x02), nullptr) << "no copyright text was set";
        EXPECT_THAT(metaOf(first, 0x58)->data, ElementsAre(c.beats, 2, 24, 8));
        const int microseconds = int(std::lround(60000000.0 / c.tempo));
        EXPECT_THAT(metaOf(first, 0x51)->data,
                    ElementsAre(microseconds >> 16, (microseconds >> 8) & 0xFF, microseconds & 0xFF));
        for (const MidiEvent& e : first.events) EXPECT_EQ(e.tick, e.metaType == 0x2F ? loopEnd : 0);

        for (size_t t = 0; t < c.tracks.size(); ++t) {
            SCOPED_TRACE("layer track " + std::to_string(t + 1));
            const MidiTrack& track = file.tracks[t + 1];
            ASSERT_NE(metaOf(track, 0x03), nullptr);
            EXPECT_EQ(metaOf(track, 0x03)->text(), c.tracks[t].name);
            EXPECT_THAT(notesOf(track, c.tracks[t].channel, loopEnd),
                        ElementsAreArray(c.tracks[t].notes));
        }
    }
}

// The window exports what it holds without saving first: the same file as from the saved
// document, with the copyright text in the first track where it is set.
TEST_F(MidiExport, FromMemoryAsFromTheDocument) {
    TestRhythm rhythm(2, 5, 4, 155);
    rhythm.Info.setTitle("Café");
    rhythm.Info.setCopyright("(c) 2026 Tabulonia");
    for (const Case& c : cases()) build(rhythm, c, folder);
    rhythm.save(folder / "in.tbn");

    std::vector<LayerToSave> layers = rhythm.layersToSave();
    exportDocumentMidi(rhythm.Song, rhythm.Info, layers, folder / "memory.mid");
    exportDocumentMidi(folder / "in.tbn", folder / "document.mid");
    const std::vector<uint8_t> bytes = readBytes(folder / "memory.mid");
    EXPECT_EQ(bytes, readBytes(folder / "document.mid"));

    const MidiFile file = readMidiFile(bytes);
    const MidiTrack& first = file.tracks[0];
    EXPECT_EQ(first.events[0].metaType, 0x02) << "the copyright notice comes first";
    EXPECT_EQ(metaOf(first, 0x02)->text(), "(c) 2026 Tabulonia");
    EXPECT_EQ(metaOf(first, 0x03)->text(), "Caf\xE9") << "texts are Latin-1, as in the document";
}

// Every sounding of every note of every layer heard is in the file once: the count of
// note-ons against the model's own expansion of the opened document.
TEST_F(MidiExport, NoteCountMatchesTheModelsExpansion) {
    std::vector<std::string> documents = writeSampleDocuments(folder.path().string());
    {
        TestRhythm rhythm(4, 5, 3, 133);
        for (const Case& c : cases()) build(rhythm, c, folder);
        documents.push_back(folder / "all.tbn");
        rhythm.save(documents.back());
    }
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        TestRhythm rhythm(1, 4, 4, 120);
        rhythm.open(document);
        size_t expected = 0;
        for (size_t i = 0; i < rhythm.Tracks.size(); ++i) {
            if (rhythm.Strips[i].Muted) continue;
            for (const auto& note : rhythm.Tracks[i]->ExistingNotes())
                if (midiVelocityFor(float(double(rhythm.Tracks[i]->Volume()) * double(note->Volume()))) > 0)
                    forEachGridPosition(*note, rhythm.Song.Bars(), rhythm.Song.BeatsPerBar(),
                                        rhythm.Song.TicksPerBeat(), [&](GridPosition) { ++expected; });
        }
        exportDocumentMidi(document, folder / "out.mid");
        size_t noteOns = 0;
        for (const MidiTrack& track : readMidiFile(readBytes(folder / "out.mid")).tracks)
            noteOns += size_t(std::count_if(track.events.begin(), track.events.end(), isNoteOn));
        EXPECT_EQ(noteOns, expected);
        if (!document.ends_with("empty.tbn")) {
            EXPECT_GT(noteOns, 0u) << "the other documents have notes heard";
        }
    }
}

// A failure names the output and leaves nothing behind.
TEST_F(MidiExport, RhythmWithoutAShapeWritesNothing) {
    clsSongStructure unset;
    LoopInfo info;
    try {
        exportDocumentMidi(unset, info, {}, folder / "out.mid");
        ADD_FAILURE() << "no error";
    } catch (const RenderError& e) {
        EXPECT_EQ(e.file(), folder / "out.mid");
    }
    EXPECT_THAT(folder.names(), ElementsAre("high.wav", "low.wav"));
}

// A General MIDI synthesiser plays velocity v at about (v / 127)^2 of full amplitude, so
// that square follows the loudness of the paste relative to a full note's.
TEST_F(MidiExport, VelocitySquaredFollowsTheLoudnessOfThePaste) {
    EXPECT_EQ(midiVelocityFor(1.0f), 127);
    EXPECT_EQ(midiVelocityFor(1.5f), 127);
    EXPECT_EQ(midiVelocityFor(0.0f), 0);
    EXPECT_EQ(midiVelocityFor(0.0099f), 0) << "below one step of the paste volume nothing is heard";
    EXPECT_EQ(midiVelocityFor(0.01f), 10) << "the quietest audible note";
    EXPECT_EQ(midiVelocityFor(0.5f), 78) << "half the volume: 38 % of the loudness, sqrt 0.614";
    const double full = paste_loudness(100.0f, 100.0f);
    int previous = 0;
    for (int i = 1; i <= 1000; ++i) {
        const float volume = float(i) / 1000.0f;
        const int v = midiVelocityFor(volume);
        EXPECT_GE(v, previous) << i;
        const double loudness = paste_loudness(float(double(volume) * 100.0), 100.0f);
        if (loudness > 0) {
            EXPECT_NEAR(double(v) / 127.0, std::sqrt(loudness / full), 0.5 / 127.0) << i;
        }
        previous = v;
    }
}

// One key per built-in instrument, every one a General MIDI percussion key.
TEST_F(MidiExport, EveryBuiltinInstrumentHasAPercussionKey) {
    ASSERT_EQ(midiDrumKeys().size(), builtinInstruments().size());
    for (size_t i = 0; i < builtinInstruments().size(); ++i) {
        EXPECT_EQ(midiDrumKeys()[i].instrument, builtinInstruments()[i].key);
        EXPECT_GE(midiDrumKeys()[i].note, 35);
        EXPECT_LE(midiDrumKeys()[i].note, 81);
    }
    EXPECT_EQ(findMidiDrumKey("chhat3")->note, 42);
    EXPECT_EQ(findMidiDrumKey("NOSUCH"), nullptr);
}

// A note's feel moves it by its share of a rhythm tick, rounded to the nearest MIDI tick;
// a note moved before the loop's start sounds at its end, and a note that runs into the
// next one on its key ends where that one starts. The sound lasts 120 MIDI ticks.
TEST_F(MidiExport, NotesSitAtTheirFeelRoundedToTheMidiTick) {
    struct Planned {
        int16_t beat, tick;
        float feel;
    };
    struct FeelCase {
        std::string what;
        int16_t ticks;
        std::vector<Planned> notes;
        std::vector<std::pair<int64_t, int64_t>> onOff;  // in time order
    } cases[] = {
        {"on the grid", 4, {{2, 2, 0.0f}}, {{600, 720}}},
        {"a quarter late and early", 4, {{2, 2, 0.25f}, {3, 3, -0.25f}}, {{630, 750}, {1170, 1290}}},
        {"0.33 of 120 is 39.6", 4, {{1, 3, 0.33f}}, {{280, 400}}},
        {"three ticks a beat", 3, {{2, 2, 0.25f}, {4, 3, 0.5f}}, {{680, 800}, {1840, 1920}}},
        {"early on the first cell", 4, {{1, 1, -0.5f}}, {{1860, 1920}}},
        {"late into the next note", 4, {{2, 1, 0.25f}, {2, 2, -0.25f}}, {{510, 570}, {570, 690}}},
    };
    for (const FeelCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "quarter.wav", makeWave(5512));
        TestRhythm rhythm(1, 4, c.ticks, 120);
        clsTrack& track = rhythm.addImported(folder / "quarter.wav");
        for (const Planned& n : c.notes)
            track.SetNoteFeel(track.AddNoteByPos(1, n.beat, n.tick, 1.0f, 0.0f, 1.0f, true, false, false, false, 0),
                              n.feel);
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        exportDocumentMidi(rhythm.Song, rhythm.Info, layers, folder / "feel.mid");
        const MidiFile file = readMidiFile(readBytes(folder / "feel.mid"));
        ASSERT_EQ(file.tracks.size(), 2u);
        const auto [ons, offs] = onsAndOffs(file.tracks[1]);
        std::vector<int64_t> expectedOns, expectedOffs;
        for (const auto& [on, off] : c.onOff) {
            expectedOns.push_back(on);
            expectedOffs.push_back(off);
        }
        EXPECT_EQ(ons, expectedOns);
        EXPECT_EQ(offs, expectedOffs);
        EXPECT_EQ(file.tracks[1].events.back().tick, 1920) << "the track still ends at the loop's end";
    }
}

// A note lasts as long as its sound at its pitch, rounded up to a whole MIDI tick, and
// ends sooner where the next note on its key starts or the loop ends. At 120 beats a
// minute a MIDI tick is 44100 / 960 = 45.9375 frames.
TEST_F(MidiExport, NotesLastAsLongAsTheirSound) {
    struct LengthCase {
        std::string what;
        int frames;
        float pitch;
        std::vector<int16_t> beats;                          // notes on tick 1 of these beats
        std::vector<std::pair<int64_t, int64_t>> onOff;      // in time order
    } cases[] = {
        {"a tenth of a second", 4410, 1.0f, {1}, {{0, 96}}},
        {"played an octave up, half as long", 4410, 2.0f, {2}, {{480, 528}}},
        {"played an octave down, twice as long", 4410, 0.5f, {2}, {{480, 672}}},
        {"shorter than a MIDI tick", 10, 1.0f, {1}, {{0, 1}}},
        {"a second, cut by the next note on its key", 44100, 1.0f, {1, 2}, {{0, 480}, {480, 1440}}},
        {"a second, cut at the loop's end", 44100, 1.0f, {4}, {{1440, 1920}}},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "sound.wav", makeWave(c.frames));
        TestRhythm rhythm(1, 4, 4, 120);
        clsTrack& track = rhythm.addImported(folder / "sound.wav");
        for (int16_t beat : c.beats) track.AddNoteByPos(1, beat, 1, 1.0f, 0.0f, c.pitch, false, false, false, false, 0);
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        exportDocumentMidi(rhythm.Song, rhythm.Info, layers, folder / "length.mid");
        const MidiFile file = readMidiFile(readBytes(folder / "length.mid"));
        ASSERT_EQ(file.tracks.size(), 2u);
        const auto [ons, offs] = onsAndOffs(file.tracks[1]);
        std::vector<int64_t> expectedOns, expectedOffs;
        for (const auto& [on, off] : c.onOff) {
            expectedOns.push_back(on);
            expectedOffs.push_back(off);
        }
        EXPECT_EQ(ons, expectedOns);
        EXPECT_EQ(offs, expectedOffs);
    }
}

}  // namespace
}  // namespace tabulon::testing
