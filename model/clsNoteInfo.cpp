// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clsNoteInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ModelErrors.h"
#include "NoteFeel.h"
#include "Numerics.h"
#include "RhythmFile.h"
#include "Swing.h"

namespace tabulon {

namespace {

uint8_t gridValue(int16_t v, const char* field) {
    if (v < 0 || v > 255)
        throw OverflowError(std::string("overflow: ") + field + " " + std::to_string(v) +
                            " does not fit 0..255");
    return uint8_t(v);
}

}  // namespace

void clsNoteInfo::setRootBar(int16_t v) { RootBar_ = gridValue(v, "RootBar"); }
void clsNoteInfo::setBeat(int16_t v) { Beat_ = gridValue(v, "Beat"); }
void clsNoteInfo::setTick(int16_t v) { Tick_ = gridValue(v, "Tick"); }

void clsNoteInfo::setNormPos(float v) {
    NormPos_ = clampFeel(v);
    std::memcpy(&StoredNormPos_, &NormPos_, 4);
}

void clsNoteInfo::OpenObject(RhythmFile& file) {
    // Read the whole record first, so that a truncated record leaves the note untouched.
    uint8_t rootBar = file.readByte();
    uint8_t beat = file.readByte();
    uint8_t tick = file.readByte();
    const uint32_t normPosBits = uint32_t(file.readInt32());
    int32_t reserved1 = file.readInt32();
    int32_t reserved2 = file.readInt32();
    bool allBeats = file.readBool();
    bool allTicks = file.readBool();
    bool allBars = file.readBool();
    int32_t startPos = file.readInt32();
    float volume = file.readFloat();
    float pan = file.readFloat();
    float pitch = file.readFloat();

    RootBar_ = rootBar;
    Beat_ = beat;
    Tick_ = tick;
    float normPos;
    std::memcpy(&normPos, &normPosBits, 4);
    NormPos_ = clampFeel(normPos);
    StoredNormPos_ = normPosBits;
    NoteReserved1_ = reserved1;
    NoteReserved2_ = reserved2;
    AllBeats_ = allBeats;
    AllTicks_ = allTicks;
    AllBars_ = allBars;
    StartPos_ = startPos;
    // A volume the program never writes (negative, huge, not a number) would paste the
    // sound inverted or saturated: it is brought into 0..1 as the layer's volume is.
    Volume_ = clampVolume(volume);
    Pan_ = pan;
    // Zero, negative or not a number stay as they are, and mixing refuses the note.
    PitchRatio_ = pitch > 0.0f && pitch < kLowestPitchRatio ? kLowestPitchRatio : pitch;
}

int16_t clsNoteInfo::RepeatSwing() const {
    return NoteReserved1_ >= 0 && NoteReserved1_ <= kMaxSwingPercent ? int16_t(NoteReserved1_) : int16_t(0);
}

void clsNoteInfo::setRepeatSwing(int16_t percent) {
    NoteReserved1_ = std::clamp<int32_t>(percent, 0, kMaxSwingPercent);
}

void clsNoteInfo::SaveObject(RhythmFile& file) const {
    file.writeByte(RootBar_);
    file.writeByte(Beat_);
    file.writeByte(Tick_);
    file.writeInt32(int32_t(StoredNormPos_));
    file.writeInt32(NoteReserved1_);
    file.writeInt32(NoteReserved2_);
    file.writeBool(AllBeats_);
    file.writeBool(AllTicks_);
    file.writeBool(AllBars_);
    file.writeInt32(StartPos_);
    file.writeFloat(Volume_);
    file.writeFloat(Pan_);
    file.writeFloat(PitchRatio_);
}

}  // namespace tabulon
