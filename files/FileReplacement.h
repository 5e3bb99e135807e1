// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing a file so that readers only ever see the old content or the complete new one:
// the new bytes go to a temporary file in the folder of the file they replace, which is
// renamed over it once complete. A failure removes the temporary file and leaves the
// target untouched.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

// A new version of target being written. Target is followed through symbolic links to the
// file they name, so a linked document is updated where it really is and the link stays.
// The temporary file has a short name of our own (".tabulon-" + six letters + ".tmp") in
// that file's folder, readable by its owner only until commit, and locked while it lives;
// creating one first removes every stale temporary of that pattern there (unlocked, ours
// and more than a minute old), left by a save that was killed.
class FileReplacement {
public:
    // Throws std::runtime_error naming target and the cause the system gives
    // ("cannot write /x/doc.tbn: Permission denied"), also when target is a folder, a
    // device or a pipe, which a plain file must never replace.
    explicit FileReplacement(const std::string& target);
    // Without a commit the temporary file is removed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The open temporary file, for writing; it stays open until commit.
    int descriptor() const { return fd_; }
    const std::string& temporaryPath() const { return temporary_; }
    // The file that will be replaced (target with its links followed).
    const std::string& realTarget() const { return real_; }

    // Gives the temporary file the permissions (and owner and group, where allowed) of the
    // file it replaces, or those of any new file; flushes it to the disk, renames it over
    // the real target and flushes the folder. Returns a note for the user when the
    // replaced file had other names (hard links), which keep the old content; else "".
    // Throws std::runtime_error naming target; target is then unchanged.
    std::string commit();

private:
    [[noreturn]] void fail(const std::string& what, int err);

    std::string target_;
    std::string real_;
    std::string temporary_;
    int fd_ = -1;
    bool existed_ = false;
    bool committed_ = false;
};

// The file path names once symbolic links are followed (relative links read from the
// link's folder); path itself when it is no link. A dangling link gives the path it points
// to. Throws std::runtime_error naming path for a loop of links.
std::string followLinks(const std::string& path);

// True for a file name of the pattern FileReplacement gives its temporary files.
bool isOurTemporaryName(const std::string& name);

// Deletes path, ignoring every error (also a missing file).
void KillFile(const std::string& path);

// Writes count bytes to path through a FileReplacement. Throws std::runtime_error naming
// path and the cause the system gives; path is then untouched and the temporary file gone.
// Returns the note of FileReplacement::commit.
std::string writeFileReplacing(const std::string& path, const uint8_t* data, int64_t count);

// Writes an export to path, which must not be the file input names (by device and inode;
// input may be empty). A device, pipe or terminal there is written to directly and never
// replaced; any other path is replaced through writeFileReplacing, following links.
// Throws std::runtime_error naming path.
void writeOutputFile(const std::string& path, const uint8_t* data, int64_t count, const std::string& input = "");

// Throws std::runtime_error when output names the same file as input (by device and inode,
// links followed), before any work is done for it.
void refuseOutputThatIsInput(const std::string& input, const std::string& output);

}  // namespace tabulon
