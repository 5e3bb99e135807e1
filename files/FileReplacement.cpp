#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

}  // namespace

std::string temporaryPathBeside(const std::string& target, const std::string& tempName) {
    fs::path parent = fs::path(target).parent_path();
    return (parent / tempName).string();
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
    std::string pattern = folderOf(path) + "/." + fs::path(path).filename().string() + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("cannot create a file in " + folderOf(path) + ": " + describeErrno(errno));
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
            if (errno == EINTR) continue;
            fail("cannot write " + path, errno);
        }
        done += n;
    }
    // mkstemp creates the file readable by its owner only: keep the permissions of the file
    // being replaced, or give a new one the usual rw-r--r--.
    struct stat existing {};
    ::fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    if (::fsync(fd) != 0) fail("cannot write " + path, errno);
    if (::close(fd) != 0) {
        int err = errno;
        KillFile(temporary);
        throw std::runtime_error("cannot write " + path + ": " + describeErrno(err));
    }
    replaceWithTemporary(temporary, path);
}

}  // namespace tabulon
