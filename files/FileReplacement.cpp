#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulon {
namespace fs = std::filesystem;

namespace {

std::string folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string describeErrno(int err) { return std::strerror(err); }

// "." + the file name of target + ".", in target's folder: a hidden name that tells whose
// temporary file it is.
std::string temporaryPrefixFor(const std::string& target) {
    return folderOf(target) + "/." + fs::path(target).filename().string() + ".";
}

}  // namespace

std::string createTemporaryBeside(const std::string& target) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, int(sizeof kLetters) - 2);
    const std::string prefix = temporaryPrefixFor(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
        // O_EXCL: a file that exists already, whoever made it, is never taken over. Mode
        // 0666 lets the umask give the permissions any new file gets.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            const int err = errno;
            throw std::runtime_error("cannot write " + target + ": " + describeErrno(err));
        }
    }
    throw std::runtime_error("cannot write " + target + ": " + describeErrno(EEXIST));
}

void replaceWithTemporary(const std::string& temporary, const std::string& target) {
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        KillFile(temporary);
        throw std::runtime_error("cannot replace " + target + ": " + ec.message());
    }
}

void KillFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void writeFileReplacing(const std::string& path, const uint8_t* data, int64_t count) {
    std::string pattern = temporaryPrefixFor(path) + "XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int err = errno;
        throw std::runtime_error("cannot write " + path + ": " + describeErrno(err));
    }
    const std::string temporary = pattern;

    auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        KillFile(temporary);
        throw std::runtime_error(what + ": " + describeErrno(err));
    };
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, data + done, size_t(count - done));
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            fail("cannot write " + path, err);
        }
        done += n;
    }
    // mkstemp creates the file readable by its owner only: keep the permissions of the file
    // being replaced, or give a new one the usual rw-r--r--.
    struct stat existing {};
    ::fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    if (::fsync(fd) != 0) {
        const int err = errno;
        fail("cannot write " + path, err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        KillFile(temporary);
        throw std::runtime_error("cannot write " + path + ": " + describeErrno(err));
    }
    replaceWithTemporary(temporary, path);
}

}  // namespace tabulon
