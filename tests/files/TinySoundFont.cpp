// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TinySoundFont.h"

#include <cmath>

namespace tabulon::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF files store numbers; bits above the sixteenth are dropped, so 0x1234
// gives 34 12.
void u16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void u32(Bytes& b, uint32_t v)
{
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}
// The field is 20 bytes wide whatever the name: shorter names are filled with zeros, longer ones
// are cut.
void name20(Bytes& b, const std::string& s)
{
    for (size_t i = 0; i < 20; ++i)
        b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}
// The stored size leaves out the padding byte, which only brings the next chunk to an even offset:
// a 5-byte body says 5 and takes 8 + 6 bytes.
Bytes chunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    u32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
    return b;
}
Bytes list(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("LIST", body);
}
Bytes text(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
// A generator: operator and amount (a key range packs low and high into the amount).
void gen(Bytes& b, unsigned op, unsigned amount)
{
    u16(b, op);
    u16(b, amount);
}

}  // namespace

std::vector<uint8_t> tinySoundFont(const std::string& name, const std::string& copyright)
{
    constexpr int kFrames = 4410;  // 0.1 s, then the 46 zero frames a sample ends with
    Bytes smpl;
    // The fixed start value makes the noise, and so the whole file, identical on each call.
    uint32_t noise = 12345;
    for (int i = 0; i < kFrames + 46; ++i) {
        double v = 0;
        if (i < kFrames) {
            noise = noise * 1103515245u + 12345u;
            const double n = double((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
            // The sum stays within 0.9 and the envelope falls from 1 to about 0.05, so after
            // scaling by 20000 the peak is below 18000 and fits 16 bits.
            v = (0.8 * std::sin(2 * M_PI * 200.0 * i / 44100.0) + 0.1 * n) * std::exp(-3.0 * i / kFrames);
        }
        u16(smpl, unsigned(int16_t(std::lround(v * 20000))) & 0xFFFF);
    }

    Bytes ifil;
    u16(ifil, 2);
    u16(ifil, 1);
    const Bytes info = list("INFO", {chunk("ifil", ifil), chunk("isng", text("EMU8000")), chunk("INAM", text(name)),
                                     chunk("ICOP", text(copyright))});
    const Bytes sdta = list("sdta", {chunk("smpl", smpl)});

    // The modulator tables hold nothing but their closing record of ten zero bytes, because no
    // zone uses a modulator.
    Bytes phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
    name20(phdr, "Drums");
    u16(phdr, 0);    // program
    u16(phdr, 128);  // bank
    u16(phdr, 0);    // first zone
    u32(phdr, 0), u32(phdr, 0), u32(phdr, 0);
    // Each table ends in a closing record. This one's zone index, 1, marks where the zones of
    // "Drums" stop.
    name20(phdr, "EOP");
    u16(phdr, 0), u16(phdr, 0), u16(phdr, 1);
    u32(phdr, 0), u32(phdr, 0), u32(phdr, 0);
    u16(pbag, 0), u16(pbag, 0);  // the preset's one zone: generators 0..1
    u16(pbag, 1), u16(pbag, 0);
    gen(pgen, 41, 0);  // instrument 0
    gen(pgen, 0, 0);

    name20(inst, "Hit");
    u16(inst, 0);
    name20(inst, "EOI");
    u16(inst, 2);
    // Each entry names its zone's first generator, and the next entry ends it: 0 to 1 for key 36,
    // 2 to 4 for key 38. Adding a generator to igen means shifting the later indexes here.
    u16(ibag, 0), u16(ibag, 0);  // key 36, single hit
    u16(ibag, 2), u16(ibag, 0);  // key 38, looped
    u16(ibag, 5), u16(ibag, 0);
    gen(igen, 43, 36 | (36 << 8));
    gen(igen, 53, 0);
    gen(igen, 43, 38 | (38 << 8));
    gen(igen, 54, 1);  // loop continuously
    gen(igen, 53, 0);
    gen(igen, 0, 0);

    name20(shdr, "tone");
    // Start, end, loop start and loop end count sample frames; the end leaves out the 46 zero
    // frames.
    u32(shdr, 0), u32(shdr, kFrames), u32(shdr, 100), u32(shdr, kFrames - 100);
    u32(shdr, 44100);
    // The root key is 60, so key 36 plays two octaves down, at a quarter of the recorded pitch.
    shdr.push_back(60), shdr.push_back(0);
    u16(shdr, 0), u16(shdr, 1);  // mono
    name20(shdr, "EOS");
    for (int i = 0; i < 5; ++i)
        u32(shdr, 0);
    shdr.push_back(0), shdr.push_back(0);
    u16(shdr, 0), u16(shdr, 0);

    const Bytes pdta = list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod),
                                     chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                     chunk("imod", imod), chunk("igen", igen), chunk("shdr", shdr)});
    Bytes body = {'s', 'f', 'b', 'k'};
    for (const Bytes* l : {&info, &sdta, &pdta})
        body.insert(body.end(), l->begin(), l->end());
    return chunk("RIFF", body);
}

}  // namespace tabulon::testing
