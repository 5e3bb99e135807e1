// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFontKit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// The preset tables of the largest SoundFonts are a few megabytes.
constexpr uint32_t kLargestTable = 64u << 20;

// Generator numbers of the SoundFont format.
constexpr uint16_t kGenKeyRange = 43;
// In a preset's zone, this generator's amount is an index into the inst table.
constexpr uint16_t kGenInstrument = 41;
// In an instrument's zone, this generator's amount is an index into the shdr table.
constexpr uint16_t kGenSampleId = 53;

// Builds little-endian values byte by byte, so neither the host's byte order nor the alignment of
// p matters: 0x10 0x01 gives 0x0110, or 272.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned before its shift, as 0x80 or more would not fit a signed
// int.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Thrown by the helpers below and caught in ReadSoundFontKit. The text completes a sentence there,
// so it is a clause without a full stop.
struct Failure {
    std::string why;
};

// The chunks of a SoundFont that name its kit: the text chunks and the preset tables.
struct Chunks {
    // From the INAM and ICOP chunks; each stays empty when the file lacks its chunk.
    std::string name, copyright;
    std::array<std::vector<uint8_t>, 7> tables;  // phdr pbag pgen inst ibag igen shdr
};

// The order is shared with kRecordSizes, Chunks::tables and the structured binding in
// ReadSoundFontKit, so a change here must be made in all of them.
constexpr std::array<const char*, 7> kTableIds = {"phdr", "pbag", "pgen", "inst", "ibag", "igen", "shdr"};
// Bytes per record of each table. The fixed offsets in the code below rely on these sizes.
constexpr std::array<size_t, 7> kRecordSizes = {38, 4, 4, 22, 4, 4, 46};

// Ends at the first zero byte, if there is one, then drops trailing whitespace.
std::string textOf(const std::vector<uint8_t>& bytes)
{
    std::string s(bytes.begin(), bytes.end());
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

// Walks the file's chunks and keeps only the texts and tables, leaving the sample data unread. On
// return each table holds a whole number of records and at least two, which the callers' index
// arithmetic relies on.
Chunks readChunks(std::ifstream& in, uint64_t fileBytes)
{
    // Returns exactly count bytes from offset at, or throws; a short result does not reach the
    // callers.
    auto read = [&](uint64_t at, size_t count) {
        std::vector<uint8_t> bytes(count);
        in.clear();
        if (at + count > fileBytes || !in.seekg(std::streamoff(at)) ||
            !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count)))
            throw Failure{"it ends early"};
        return bytes;
    };
    // Asks for no more than the file has, so a tiny file is reported as not being a SoundFont
    // rather than as ending early.
    const std::vector<uint8_t> head = read(0, std::min<uint64_t>(12, fileBytes));
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "sfbk", 4) != 0)
        throw Failure{"it is not a SoundFont"};
    // A file shorter than it says it is was cut off: its samples cannot all be there.
    const uint64_t end = 8 + uint64_t(u32(head.data() + 4));
    if (end > fileBytes)
        throw Failure{"it ends early"};

    Chunks chunks;
    bool havePresets = false;
    // The top level holds LIST chunks (INFO, sdta, pdta); their sub-chunks are walked in turn.
    for (uint64_t at = 12; at + 12 <= end;) {
        const std::vector<uint8_t> list = read(at, 12);
        // The size field does not count the eight bytes of id and size; a list claiming more than
        // the file's declared end is cut there.
        const uint64_t listEnd = std::min<uint64_t>(end, at + 8 + u32(list.data() + 4));
        if (std::memcmp(list.data(), "LIST", 4) == 0 &&
            (std::memcmp(list.data() + 8, "INFO", 4) == 0 || std::memcmp(list.data() + 8, "pdta", 4) == 0)) {
            const bool presets = std::memcmp(list.data() + 8, "pdta", 4) == 0;
            havePresets = havePresets || presets;
            for (uint64_t c = at + 12; c + 8 <= listEnd;) {
                const std::vector<uint8_t> ch = read(c, 8);
                const uint32_t length = u32(ch.data() + 4);
                // Checked before the table's bytes are allocated, so a damaged length cannot ask
                // for gigabytes.
                if (length > kLargestTable)
                    throw Failure{"its tables are too large"};
                const std::string id(reinterpret_cast<const char*>(ch.data()), 4);
                if (!presets && (id == "INAM" || id == "ICOP")) {
                    (id == "INAM" ? chunks.name : chunks.copyright) = textOf(read(c + 8, std::min<uint32_t>(length, 4096)));
                } else if (presets) {
                    for (size_t t = 0; t < kTableIds.size(); ++t)
                        if (id == kTableIds[t])
                            chunks.tables[t] = read(c + 8, length);
                }
                // Chunks are padded to an even length: one of 5 bytes moves c by 8 + 5 + 1 = 14.
                // The 64-bit sum keeps a large length from wrapping.
                c += 8 + uint64_t(length) + (length & 1);
            }
        }
        // The same padding for lists: listEnd - at is the size plus 8, so it is odd exactly when
        // the size is. Each step is at least 8 bytes, so the loop ends.
        at = listEnd + ((listEnd - at) & 1);
    }
    if (!havePresets)
        throw Failure{"it has no preset tables"};
    // The last record of each table only ends it, so a usable table has two or more. This also
    // keeps the "size / record - 1" counts from going below zero.
    for (size_t t = 0; t < kTableIds.size(); ++t)
        if (chunks.tables[t].size() < 2 * kRecordSizes[t] || chunks.tables[t].size() % kRecordSizes[t] != 0)
            throw Failure{std::string("its ") + kTableIds[t] + " table is damaged"};
    return chunks;
}

// Both ends are included. A zone without a key range generator keeps the default and covers the
// whole keyboard.
struct KeyRange {
    int lo = 0, hi = 127;
};

// The zones of a preset or an instrument: for each, its key range and the index its last
// generator points at (an instrument or a sample), -1 for a zone without one.
struct Zone {
    KeyRange keys;
    int target = -1;
};

// Reads the bags from firstBag up to but not including endBag. Each bag holds the index of its
// first generator, and the next bag's index ends its list. Presets and instruments share this
// layout, so targetGen selects which link to follow.
std::vector<Zone> zonesOf(const std::vector<uint8_t>& bags, const std::vector<uint8_t>& gens, size_t firstBag,
                          size_t endBag, uint16_t targetGen)
{
    const size_t bagCount = bags.size() / 4, genCount = gens.size() / 4;
    // endBag must itself be a record, since the last zone reads its end from there.
    if (firstBag > endBag || endBag >= bagCount)
        throw Failure{"a zone points outside its table"};
    std::vector<Zone> zones;
    for (size_t b = firstBag; b < endBag; ++b) {
        const size_t firstGen = u16(&bags[4 * b]), endGen = u16(&bags[4 * (b + 1)]);
        // endGen may equal genCount, as it is one past the last generator read.
        if (firstGen > endGen || endGen > genCount)
            throw Failure{"a zone points outside its table"};
        Zone zone;
        for (size_t g = firstGen; g < endGen; ++g) {
            const uint8_t* gen = &gens[4 * g];
            // The amount holds the low key in its first byte and the high key in its second, each
            // capped at 127.
            if (u16(gen) == kGenKeyRange)
                zone.keys = {std::min(gen[2], uint8_t(127)), std::min(gen[3], uint8_t(127))};
            else if (u16(gen) == targetGen)
                zone.target = u16(gen + 2);
        }
        zones.push_back(zone);
    }
    return zones;
}

}  // namespace

// Picks a percussion preset, follows its zones to instruments and theirs to samples, and lists
// each key that sounds as one kit instrument. A Failure on the way becomes the error text.
DrumKitReadResult ReadSoundFontKit(const std::string& path)
{
    DrumKitReadResult result;
    try {
        std::error_code ec;
        // With an error code, a missing file is reported through ec instead of an exception; size
        // is used only after the check below.
        const uintmax_t size = fs::file_size(path, ec);
        std::ifstream in(path, std::ios::binary);
        if (ec || !in)
            throw Failure{"it cannot be read"};
        const Chunks chunks = readChunks(in, size);
        const auto& [phdr, pbag, pgen, inst, ibag, igen, shdr] = chunks.tables;

        // The percussion preset: program 0 of the percussion bank, else its lowest program.
        const size_t presets = phdr.size() / 38 - 1;  // the last record only ends the table
        // One past the last real preset stands for none found yet.
        size_t chosen = presets;
        for (size_t p = 0; p < presets; ++p) {
            const uint8_t* r = &phdr[38 * p];
            // Bytes 20 and 22 of a preset record hold its program and bank. The strict comparison
            // keeps the first of two presets with the same program.
            if (u16(r + 22) == kSoundFontDrumBank && (chosen == presets || u16(r + 20) < u16(&phdr[38 * chosen + 20])))
                chosen = p;
        }
        if (chosen == presets)
            throw Failure{"it holds no drum kit (no preset in bank 128)"};

        // A set, because layered zones often repeat a key; it also lists the instruments in
        // ascending key order.
        std::set<int> keys;
        const size_t instruments = inst.size() / 22 - 1;
        const size_t samples = shdr.size() / 46 - 1;
        // A record's first bag is its own index and its end is the next record's. For the last
        // preset, that next one is the terminating record, so chosen + 1 is a valid index.
        for (const Zone& pz : zonesOf(pbag, pgen, u16(&phdr[38 * chosen + 24]), u16(&phdr[38 * (chosen + 1) + 24]),
                                      kGenInstrument)) {
            // A zone that names no instrument adds no keys of its own.
            if (pz.target < 0)
                continue;
            if (size_t(pz.target) >= instruments)
                throw Failure{"a preset names an instrument it does not have"};
            const size_t i = size_t(pz.target);
            // A key sounds only where both zones cover it: a preset zone of 35-60 over an
            // instrument zone of 50-80 gives 50-60, and ranges that do not meet give nothing.
            // Zones without a usable sample are passed over rather than failing the kit.
            for (const Zone& iz : zonesOf(ibag, igen, u16(&inst[22 * i + 20]), u16(&inst[22 * (i + 1) + 20]), kGenSampleId))
                if (iz.target >= 0 && size_t(iz.target) < samples)
                    for (int k = std::max(pz.keys.lo, iz.keys.lo); k <= std::min(pz.keys.hi, iz.keys.hi); ++k)
                        keys.insert(k);
        }
        if (keys.empty())
            throw Failure{"its drum kit sounds no key"};

        DrumKit& kit = result.kit;
        kit.folder = fs::path(path).parent_path().string();
        // Falls back to the file name without its extension when the file gives no name.
        kit.name = !chunks.name.empty() ? chunks.name : fs::path(path).stem().string();
        kit.license = chunks.copyright;
        const int bank = u16(&phdr[38 * chosen + 22]), program = u16(&phdr[38 * chosen + 20]);
        for (int key : keys)
            kit.instruments.push_back({PercussionKeyName(key), path, key, bank, program});
    } catch (const Failure& f) {
        // Clears whatever was filled in before the failure, so an error comes with an empty kit.
        result = {};
        result.error = "The SoundFont " + path + " cannot be used: " + f.why + ".";
    }
    return result;
}

// Names keys 27 to 87 from the table and gives any other key, negative ones included, its number,
// as in "Key 20".
std::string PercussionKeyName(int key)
{
    static const char* const kNames[] = {
        "High Q", "Slap", "Scratch Push", "Scratch Pull", "Sticks", "Square Click", "Metronome Click",
        "Metronome Bell", "Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap",
        "Electric Snare", "Low Floor Tom", "Closed Hi-Hat", "High Floor Tom", "Pedal Hi-Hat", "Low Tom",
        "Open Hi-Hat", "Low-Mid Tom", "Hi-Mid Tom", "Crash Cymbal 1", "High Tom", "Ride Cymbal 1",
        "Chinese Cymbal", "Ride Bell", "Tambourine", "Splash Cymbal", "Cowbell", "Crash Cymbal 2",
        "Vibraslap", "Ride Cymbal 2", "Hi Bongo", "Low Bongo", "Mute Hi Conga", "Open Hi Conga", "Low Conga",
        "High Timbale", "Low Timbale", "High Agogo", "Low Agogo", "Cabasa", "Maracas", "Short Whistle",
        "Long Whistle", "Short Guiro", "Long Guiro", "Claves", "Hi Wood Block", "Low Wood Block", "Mute Cuica",
        "Open Cuica", "Mute Triangle", "Open Triangle", "Shaker", "Jingle Bell", "Belltree", "Castanets",
        "Mute Surdo", "Open Surdo"};
    // The key of the first entry: key 36 reads entry 9, "Bass Drum 1". Entries must stay in key
    // order without gaps.
    constexpr int kFirst = 27;
    if (key >= kFirst && key < kFirst + int(std::size(kNames)))
        return kNames[key - kFirst];
    return "Key " + std::to_string(key);
}

// Lists the system folders first and then the user's own. xdgDataHome is preferred over home, and
// with both empty only the system folders remain. The folders are not checked for existence here.
std::vector<std::string> SoundFontRoots(const std::string& home, const std::string& xdgDataHome)
{
    std::vector<std::string> roots = {"/usr/share/sounds/sf2", "/usr/share/soundfonts", "/usr/local/share/soundfonts"};
    const fs::path data = !xdgDataHome.empty() ? fs::path(xdgDataHome)
                          : !home.empty()      ? fs::path(home) / ".local/share"
                                               : fs::path();
    if (!data.empty())
        roots.push_back((data / "soundfonts").string());
    return roots;
}

}  // namespace tabulon
