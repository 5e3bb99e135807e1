// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One layer of the rhythm: one instrument sample, converted for pasting, and the ordered
// notes at which it sounds. Mixing the notes into the master loop and back out is
// incremental: every paste is remembered on its note so that it can be taken out exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SoundShape.h"
#include "clsNoteInfo.h"

namespace tabulon {

class MessagePrompt;
class NoteGrid;
class ProgressIndicator;
class RhythmFile;
class WaveResourceProvider;
class clsSongStructure;

// Why the sound reader refused a sample, in words, from its MIXCORE_WAV_ code.
std::string SampleRefusalText(int32_t code);

class clsTrack {
public:
    using NoteList = std::vector<std::unique_ptr<clsNoteInfo>>;

    // Width of the source field in a rhythm document.
    static constexpr int kSourceWidth = 128;
    // Bytes of a layer record before its notes.
    static constexpr int kRecordHeadSize = 152;

    clsTrack();
    ~clsTrack();
    clsTrack(const clsTrack&) = delete;
    clsTrack& operator=(const clsTrack&) = delete;

    // ---- What the window gives the layer (null references are harmless) -------------
    clsSongStructure* SongStructure() const { return SongStructure_; }
    void setSongStructure(clsSongStructure* song) { SongStructure_ = song; }
    void setStatusBar(ProgressIndicator* bar) { StatusBar_ = bar; }
    // Where load failures and playback errors are shown; none: not shown.
    void setMessagePrompt(MessagePrompt* prompt) { Messages_ = prompt; }
    // What the layer's messages call it ("Layer 3"); empty: they name only the sound.
    void setMessageSubject(std::string subject) { MessageSubject_ = std::move(subject); }
    // The WAVE resources of built-in instruments; null: the program's own.
    void setWaveResources(const WaveResourceProvider* resources) { Resources_ = resources; }

    // ---- Notes ---------------------------------------------------------------------------
    // The notes in order. The collection changes only through the operations below, which
    // keep the master loop in step; the notes themselves may be edited while out of the mix.
    const NoteList& ExistingNotes() const { return ExistingNotes_; }
    int16_t NoteCount() const { return int16_t(ExistingNotes_.size()); }
    // Note Index, 1-based; NoteIndexError outside the collection.
    clsNoteInfo& Note(int Index) const;

    // For every note that is not a mutant, in order: display.AddNote (note, Song's shape,
    // refresh false, remove false).
    void DumpNotes(NoteGrid& PosDisplay, const clsSongStructure& Song) const;
    // The same notes in the same order, taken off the display again (remove true), so that
    // a layer that is muted or deleted leaves the other layers' counts as they were.
    void RemoveNotes(NoteGrid& PosDisplay, const clsSongStructure& Song) const;

    void SelectAllMutants();
    // The last mutant note in order, or null.
    clsNoteInfo* MutantNote() const;
    // Takes every mutant out of the mix; Permanent also removes it from the layer.
    void RemoveAllMutants(bool Permanent);
    // Puts back the notes RemoveAllMutants took out of the mix.
    void RestoreAllMutants();
    // Fits the notes to a new structure: drops notes on vanished beats or ticks and halves
    // bars beyond the new count. Called while the layer is mixed out.
    void VerifyNotes(int16_t bars, int16_t beats, int16_t ticks);
    // Takes note Index (1-based) out of the mix and removes it.
    void RemoveNoteByIndex(int Index);
    // Creates a note, inserts it (0: append; n >= 1: it becomes note n) and mixes it in.
    // NormPos is its feel (0: on the grid). Returns the new note.
    clsNoteInfo& AddNoteByPos(int16_t Bar, int16_t Beat, int16_t Tick, float sVolume, float sPan,
                              float sPitchRatio, bool AllBars, bool IsMutant, bool AllBeats,
                              bool AllTicks, int NotePosition, float NormPos = 0.0f, int16_t RepeatSwing = 0);

    // Replaces every note by copies of notes (their mix bookkeeping cleared). Called while
    // the layer is mixed out, like VerifyNotes; mixing the layer in pastes them.
    void setNotes(const std::vector<clsNoteInfo>& notes);
    // Copies of the notes in order.
    std::vector<clsNoteInfo> NoteCopies() const;

    // ---- Mixing --------------------------------------------------------------------------
    bool IsAdded() const { return IsAdded_; }
    // True mixes every note in, false takes every note out; the current value does nothing.
    void setIsAdded(bool v);
    // Throws MixError when mixing the notes not yet in the loop would fail; changes nothing.
    // A document is checked this way before it replaces the rhythm.
    void CheckMixIn() const;
    float Volume() const { return Volume_; }
    // Clamped into 0..1; a mixed-in layer is mixed out and in again with the new value.
    void setVolume(float v);
    float Pan() const { return Pan_; }
    // Clamped into -1..1; a mixed-in layer is mixed out and in again with the new value.
    void setPan(float p);
    // Pastes every note that is in the mix again, negated when remove, leaving every flag
    // as it is: taken out under one engine mode (seamless loop) and put back under another,
    // the layer is then mixed as that mode mixes it.
    void RepasteApplied(bool remove);
    // Gives one of the layer's notes another feel (NormPos) and, when given, another swing
    // of its repeats: a note in the mix leaves it as it was and comes back changed.
    void SetNoteFeel(clsNoteInfo& note, float normPos);
    void SetNoteFeel(clsNoteInfo& note, float normPos, int16_t repeatSwing);

    // ---- Sample --------------------------------------------------------------------------
    // Loads a built-in instrument (FromResource, FilePath the key) or a WAV file, whose bytes
    // the layer keeps as its image. A rejected image shows why in words (SampleRefusalText)
    // and returns false with the layer unchanged; a missing resource throws
    // ResourceMissingError, an unreadable file SampleFileError.
    bool LoadTrackWave(const std::string& FilePath, bool FromResource);
    // Loads an imported sound from the canonical WAV image its import produced and keeps
    // the image, which a document then stores in place of the file on disk (the file may be
    // in a format the engine does not read). FilePath is the file the user chose. A rejected
    // image shows why in words and returns false with the layer unchanged.
    bool LoadTrackImage(const std::string& FilePath, std::shared_ptr<const std::vector<uint8_t>> image);
    // The bytes of an imported sound as the layer holds them (its import's image, the WAV
    // file it read, or its block of a document's bank); null for a built-in instrument. A
    // document stores exactly these bytes, so a save never depends on any file on disk.
    const std::vector<uint8_t>* ImportedImage() const { return ImportedImage_.get(); }
    // Loads the WaveSize bytes at 1-based position WaveStart of the open document and keeps
    // them as the layer's image.
    bool LoadTrackInternal(RhythmFile& file, int32_t WaveStart, int32_t WaveSize);
    // Plays the sample once for listening, as the loop plays a note of it at full volume,
    // centred (PreviewData); "Couldn't open wave output device." on failure.
    void PlayBuffer();
    // The stereo values PlayBuffer hands the engine: the engine's preview of the shaped
    // sample (preview_note). Empty without a sample.
    std::vector<int16_t> PreviewData() const;

    // Everything the layer holds of its instrument: the converted sample, where it came
    // from and the stored image of an import. Taken and given back whole, so that an
    // instrument change can be reversed exactly; setSound is called while mixed out.
    struct Sound {
        std::shared_ptr<const std::vector<int16_t>> Data;
        int16_t Channels = 0;
        int32_t Count = 0;
        std::string SourcePath;
        int16_t SourceType = 0;
        int32_t BankIndex = 0;
        std::shared_ptr<const std::vector<uint8_t>> Image;
        bool Loaded = false;
    };
    Sound CurrentSound() const;
    void setSound(const Sound& sound);
    // A second layer with this one's sound, shape, volume, balance and kept notes (not a
    // proposal under review), for the same rhythm and window; mixed out.
    std::unique_ptr<clsTrack> Duplicate() const;

    bool SampleLoaded() const { return SampleLoaded_; }
    // The sample as loaded, before the layer's effect chain.
    const std::vector<int16_t>& SampleData() const;
    int32_t SampleCount() const { return SampleCount_; }
    int16_t SampleChannels() const { return SampleChannels_; }

    // ---- Source and stored settings ---------------------------------------------------
    // Built-in: the key; imported: the full path; read from a document: the file name.
    // Blank-padded to at least 128 characters.
    const std::string& SourcePath() const { return SourcePath_; }
    int16_t SourceType() const { return SourceType_; }  // -1 built-in, 0 imported
    // The layer's entry in the bank of the document it was last read from or saved to (0
    // for a sound imported from a file). It only tells where the sound came from: the
    // sound itself is the image the layer holds.
    int32_t BankIndex() const { return BankIndex_; }
    void setBankIndex(int32_t v) { BankIndex_ = v; }
    // The bank number the last SaveObject gave the layer (0 for a built-in layer). Once the
    // saved document has replaced the old one, a layer whose BankIndex is above 0 takes it.
    int32_t SavedBankNumber() const { return SavedBankNumber_; }

    // ---- Sound design ------------------------------------------------------------------
    // The four effect fields. Writing them clamps each into its range and, when the shape
    // changes, rebuilds the sample the notes paste; a mixed-in layer takes its notes out of
    // the loop with the old sample and puts them back with the new one.
    const SoundShape& Shape() const { return Shape_; }
    void setShape(const SoundShape& shape);
    int16_t Length() const { return Shape_.Length; }
    void setLength(int16_t v) { setShapeField(&SoundShape::Length, v); }
    int16_t Distortion() const { return Shape_.Distortion; }
    void setDistortion(int16_t v) { setShapeField(&SoundShape::Distortion, v); }
    int16_t Chorus() const { return Shape_.Chorus; }
    void setChorus(int16_t v) { setShapeField(&SoundShape::Chorus, v); }
    int16_t NoiseReduction() const { return Shape_.NoiseReduction; }
    void setNoiseReduction(int16_t v) { setShapeField(&SoundShape::NoiseReduction, v); }
    // The sample every note pastes and the preview plays: the loaded sample through the
    // layer's effect chain (the loaded sample itself while the shape is plain).
    const std::vector<int16_t>& ShapedData() const;
    int32_t ShapedCount() const { return int32_t(ShapedData().size()); }
    // Channels of ShapedData: the loaded sample's, or two once the chorus widens it.
    int16_t ShapedChannels() const { return ShapedChannels_; }

    // ---- Document records ------------------------------------------------------------
    // Reads the layer record at the file's position, loads its sample (built-in: from the
    // resources; imported: from the document's sample bank) and its notes. The layer reads
    // mixed out afterwards. Hostile records throw FormatError or RhythmFileError.
    void OpenObject(RhythmFile& file);
    // Writes the layer record; an imported layer appends its source path to BankCollector
    // and writes its place there as the bank number. Mutants are not saved.
    void SaveObject(RhythmFile& file, std::vector<std::string>& BankCollector);

private:
    // The shape with one field changed, as setShape takes it.
    void setShapeField(int16_t SoundShape::*field, int16_t v);
    // Mixing, in TrackMixing.cpp.
    void PasteNote(const clsNoteInfo& note, float volume, float pan);
    void ApplyNote(clsNoteInfo& note);
    void SetMixedIn(bool remove, bool force);
    // Throws MixError unless the note can be pasted with these values now.
    void checkPaste(const clsNoteInfo& note, float volume, float pan) const;

    void loadFromBank(RhythmFile& file, int32_t entry);

    // soundName: the instrument key or file name the message names.
    bool convertImage(const uint8_t* image, int64_t length, const std::string& soundName);
    // Rebuilds ShapedData_ from the loaded sample and the shape.
    void reshape();
    void showMessage(const std::string& text) const;
    const WaveResourceProvider& resources() const;

    float Volume_ = 0.5f;
    float Pan_ = 0.0f;
    std::shared_ptr<const std::vector<int16_t>> SampleData_;
    int16_t SampleChannels_ = 0;
    int32_t SampleCount_ = 0;
    std::string SourcePath_;
    int16_t SourceType_ = 0;
    SoundShape Shape_;
    std::shared_ptr<const std::vector<int16_t>> ShapedData_;
    int16_t ShapedChannels_ = 0;
    NoteList ExistingNotes_;
    bool IsAdded_ = true;
    bool SampleLoaded_ = false;
    clsSongStructure* SongStructure_ = nullptr;
    ProgressIndicator* StatusBar_ = nullptr;
    MessagePrompt* Messages_ = nullptr;
    std::string MessageSubject_;
    const WaveResourceProvider* Resources_ = nullptr;
    int32_t BankIndex_ = 0;
    int32_t SavedBankNumber_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> ImportedImage_;
};

}  // namespace tabulon
