// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A layer's sound design travels in the four effect fields of its record: a document whose
// fields hold the defaults (or values that clamp to them) renders exactly as a plain one,
// a shaped layer renders as the program plays it, also after saving and reopening, and the
// MIDI file does not change.
#include <gtest/gtest.h>

#include <vector>

#include "MidiFileReader.h"
#include "DocumentBytes.h"
#include "DocumentRenderer.h"
#include "MidiExport.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "WavExport.h"
#include "WaveImages.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

constexpr size_t kLayerLength = 8;  // Length, Distortion, Chorus, NoiseReduction follow

std::vector<int32_t> masterBuffer() {
    std::vector<int32_t> out(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(out.data(), int32_t(out.size()));
    return out;
}

class ShapedRender : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "tom.wav", makeWave(6000, 3));
    }

    // An imported and a built-in layer with notes on every beat; shapes as given.
    void build(TestRhythm& rhythm, const SoundShape& imported, const SoundShape& builtin) {
        rhythm.Options.ReverbOn = false;
        clsTrack& tom = rhythm.addImported(folder / "tom.wav");
        tom.setShape(imported);
        tom.AddNoteByPos(1, 1, 1, 0.9f, -0.4f, 1.0f, true, false, true, false, 0);
        clsTrack& hat = rhythm.addBuiltin("OHHAT1");
        hat.AddNoteByPos(1, 2, 3, 0.6f, 0.5f, 1.25f, true, false, true, false, 0);
        hat.setShape(builtin);
    }

    std::vector<uint8_t> render(const std::string& document) {
        renderDocumentToWav(document, folder / "out.wav", ExportQuality::CD, LoopTails::Cut);
        return readBytes(folder / "out.wav");
    }

    // The document with the effect fields of every layer replaced.
    std::string patched(const std::string& document, const int16_t (&fields)[4], const std::string& name) {
        std::vector<uint8_t> bytes = readBytes(document);
        for (size_t layer : layerOffsets(bytes))
            for (size_t i = 0; i < 4; ++i) put16(bytes, layer + kLayerLength + 2 * i, fields[i]);
        writeBytes(folder / name, bytes);
        return folder / name;
    }

    TempFolder folder;
};

TEST_F(ShapedRender, DefaultFieldsRenderAsAPlainDocument) {
    TestRhythm rhythm(2, 4, 4, 120);
    build(rhythm, SoundShape{}, SoundShape{});
    const std::vector<int32_t> plainLoop = masterBuffer();
    rhythm.save(folder / "plain.tbn");
    const std::vector<uint8_t> plain = render(folder / "plain.tbn");

    // Values a document may hold that mean the defaults: each field at its default with the
    // others at theirs, and out-of-range values that clamp to the defaults.
    const int16_t asPlain[][4] = {{100, 0, 0, 0}, {300, 0, 0, 0}, {100, -1, 0, 0}, {100, 0, -7, 0},
                                  {100, 0, 0, -32768}, {32767, -100, -5, -1}};
    for (const auto& fields : asPlain) {
        SCOPED_TRACE(::testing::Message() << fields[0] << " " << fields[1] << " " << fields[2] << " " << fields[3]);
        EXPECT_EQ(render(patched(folder / "plain.tbn", fields, "same.tbn")), plain);
    }
    // Each field away from its default changes the sound.
    const int16_t shaped[][4] = {{60, 0, 0, 0}, {100, 40, 0, 0}, {100, 0, 40, 0}, {100, 0, 0, 40}};
    for (const auto& fields : shaped) {
        SCOPED_TRACE(::testing::Message() << fields[0] << " " << fields[1] << " " << fields[2] << " " << fields[3]);
        EXPECT_NE(render(patched(folder / "plain.tbn", fields, "shaped.tbn")), plain);
    }
    // The renderer mixes exactly what the program mixed.
    clsSongStructure song;
    openDocumentAsProgram(folder / "plain.tbn", song);
    EXPECT_EQ(masterBuffer(), plainLoop);
}

TEST_F(ShapedRender, ShapedLayersRenderAsPlayedAndComeBackAfterSaving) {
    const SoundShape tomShape{45, 30, 0, 60}, hatShape{80, 0, 70, 20};
    TestRhythm rhythm(2, 4, 4, 120);
    build(rhythm, tomShape, hatShape);
    const std::vector<int32_t> played = masterBuffer();
    rhythm.save(folder / "shaped.tbn");

    const std::vector<uint8_t> rendered = render(folder / "shaped.tbn");
    {
        clsSongStructure song;
        openDocumentAsProgram(folder / "shaped.tbn", song);
        EXPECT_EQ(masterBuffer(), played) << "tabulon-render mixes what the program played";
    }

    TestRhythm reopened(1, 4, 4, 120);
    reopened.open(folder / "shaped.tbn");
    ASSERT_EQ(reopened.Tracks.size(), 2u);
    EXPECT_EQ(reopened.Tracks[0]->Shape(), tomShape);
    EXPECT_EQ(reopened.Tracks[1]->Shape(), hatShape);
    reopened.save(folder / "again.tbn");
    EXPECT_EQ(render(folder / "again.tbn"), rendered);

    // The same values written into a plain document's fields give the same sound.
    TestRhythm plain(2, 4, 4, 120);
    build(plain, SoundShape{}, SoundShape{});
    plain.save(folder / "plain.tbn");
    std::vector<uint8_t> bytes = readBytes(folder / "plain.tbn");
    const std::vector<size_t> layers = layerOffsets(bytes);
    for (size_t i = 0; i < 2; ++i) {
        const SoundShape& s = i == 0 ? tomShape : hatShape;
        const int16_t fields[4] = {s.Length, s.Distortion, s.Chorus, s.NoiseReduction};
        for (size_t f = 0; f < 4; ++f) put16(bytes, layers[i] + kLayerLength + 2 * f, fields[f]);
    }
    writeBytes(folder / "written.tbn", bytes);
    EXPECT_EQ(render(folder / "written.tbn"), rendered);

    // MIDI carries the same notes; only where a note ends follows its (shaped) sound.
    exportDocumentMidi(folder / "shaped.tbn", folder / "shaped.mid");
    exportDocumentMidi(folder / "plain.tbn", folder / "plain.mid");
    auto noteOns = [](const std::vector<uint8_t>& bytes) {
        std::vector<std::vector<int64_t>> ons;
        for (const MidiTrack& track : readMidiFile(bytes).tracks)
            for (const MidiEvent& e : track.events)
                if (e.kind() == 0x90 && e.data[1] > 0) ons.push_back({e.tick, e.status, e.data[0], e.data[1]});
        return ons;
    };
    EXPECT_EQ(noteOns(readBytes(folder / "shaped.mid")), noteOns(readBytes(folder / "plain.mid")));
}

}  // namespace
}  // namespace tabulon::testing
