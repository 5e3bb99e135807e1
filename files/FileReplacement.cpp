// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileReplacement.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulon {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".tabulon-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kTemporaryLetters = 6;
// A temporary file this old whose lock nobody holds belongs to a save that was killed. The
// age covers the moment between creating a temporary file and locking it.
constexpr int kStaleSeconds = 60;

std::string folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string describeErrno(int err) { return std::strerror(err); }

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Removes the temporary files of killed saves from folder; never a file of another name,
// of another owner, one in use or one just made.
void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isOurTemporaryName(name)) continue;
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_mtime < now - kStaleSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The permissions a new file gets from the umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // a folder that cannot be flushed keeps the rename all the same
    ::close(fd);
}

void writeAll(int fd, const uint8_t* data, int64_t count, const std::string& path) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write " + path + ": " + describeErrno(errno));
        }
        done += n;
    }
}

}  // namespace

bool isOurTemporaryName(const std::string& name) {
    const size_t length = kTemporaryPrefix.size() + kTemporaryLetters + kTemporarySuffix.size();
    if (name.size() != length || name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0 ||
        name.compare(length - kTemporarySuffix.size(), kTemporarySuffix.size(), kTemporarySuffix) != 0)
        return false;
    for (size_t i = kTemporaryPrefix.size(); i < kTemporaryPrefix.size() + kTemporaryLetters; ++i)
        if (!isLetterOrDigit(name[i])) return false;
    return true;
}

std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const fs::path link = fs::read_symlink(current, ec);
        if (ec) throw std::runtime_error("cannot write " + path + ": " + ec.message());
        current = link.is_absolute() ? link.string() : (fs::path(folderOf(current)) / link).string();
    }
    throw std::runtime_error("cannot write " + path + ": " + describeErrno(ELOOP));
}

FileReplacement::FileReplacement(const std::string& target) : target_(target), real_(followLinks(target)) {
    struct stat existing {};
    if (::stat(real_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw std::runtime_error("cannot write " + target_ + ": " +
                                 (S_ISDIR(existing.st_mode) ? describeErrno(EISDIR) : std::string("it is not a plain file")));
    const std::string folder = folderOf(real_);
    removeStaleTemporaries(folder);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, int(sizeof kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kTemporaryPrefix);
        for (int i = 0; i < kTemporaryLetters; ++i) name += kLetters[pick(random)];
        name += kTemporarySuffix;
        const std::string path = folder + "/" + name;
        // O_EXCL: a file that exists already, whoever made it, is never taken over. Only the
        // owner may read the new content until it takes the place of the old.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            temporary_ = path;
            ::flock(fd_, LOCK_EX);  // tells other saves this temporary file is in use
            return;
        }
        if (errno != EEXIST) throw std::runtime_error("cannot write " + target_ + ": " + describeErrno(errno));
    }
    throw std::runtime_error("cannot write " + target_ + ": " + describeErrno(EEXIST));
}

FileReplacement::~FileReplacement() {
    if (!committed_ && !temporary_.empty()) KillFile(temporary_);
    if (fd_ >= 0) ::close(fd_);
}

void FileReplacement::fail(const std::string& what, int err) {
    throw std::runtime_error(what + " " + target_ + ": " + describeErrno(err));
}

std::string FileReplacement::commit() {
    struct stat old {};
    const bool exists = ::stat(real_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (exists) {
        // Owner first: changing it clears the set-id bits that the mode then restores.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, uid_t(-1), old.st_gid);
        if (::fchmod(fd_, old.st_mode & 07777) != 0) fail("cannot write", errno);
    } else if (::fchmod(fd_, newFileMode()) != 0) {
        fail("cannot write", errno);
    }
    if (::fsync(fd_) != 0) fail("cannot write", errno);
    if (::rename(temporary_.c_str(), real_.c_str()) != 0) fail("cannot replace", errno);
    committed_ = true;
    flushFolder(folderOf(real_));
    ::close(fd_);  // releases the lock
    fd_ = -1;
    if (exists && old.st_nlink > 1)
        return target_ + " had " + std::to_string(old.st_nlink - 1) +
               " other name(s) (hard links), which keep the previous version";
    return std::string();
}

void KillFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string writeFileReplacing(const std::string& path, const uint8_t* data, int64_t count) {
    FileReplacement replacement(path);
    writeAll(replacement.descriptor(), data, count, path);
    return replacement.commit();
}

void refuseOutputThatIsInput(const std::string& input, const std::string& output) {
    struct stat in {}, out {};
    if (input.empty() || ::stat(input.c_str(), &in) != 0 || ::stat(output.c_str(), &out) != 0) return;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw std::runtime_error("cannot write " + output + ": it is the document " + input + " itself");
}

void writeOutputFile(const std::string& path, const uint8_t* data, int64_t count, const std::string& input) {
    refuseOutputThatIsInput(input, path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) throw std::runtime_error("cannot write " + path + ": " + describeErrno(EISDIR));
        // A device, pipe or terminal takes the bytes as they come; replacing it would put a
        // plain file in its place.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + describeErrno(errno));
        try {
            writeAll(fd, data, count, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0 && errno != EINTR)
            throw std::runtime_error("cannot write " + path + ": " + describeErrno(errno));
        return;
    }
    writeFileReplacing(path, data, count);
}

}  // namespace tabulon
