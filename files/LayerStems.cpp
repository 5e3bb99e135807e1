// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerStems.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ExportFiles.h"
#include "FileReplacement.h"
#include "MidiExport.h"
#include "WavExport.h"
#include "WaveResources.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// Takes every heard layer but one (and the beat clicks) out of the loop for its lifetime.
class LayerAlone {
public:
    // layers is kept as a span, not copied, so the caller's array must outlive this object.
    // clicks_ is read before the clicks are switched off, which lets restore() switch them on
    // again only if they were on.
    LayerAlone(clsSongStructure& song, std::span<const LayerToSave> layers, std::size_t keep)
        : song_(song), layers_(layers), keep_(keep), clicks_(song.MetronomeOn()) {
        if (clicks_) song_.setMetronomeOn(false);
        try {
            // taken_ moves past a layer only once its paste is out. If RepasteApplied throws at
            // index 2, taken_ is still 2 and restore() puts back indexes 1 and 0 only.
            for (; taken_ < layers_.size(); ++taken_)
                if (taken_ != keep_ && isHeard(layers_[taken_])) layers_[taken_].Track->RepasteApplied(true);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the layers
            // already taken out must go back in here.
            restore();
            throw;
        }
    }
    ~LayerAlone() { restore(); }
    LayerAlone(const LayerAlone&) = delete;
    LayerAlone& operator=(const LayerAlone&) = delete;

private:
    void restore() {
        // Pastes that went in once go in again: the checks passed for them already.
        for (; taken_ > 0; --taken_) {
            const std::size_t i = taken_ - 1;
            // The constructor's test picks the layers again, so a strip's mute or a track's added
            // state must not change while this object lives, or a layer would stay out of the
            // loop.
            if (i != keep_ && isHeard(layers_[i])) layers_[i].Track->RepasteApplied(false);
        }
        if (clicks_) song_.setMetronomeOn(true);
        clicks_ = false;
    }

    clsSongStructure& song_;
    std::span<const LayerToSave> layers_;
    std::size_t keep_;
    bool clicks_;
    std::size_t taken_ = 0;
};

std::string twoDigits(int number) {
    char text[16];
    // Pads to at least two digits: 7 gives "07", 12 stays "12" and 123 stays "123".
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// A WAV image of passes passes: passes - 1 times the data of before (a pass that another
// follows), then the data of last, with the header's sizes to match. Both hold one pass of
// CD quality, whose data size is even.
std::vector<uint8_t> passesOf(const ExportImage& before, const ExportImage& last, int passes) {
    constexpr std::size_t kHeader = 44;
    // Images of different sizes, or too short for a header, are not joined: the result is then the
    // last pass alone.
    if (last.size() < kHeader || before.size() != last.size())
        return std::vector<uint8_t>(last.data(), last.data() + last.size());
    const uint64_t data = last.size() - kHeader;
    const uint64_t total = data * uint64_t(passes);
    // The header stores sizes in 32 bits. Limiting the whole file keeps both sizes written below
    // in range.
    if (kHeader + total > UINT32_MAX) throw std::runtime_error("the loop is too long for that many passes");
    std::vector<uint8_t> out(last.data(), last.data() + kHeader);
    out.reserve(std::size_t(kHeader + total));
    for (int p = 1; p < passes; ++p) out.insert(out.end(), before.data() + kHeader, before.data() + before.size());
    out.insert(out.end(), last.data() + kHeader, last.data() + last.size());
    // Writes the lowest byte first, as WAV stores its numbers: 2000 (0x7D0) becomes D0 07 00 00.
    const auto put32 = [&](std::size_t at, uint64_t value) {
        for (int b = 0; b < 4; ++b) out[at + b] = uint8_t(value >> (8 * b));
    };
    // Offset 40 holds the data size; offset 4 holds the size of everything after the first 8
    // bytes, 44 - 8 = 36 more than the data. Two passes of 1000 bytes give 2000 and 2036.
    put32(40, total);
    put32(4, total + 36);
    return out;
}

// Removes what a failed stem export wrote.
class StemCleanup {
public:
    explicit StemCleanup(std::string folder, bool madeFolder) : folder_(std::move(folder)), madeFolder_(madeFolder) {}
    ~StemCleanup() {
        // Unless finish() was called, the files go first and then the folder, because rmdir
        // removes only an empty one. A folder that was there before the export stays.
        if (done_) return;
        for (const std::string& name : written_) KillFile(folder_ + "/" + name);
        if (madeFolder_) ::rmdir(folder_.c_str());
    }
    void add(const std::string& name) { written_.push_back(name); }
    void finish() { done_ = true; }
    const std::vector<std::string>& written() const { return written_; }

private:
    std::string folder_;
    bool madeFolder_;
    bool done_ = false;
    std::vector<std::string> written_;
};

}  // namespace

bool isHeard(const LayerToSave& layer) {
    // Track may be null, which counts as not heard, so it is tested before anything is called
    // through it.
    return layer.Track != nullptr && layer.Track->IsAdded() && !layer.Strip.Muted;
}

std::string layerName(const LayerToSave& layer, int number) {
    std::string name = layer.Strip.TrackName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (layer.Track != nullptr && layer.Track->SourceType() != 0) {
        const std::string_view caption = instrumentCaption(name);
        if (!caption.empty()) name = std::string(caption);
    }
    // Leading blanks go only after the caption lookup. A name of nothing but blanks ends up empty
    // and takes the number: "Layer 3" for 3.
    std::size_t start = name.find_first_not_of(' ');
    name = start == std::string::npos ? std::string() : name.substr(start);
    return name.empty() ? "Layer " + std::to_string(number) : name;
}

std::vector<uint8_t> renderLayerStem(clsSongStructure& song, std::span<const LayerToSave> layers,
                                     std::size_t index, float scale, int passes) {
    // A layer that is not heard is not in the loop: its stem is silent.
    LayerAlone alone(song, layers, index);
    const ExportImage last = renderPartImage(ExportQuality::CD, MixPart::Dry, scale);
    if (passes <= 1) return std::vector<uint8_t>(last.data(), last.data() + last.size());
    // The false asks for a pass that another follows. It is rendered once and repeated by
    // passesOf: three passes are before, before, last.
    const ExportImage before = renderPartImage(ExportQuality::CD, MixPart::Dry, scale, false);
    return passesOf(before, last, passes);
}

std::vector<uint8_t> layerMidiFile(const clsSongStructure& song, const LoopInfo& info,
                                   std::span<const LayerToSave> layers, std::size_t index) {
    // index must be below layers.size(). As the only layer given, a built-in instrument also gets
    // its pan sent, which buildMidiFile leaves out when several share the drum channel.
    return buildMidiFile(song, info, layers.subspan(index, 1));
}

std::string stemFolderRefusal(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return folder + ": not a folder";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return folder + ": " + std::strerror(errno);
    bool empty = true;
    // Folders list themselves and their parent as "." and "..", so these do not count; any other
    // entry does, hidden files included.
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) empty = false;
    ::closedir(dir);
    return empty ? std::string() : folder + ": the folder is not empty";
}

std::vector<std::string> writeStems(const std::string& folder, clsSongStructure& song, const LoopInfo& info,
                                    std::span<const LayerToSave> layers, bool reverbOn) {
    const std::string refusal = stemFolderRefusal(folder);
    if (!refusal.empty()) throw std::runtime_error("cannot write stems into " + refusal);
    struct stat existing {};
    // A failing stat means a missing folder here, as stemFolderRefusal has just refused the other
    // causes.
    const bool madeFolder = ::stat(folder.c_str(), &existing) != 0;
    // mkdir makes the last level of the path only, so the parent folder must exist.
    if (madeFolder && ::mkdir(folder.c_str(), 0777) != 0)
        throw std::runtime_error("cannot write " + folder + ": " + std::strerror(errno));
    // From here on, an exception from a render or a write removes what this call wrote.
    StemCleanup cleanup(folder, madeFolder);
    auto write = [&](const std::string& name, const uint8_t* data, std::size_t size) {
        writeOutputFile(folder + "/" + name, data, int64_t(size));
        // Recorded only after the write has returned, so cleanup deletes just the files that were
        // completed.
        cleanup.add(name);
    };

    // The mix first: rendering it works out the output scale every stem shares.
    {
        const ExportImage mix = renderExportImage(ExportQuality::CD);
        write("Mix.wav", mix.data(), mix.size());
    }
    const float scale = mixOutputScale();
    if (reverbOn) {
        const ExportImage reverb = renderPartImage(ExportQuality::CD, MixPart::Reverb, scale);
        write("Reverb.wav", reverb.data(), reverb.size());
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!isHeard(layers[i])) continue;
        // Counts the layers that are skipped too: with layer 2 of 3 muted, the files are numbered
        // 01 and 03.
        const int number = int(i) + 1;
        const std::vector<uint8_t> stem = renderLayerStem(song, layers, i, scale);
        write(safeFileName(twoDigits(number) + " " + layerName(layers[i], number)) + ".wav", stem.data(),
              stem.size());
    }
    const std::vector<uint8_t> midi = buildMidiFile(song, info, layers);
    write("Mix.mid", midi.data(), midi.size());
    // Comes after the last write, so a failure in the MIDI file still removes the WAV files.
    cleanup.finish();
    return cleanup.written();
}

}  // namespace tabulon
