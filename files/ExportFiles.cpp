// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FileReplacement.h"
#include "LoopInfo.h"
#include "clsSongStructure.h"

namespace tabulon {

namespace {

// Builds names for exported files and writes them without replacing what is there. loopExportName
// makes a readable name from a rhythm, safeFileName makes a name portable, and exportsFolder gives
// the destination. writeExportFile then tries numbered names in turn, writing the bytes once to a
// temporary file and linking that to the first free name. The temporary must be finished before
// the link, because the file is visible under its final name from that moment.
constexpr std::size_t kLongestName = 180;

// The length of the UTF-8 character at text[i], 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte such as 0x80 matches no case and gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Must come before the loop, which would otherwise read past the end of a character cut short.
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    if (length == 2 && lead < 0xC2) return 0;  // overlong
    return length;
}

bool refusedCharacter(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and pass for
    // control characters. The first test also catches the zero byte, which strchr would find as
    // its terminator.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

bool reservedDeviceName(std::string_view name) {
    // The part before the first dot counts ("nul.txt" is reserved too).
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    // The comparison ignores case: "com1.mid" gives the stem "COM1" and is reserved, while "COM10"
    // has five characters and is not.
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
    for (std::string_view r : plain)
        if (stem == r) return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

// Text made only of blanks and dots comes back empty, so callers put their own fallback in place.
std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '.')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '.')) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

// Whether path holds exactly bytes.
bool holdsBytes(const std::string& path, std::span<const uint8_t> bytes) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as different, which sends writeExportFile on to the next
    // number.
    if (!in) return false;
    std::vector<char> held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return held.size() == bytes.size() && std::memcmp(held.data(), bytes.data(), bytes.size()) == 0;
}

// Makes folder and the folders above it; a failure names target, the file to be written.
void makeFolders(const std::string& folder, const std::string& target) {
    // Starts at 1 so that a leading slash is not taken for a folder: "/a/b" makes "/a", then
    // "/a/b".
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) throw std::runtime_error(failure(target, errno));
    }
    // EEXIST was accepted above even for a plain file, so the last part is checked here to be a
    // folder.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw std::runtime_error(failure(target, errno));
    if (!S_ISDIR(info.st_mode)) throw std::runtime_error(failure(target, ENOTDIR));
}

// Writes bytes to a new temporary file beside target, with the permissions of any new
// file. It is never committed over anything: it goes in under a free name by a link (or a
// rename), and is removed with the returned object.
std::unique_ptr<FileReplacement> writeTemporary(const std::string& target, std::span<const uint8_t> bytes) {
    auto temporary = std::make_unique<FileReplacement>(target);
    const int fd = temporary->descriptor();
    int error = 0;
    std::size_t done = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is reported as a full disk; otherwise the loop would never
        // end.
        if (n <= 0) error = n < 0 ? errno : ENOSPC;
        else done += std::size_t(n);
    }
    // The umask can only be read by setting it, so it is put back at once. With 022 the file gets
    // 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (error == 0 && ::fchmod(fd, 0666 & ~mask) != 0) error = errno;
    // Flushed before the file gets its final name, so that a write error found late still stops
    // the export.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error != 0) throw std::runtime_error(failure(target, error));
    return temporary;
}

}  // namespace

std::string safeFileName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = utf8Length(name, i);
        if (length == 0 || (length == 1 && refusedCharacter(name[i]))) {
            out += '_';
            // Broken UTF-8 is skipped one byte at a time, so a good character right after it is
            // still recognised.
            i += length == 0 ? 1 : length;
            continue;
        }
        // Stops before a character that would not fit whole: 179 bytes plus a two-byte one would
        // make 181.
        if (out.size() + length > kLongestName) break;
        out.append(name.substr(i, length));
        i += length;
    }
    // Trimming follows the cut, which may leave a blank or dot at the end, and precedes the device
    // name test, since " nul" becomes reserved only once trimmed.
    out = trimmed(out);
    if (out.empty()) return "_";
    if (reservedDeviceName(out)) out.insert(0, "_");
    return out;
}

std::string loopExportName(const LoopInfo& info, const clsSongStructure& song, int passes) {
    std::string title = trimmed(info.Title());
    if (title.empty()) title = "Untitled";
    // Counts the bars of the whole export: a 2-bar song with 4 passes gives "8 bars".
    const long bars = long(song.Bars()) * passes;
    return title + " " + std::to_string(song.Tempo()) + " BPM " + std::to_string(bars) + (bars == 1 ? " bar" : " bars");
}

std::string exportsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/tabulon/exports";
}

std::string writeExportFile(const std::string& folder, const std::string& fileName, std::span<const uint8_t> bytes) {
    makeFolders(folder, folder + "/" + fileName);
    const std::size_t dot = fileName.rfind('.');
    // Only the last dot splits the name: "loop.mid" leads to "loop (2).mid". A name whose only dot
    // comes first, such as ".loop", has no extension.
    const std::string stem = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::string extension = stem.size() == fileName.size() ? std::string() : fileName.substr(dot);
    std::unique_ptr<FileReplacement> temporary;
    for (int number = 1;; ++number) {
        const std::string path =
            folder + "/" + (number == 1 ? fileName : stem + " (" + std::to_string(number) + ")" + extension);
        struct stat info {};
        // lstat does not follow links, so even a dangling symbolic link counts as a name in use.
        if (::lstat(path.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode) && holdsBytes(path, bytes)) return path;
            continue;
        }
        // Made at the first free name and kept for later rounds. On return its destructor removes
        // the temporary name; the linked file stays.
        if (!temporary) temporary = writeTemporary(path, bytes);
        const std::string& written = temporary->temporaryPath();
        // A link appears whole and never replaces a file that came in the meantime.
        if (::link(written.c_str(), path.c_str()) == 0) return path;
        const int error = errno;
        // Another program took the name since the check, so the loop looks at it again under the
        // next number.
        if (error == EEXIST) continue;
        // A file system without links: a rename that would replace nothing, checked just before.
        if ((error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) && ::lstat(path.c_str(), &info) != 0 &&
            std::rename(written.c_str(), path.c_str()) == 0)
            return path;
        throw std::runtime_error(failure(path, error));
    }
}

}  // namespace tabulon
