// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clsTrack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "MessagePrompt.h"
#include "MixRules.h"
#include "ModelErrors.h"
#include "Numerics.h"
#include "NoteGrid.h"
#include "PathNames.h"
#include "RhythmFile.h"
#include "QuotedText.h"
#include "SampleImage.h"
#include "ShapedSample.h"
#include "WaveResourceProvider.h"
#include "clsSongStructure.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// Source names are kept padded to a fixed width, so a name read from a document needs its blanks
// removed before it can serve as a resource key. A text of blanks only becomes empty.
std::string trimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Undoes the padding of padToWidth. Leading blanks stay, since they may belong to the path.
std::string trimTrailingBlanks(std::string_view text) {
    size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// Pads with blanks to at least width characters (UTF-8 aware). Longer texts are kept
// whole in memory so that a long path still names its file; the document field cuts them.
std::string padToWidth(std::string text, int width) {
    int chars = 0;
    // Counts every byte except UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter
    // such as "é" counts as one character.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    if (chars < width) text.append(size_t(width - chars), ' ');
    return text;
}

// The WAV image of a file on disk, read no further than its header says: a header the
// engine refuses stops the read after 44 bytes, and an accepted one bounds the data size.
// The file's name without its folder, as a message shows it.
std::string fileNameOf(const std::string& path) {
    // Accepts both kinds of separator, whichever platform the path was written on.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Throws only when the file cannot be opened or read. An image with a bad header is returned all
// the same, so that convertImage can tell the user why it was refused.
std::vector<uint8_t> readWaveFile(const std::string& path) {
    std::error_code ec;
    // With an error code, is_regular_file answers false instead of throwing. The test also keeps
    // out folders, which some platforms let a stream open.
    if (!std::filesystem::is_regular_file(path, ec)) throw SampleFileError("cannot open " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SampleFileError("cannot open " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) throw SampleFileError("cannot read " + path);

    auto readInto = [&](std::vector<uint8_t>& bytes, std::streamoff from, std::streamoff to) {
        // Growing the vector keeps the bytes already read, so the second call adds the sound data
        // behind the header instead of reading the header again.
        bytes.resize(static_cast<size_t>(to));
        if (to > from && !in.read(reinterpret_cast<char*>(bytes.data() + from), to - from))
            throw SampleFileError("cannot read " + path);
    };
    std::vector<uint8_t> image;
    readInto(image, 0, std::min<std::streamoff>(size, 44));
    if (image.size() < 44 || verify_wavefile(image.data()) != MIXCORE_WAV_OK) return image;
    // The data length is stored low byte first: 44 AC 00 00 (hex) is 0xAC44 = 44100. A length
    // beyond the signed range turns negative here and counts as 0 in the next step.
    const int32_t dataSize = int32_t(uint32_t(image[40]) | uint32_t(image[41]) << 8 | uint32_t(image[42]) << 16 |
                                     uint32_t(image[43]) << 24);
    const std::streamoff wanted = 44 + std::streamoff(std::max(dataSize, 0));
    // The smaller bound wins. A 1000-byte file declaring 500 data bytes is read to byte 544,
    // leaving out what follows the data; a file shorter than its header claims is read to its end.
    readInto(image, 44, std::min(size, wanted));
    return image;
}

const std::vector<int16_t>& noSample() {
    // One shared empty vector lets SampleData and ShapedData return a reference even when the
    // layer has no sample.
    static const std::vector<int16_t> empty;
    return empty;
}

}  // namespace

clsTrack::clsTrack() : SourcePath_(size_t(kSourceWidth), ' ') {}

clsTrack::~clsTrack() = default;

const WaveResourceProvider& clsTrack::resources() const {
    return Resources_ ? *Resources_ : builtinWaveResources();
}

void clsTrack::showMessage(const std::string& text) const {
    // Without a message handler the text is dropped; convertImage still reports the refusal
    // through its return value.
    if (Messages_) Messages_->ShowMessage(text, MessageButtons::OKWarning, kMessageTitle);
}

const std::vector<int16_t>& clsTrack::SampleData() const {
    return SampleData_ ? *SampleData_ : noSample();
}

const std::vector<int16_t>& clsTrack::ShapedData() const {
    return ShapedData_ ? *ShapedData_ : noSample();
}

// ---- Sound design --------------------------------------------------------------------

void clsTrack::reshape() {
    // Must run after each change to the sample, its channel count or the shape, because previews
    // read the shaped data and channel count, not the originals.
    ShapedChannels_ = shapedChannels(SampleChannels_, Shape_);
    // A plain shape shares the original buffer instead of copying it, and a layer without a sample
    // gets a null pointer here too.
    if (!SampleData_ || Shape_.IsPlain())
        ShapedData_ = SampleData_;
    else
        ShapedData_ = std::make_shared<const std::vector<int16_t>>(shapeSample(*SampleData_, SampleChannels_, Shape_));
}

void clsTrack::setShape(const SoundShape& shape) {
    const SoundShape clamped = shape.Clamped();
    // Compared after clamping, so an out-of-range request that ends at the current shape costs no
    // repaste.
    if (clamped == Shape_) return;
    // Out of the loop with the sample the notes were pasted with, back in with the new one;
    // every note keeps its flags and applied values, so a muted proposal stays muted.
    RepasteApplied(true);
    Shape_ = clamped;
    reshape();
    RepasteApplied(false);
}

void clsTrack::setShapeField(int16_t SoundShape::*field, int16_t v) {
    // Changes one field of a copy and hands the whole shape to setShape, so a single field gets
    // the same clamping and repasting.
    SoundShape shape = Shape_;
    shape.*field = v;
    setShape(shape);
}

// ---- Notes ---------------------------------------------------------------------------

clsNoteInfo& clsTrack::Note(int Index) const {
    // Notes are numbered from 1: Note(1) is the first element, and 0 or anything past the count
    // throws.
    if (Index < 1 || Index > int(ExistingNotes_.size()))
        throw NoteIndexError("there is no note " + std::to_string(Index));
    return *ExistingNotes_[size_t(Index - 1)];
}

void clsTrack::DumpNotes(NoteGrid& PosDisplay, const clsSongStructure& Song) const {
    for (const auto& note : ExistingNotes_)
        if (!note->IsMutant())
            PosDisplay.AddNote(*note, Song.Bars(), Song.BeatsPerBar(), Song.TicksPerBeat(), false, false);
}

void clsTrack::RemoveNotes(NoteGrid& PosDisplay, const clsSongStructure& Song) const {
    // Makes the same calls as DumpNotes except for the last argument. Mutants are skipped in both,
    // so what one puts on the grid the other takes off.
    for (const auto& note : ExistingNotes_)
        if (!note->IsMutant())
            PosDisplay.AddNote(*note, Song.Bars(), Song.BeatsPerBar(), Song.TicksPerBeat(), false, true);
}

void clsTrack::SelectAllMutants() {
    // Clearing the flag turns proposals into ordinary notes, which DumpNotes, SaveObject and
    // Duplicate then include. The loop is not touched.
    for (auto& note : ExistingNotes_) note->setIsMutant(false);
}

clsNoteInfo* clsTrack::MutantNote() const {
    // Searches from the end, so when several mutants exist the one latest in the list is returned;
    // null means there is none.
    for (auto it = ExistingNotes_.rbegin(); it != ExistingNotes_.rend(); ++it)
        if ((*it)->IsMutant()) return it->get();
    return nullptr;
}

// Fits the notes to a new shape. Notes on beats or ticks that no longer exist are erased, while a
// root bar past the end is halved until it fits: bar 4 in a three-bar loop becomes bar 2.
void clsTrack::VerifyNotes(int16_t bars, int16_t beats, int16_t ticks) {
    // Halving stops only once the bar is within the count. A negative count would never be
    // reached, since 0 halved stays 0.
    if (bars < 1) bars = 1;
    // Runs backwards so that erasing a note does not shift the ones still to be visited.
    for (size_t i = ExistingNotes_.size(); i-- > 0;) {
        clsNoteInfo& note = *ExistingNotes_[i];
        if (note.Beat() > beats || note.Tick() > ticks) {
            // Unlike RemoveNoteByIndex, this does not paste the note out of the loop, so its sound
            // stays in any loop that already holds it.
            ExistingNotes_.erase(ExistingNotes_.begin() + std::ptrdiff_t(i));
            continue;
        }
        while (note.RootBar() > bars) note.setRootBar(int16_t(note.RootBar() / 2));
    }
}

void clsTrack::RemoveNoteByIndex(int Index) {
    clsNoteInfo& note = Note(Index);
    // Pasting with the negated applied volume cancels what was mixed in. The applied values are
    // used because the note's own volume or pan may have changed since. This has to come before
    // the erase, which destroys the note.
    if (IsAdded_ && note.IsApplied()) PasteNote(note, -note.AppliedVolume(), note.AppliedPan());
    ExistingNotes_.erase(ExistingNotes_.begin() + (Index - 1));
}

clsNoteInfo& clsTrack::AddNoteByPos(int16_t Bar, int16_t Beat, int16_t Tick, float sVolume, float sPan,
                                    float sPitchRatio, bool AllBars, bool IsMutant, bool AllBeats,
                                    bool AllTicks, int NotePosition, float NormPos, int16_t RepeatSwing) {
    const int count = int(ExistingNotes_.size());
    if (NotePosition < 0 || NotePosition > count + 1)
        throw NoteIndexError("a new note cannot become note " + std::to_string(NotePosition) + " of " +
                             std::to_string(count));
    // SaveObject writes the note count as a 16-bit number, so the list must not outgrow it.
    if (count >= std::numeric_limits<int16_t>::max())
        throw OverflowError("overflow: a layer holds at most 32767 notes");

    // The note is built and checked outside the list; if anything throws before the insertion, the
    // layer's notes are unchanged.
    auto created = std::make_unique<clsNoteInfo>();
    created->setRootBar(Bar);
    created->setBeat(Beat);
    created->setTick(Tick);
    created->setVolume(sVolume);
    created->setPan(sPan);
    created->setPitchRatio(sPitchRatio);
    created->setAllBars(AllBars);
    created->setIsMutant(IsMutant);
    created->setAllBeats(AllBeats);
    created->setAllTicks(AllTicks);
    created->setNormPos(NormPos);
    // Zero means no swing was given, and the new note keeps its own default.
    if (RepeatSwing != 0) created->setRepeatSwing(RepeatSwing);
    if (IsAdded_)
        checkPaste(*created, appliedVolumeFor(Volume_, sVolume), appliedPanFor(sPan, panWindowFor(Pan_)));

    // Position 0 appends; otherwise the new note takes the given number and later ones move up.
    // With three notes, 0 and 4 both append, and 1 puts it first.
    size_t at = NotePosition == 0 ? size_t(count) : size_t(NotePosition - 1);
    // The list holds pointers, so the returned reference stays valid when other notes are inserted
    // or removed, until this note itself goes.
    clsNoteInfo& note = **ExistingNotes_.insert(ExistingNotes_.begin() + std::ptrdiff_t(at), std::move(created));
    if (IsAdded_) ApplyNote(note);
    return note;
}

// ---- Sample --------------------------------------------------------------------------

std::string SampleRefusalText(int32_t code) {
    // Each text finishes the sentence convertImage builds after "cannot be played:", which is why
    // none has a capital or a full stop.
    switch (code) {
    case MIXCORE_WAV_NOT_PCM: return "it is not plain PCM sound";
    case MIXCORE_WAV_BAD_RIFF_SIZE: return "its RIFF size does not match the file";
    case MIXCORE_WAV_BAD_CHANNELS: return "it has neither one nor two channels";
    case MIXCORE_WAV_BAD_RATE: return "its sample rate is not one Tabulon plays";
    case MIXCORE_WAV_BAD_BITS: return "its sample size is neither 8 nor 16 bits";
    case MIXCORE_WAV_BAD_BLOCK_ALIGN:
    case MIXCORE_WAV_BAD_BYTE_RATE: return "its format header contradicts itself";
    case MIXCORE_WAV_NOT_RIFF: return "it is not a WAV file (no RIFF header)";
    case MIXCORE_WAV_NOT_WAVE: return "it is a RIFF file but not a WAV sound";
    case MIXCORE_WAV_NOT_FMT: return "its format chunk is missing";
    case MIXCORE_WAV_BAD_FMT_SIZE: return "its format chunk has the wrong size";
    case MIXCORE_WAV_TRUNCATED: return "the sound ends before its data does";
    case MIXCORE_WAV_TOO_LARGE: return "it is too large to play";
    default: return "the sound reader refused it (code " + std::to_string(code) + ")";
    }
}

// Replaces the layer's sample only once the whole image has been converted. A refused image shows
// a message and leaves the old sample in place. The source fields are left to the callers.
bool clsTrack::convertImage(const uint8_t* image, int64_t length, const std::string& soundName) {
    PreparedSample sample;
    int32_t rc = prepareSample(image, length, sample);
    if (rc != MIXCORE_WAV_OK) {
        const std::string sound = "the sound " + quotedFromFile(soundName);
        const std::string subject =
            MessageSubject_.empty() ? "The sound " + quotedFromFile(soundName) : MessageSubject_ + ": " + sound;
        showMessage(subject + " cannot be played: " + SampleRefusalText(rc) + ".");
        return false;
    }
    // Taken before the data is moved into the shared buffer.
    SampleCount_ = int32_t(sample.data.size());
    SampleChannels_ = sample.channels;
    SampleData_ = std::make_shared<const std::vector<int16_t>>(std::move(sample.data));
    // The shaped data still belongs to the previous sample until this runs.
    reshape();
    return true;
}

bool clsTrack::LoadTrackWave(const std::string& FilePath, bool FromResource) {
    std::shared_ptr<const std::vector<uint8_t>> fileImage;
    if (FromResource) {
        std::string key = trimBlanks(FilePath);
        std::span<const uint8_t> image = resources().FindWave(key);
        // A missing resource throws, while one that exists but cannot be played shows a message
        // and returns false.
        if (image.empty()) throw ResourceMissingError("there is no built-in instrument " + quotedFromFile(key));
        if (!convertImage(image.data(), int64_t(image.size()), key)) return false;
    } else {
        // The file's original bytes are kept alongside the converted sample and become the
        // imported image once conversion succeeds.
        auto image = std::make_shared<const std::vector<uint8_t>>(readWaveFile(FilePath));
        if (!convertImage(image->data(), int64_t(image->size()), fileNameOf(FilePath))) return false;
        fileImage = std::move(image);
    }
    // The source fields change only from here on, after every throw or refusal above, so a failed
    // load leaves the layer describing the sound it still holds.
    SourcePath_ = padToWidth(FilePath, kSourceWidth);
    // -1 marks a built-in sound and 0 a file; elsewhere the tests are only for zero or not zero.
    SourceType_ = FromResource ? -1 : 0;
    if (!FromResource) BankIndex_ = 0;
    // Null for a built-in sound, which drops the image of any file loaded before.
    ImportedImage_ = std::move(fileImage);
    SampleLoaded_ = true;
    return true;
}

// Ends in the same state as LoadTrackWave with a file, but takes the bytes from memory and shares
// them instead of reading the disk.
bool clsTrack::LoadTrackImage(const std::string& FilePath, std::shared_ptr<const std::vector<uint8_t>> image) {
    if (!image) throw SampleFileError("no image of " + FilePath);
    if (!convertImage(image->data(), int64_t(image->size()), fileNameOf(FilePath))) return false;
    SourcePath_ = padToWidth(FilePath, kSourceWidth);
    SourceType_ = 0;
    BankIndex_ = 0;
    ImportedImage_ = std::move(image);
    SampleLoaded_ = true;
    return true;
}

bool clsTrack::LoadTrackInternal(RhythmFile& file, int32_t WaveStart, int32_t WaveSize) {
    // Sets neither path nor source type: OpenObject has already filled both when it gets here
    // through loadFromBank.
    file.seek(WaveStart);
    auto image = std::make_shared<const std::vector<uint8_t>>(file.readBytes(WaveSize));
    if (!convertImage(image->data(), int64_t(image->size()), SourcePath_)) return false;
    ImportedImage_ = std::move(image);
    SampleLoaded_ = true;
    return true;
}

std::vector<int16_t> clsTrack::PreviewData() const {
    if (!SampleLoaded_ || !ShapedData_ || ShapedData_->empty()) return {};
    const int32_t count = ShapedCount();
    // The first call, without an output buffer, only asks how many values the preview needs; the
    // second fills a buffer of that size. A negative answer yields an empty preview rather than a
    // huge allocation.
    const int32_t values = preview_note(ShapedData_->data(), count, ShapedChannels_, nullptr);
    std::vector<int16_t> preview(size_t(std::max(values, 0)));
    if (values > 0) preview_note(ShapedData_->data(), count, ShapedChannels_, preview.data());
    return preview;
}

void clsTrack::PlayBuffer() {
    if (!SampleLoaded_ || !SampleData_) return;
    // The engine reads the preview data while it plays; keep the last preview alive until
    // the next one replaces it (starting one stops the previous one).
    static std::shared_ptr<const std::vector<int16_t>> previewing;
    auto data = std::make_shared<const std::vector<int16_t>>(PreviewData());
    if (data->empty()) return;
    // The kept buffer is replaced only after the engine has accepted the new one. It is shared by
    // all layers, so a preview of one layer takes the place of another's.
    if (play_buffer(data->data(), int32_t(data->size()), 2) != 0)
        showMessage("Couldn't open wave output device.");
    else
        previewing = std::move(data);
}

// ---- Document records ------------------------------------------------------------

void clsTrack::OpenObject(RhythmFile& file) {
    // The reads follow the order in which SaveObject writes, and the whole header must be consumed
    // before the note records.
    float volume = file.readFloat();
    float pan = file.readFloat();
    int16_t length = file.readInt16();
    int16_t distortion = file.readInt16();
    int16_t chorus = file.readInt16();
    int16_t noiseReduction = file.readInt16();
    int16_t sourceType = file.readInt16();
    // Values the program never writes (out of range, not a number) are brought into range
    // so that mixing never hands the engine an impossible volume or pan.
    Volume_ = clampVolume(volume);
    Pan_ = clampPan(pan);
    // The sound design is in place before the sample loads, which shapes it.
    Shape_ = SoundShape{length, distortion, chorus, noiseReduction}.Clamped();
    reshape();
    SourceType_ = sourceType;

    // Set before the sound loads, because LoadTrackInternal names the sound by this path if it has
    // to report a refusal.
    SourcePath_ = padToWidth(file.readText(kSourceWidth), kSourceWidth);
    if (SourceType_ != 0) {
        LoadTrackWave(SourcePath_, true);
        file.readInt32();  // the bank number of a built-in layer means nothing
    } else {
        BankIndex_ = file.readInt32();
        // The bank lies elsewhere in the file, so the position is saved here and restored
        // afterwards for the note count that follows.
        const int64_t resume = file.position();
        loadFromBank(file, BankIndex_);
        file.seek(resume);
    }

    int16_t count = file.readInt16();
    if (count < 0) throw FormatError("a layer cannot hold " + std::to_string(count) + " notes");
    // Checked before reserving memory, so a false count is refused at once. The product is formed
    // in 64 bits and cannot overflow.
    if (int64_t(count) * clsNoteInfo::kRecordSize > file.remaining())
        throw FormatError("a layer claims " + std::to_string(count) + " notes but the file ends before them");
    // Notes are collected in a local list and swapped in only when all have been read, so a bad
    // record leaves the previous list standing.
    NoteList notes;
    notes.reserve(size_t(count));
    for (int16_t i = 0; i < count; ++i) {
        auto note = std::make_unique<clsNoteInfo>();
        note->OpenObject(file);
        notes.push_back(std::move(note));
    }
    ExistingNotes_ = std::move(notes);
    IsAdded_ = false;  // nothing of this layer is in the master loop yet
}

void clsTrack::loadFromBank(RhythmFile& file, int32_t entry) {
    // The bank index: its position at byte 1, the entry count there, then 8 bytes a entry.
    file.seek(1);
    const int64_t indexPos = file.readInt32();
    // File positions count from 1, and the last byte of the 4-byte entry count must still be
    // inside. In a 100-byte file the index can start no later than 97.
    if (indexPos < 1 || indexPos + 3 > file.size())
        throw FormatError("the sample bank index lies outside the file");
    file.seek(indexPos);
    const int32_t entries = file.readInt32();
    if (entry < 1 || entry > entries)
        throw FormatError("the sample bank has no entry " + std::to_string(entry));
    // Entries follow the 4-byte count: entry 1 lies at indexPos + 4, entry 2 at indexPos + 12. The
    // 64-bit arithmetic keeps a large entry number from overflowing.
    const int64_t entryPos = indexPos + 8 * int64_t(entry) - 4;
    if (entryPos + 7 > file.size()) throw FormatError("sample bank entry lies outside the file");
    file.seek(entryPos);
    const int32_t blockPos = file.readInt32();
    const int32_t blockLength = file.readInt32();
    // The last byte of a block is at blockPos - 1 + blockLength. In a 100-byte file a block at 50
    // may be 51 bytes long, since 49 + 51 = 100. An empty block passes.
    if (blockPos < 1 || blockLength < 0 || int64_t(blockPos) - 1 + blockLength > file.size())
        throw FormatError("sample bank block lies outside the file");
    if (!LoadTrackInternal(file, blockPos, blockLength)) {
        // A block the engine rejects still belongs to the document: the layer keeps its
        // bytes, so saving the rhythm gives them back rather than anything found on disk.
        file.seek(blockPos);
        // The bytes are read again because LoadTrackInternal keeps them only when the sound is
        // accepted, and its read has moved the position.
        ImportedImage_ = std::make_shared<const std::vector<uint8_t>>(file.readBytes(blockLength));
    }
}

void clsTrack::SaveObject(RhythmFile& file, std::vector<std::string>& BankCollector) {
    file.writeFloat(Volume_);
    file.writeFloat(Pan_);
    file.writeInt16(Shape_.Length);
    file.writeInt16(Shape_.Distortion);
    file.writeInt16(Shape_.Chorus);
    file.writeInt16(Shape_.NoiseReduction);
    file.writeInt16(SourceType_);

    int32_t bankNumber = 0;
    if (SourceType_ != 0) {
        file.writeText(SourcePath_, kSourceWidth);
    } else {
        std::string path = trimTrailingBlanks(SourcePath_);
        // The document stores just the file name, while the full path goes to the collector.
        file.writeText(FileNameOf(path), kSourceWidth);
        BankCollector.push_back(path);
        // The number is the size after adding, so the first collected file is entry 1, matching
        // the numbering loadFromBank expects. Two layers using the same file get an entry each;
        // built-in layers write 0.
        bankNumber = int32_t(BankCollector.size());
    }
    SavedBankNumber_ = bankNumber;
    file.writeInt32(bankNumber);

    // The count precedes the records, so notes are counted first. Both loops apply the same mutant
    // test and must stay alike, or the reader would lose its place.
    int16_t kept = 0;
    for (const auto& note : ExistingNotes_)
        if (!note->IsMutant()) ++kept;
    file.writeInt16(kept);
    for (const auto& note : ExistingNotes_)
        if (!note->IsMutant()) note->SaveObject(file);
}

void clsTrack::setNotes(const std::vector<clsNoteInfo>& notes) {
    ExistingNotes_.clear();
    for (const clsNoteInfo& note : notes) {
        auto copy = std::make_unique<clsNoteInfo>(note);
        // A copied flag would claim that the new note is already in the loop, and removing it
        // later would subtract sound that was never added.
        copy->setIsApplied(false);
        ExistingNotes_.push_back(std::move(copy));
    }
}

std::vector<clsNoteInfo> clsTrack::NoteCopies() const {
    std::vector<clsNoteInfo> copies;
    copies.reserve(ExistingNotes_.size());
    // Copies every note as it stands, mutants and applied flags included; setNotes clears the
    // applied flag when they come back.
    for (const auto& note : ExistingNotes_) copies.push_back(*note);
    return copies;
}

// The buffers are shared, not copied, so taking a snapshot is cheap. The shape is not part of it.
clsTrack::Sound clsTrack::CurrentSound() const {
    return Sound{SampleData_, SampleChannels_, SampleCount_, SourcePath_, SourceType_,
                 BankIndex_, ImportedImage_, SampleLoaded_};
}

// Does not repaste notes as setShape does. Notes already in the loop were mixed with the old
// sound, and that sound is needed to take them out again.
void clsTrack::setSound(const Sound& sound) {
    SampleData_ = sound.Data;
    SampleChannels_ = sound.Channels;
    SampleCount_ = sound.Count;
    SourcePath_ = sound.SourcePath;
    SourceType_ = sound.SourceType;
    BankIndex_ = sound.BankIndex;
    ImportedImage_ = sound.Image;
    SampleLoaded_ = sound.Loaded;
    reshape();  // the layer's shape applies to whichever sound it holds
}

std::unique_ptr<clsTrack> clsTrack::Duplicate() const {
    auto copy = std::make_unique<clsTrack>();
    // The copy starts outside the master loop, whatever the state of the original.
    copy->IsAdded_ = false;
    copy->SongStructure_ = SongStructure_;
    copy->StatusBar_ = StatusBar_;
    copy->Messages_ = Messages_;
    copy->Resources_ = Resources_;
    copy->Volume_ = Volume_;
    copy->Pan_ = Pan_;
    // Set before setSound, whose call to reshape needs the shape in place.
    copy->Shape_ = Shape_;
    copy->setSound(CurrentSound());
    // Proposals stay with the original; just the ordinary notes go into the copy.
    std::vector<clsNoteInfo> kept;
    for (const auto& note : ExistingNotes_)
        if (!note->IsMutant()) kept.push_back(*note);
    copy->setNotes(kept);
    return copy;
}

}  // namespace tabulon
