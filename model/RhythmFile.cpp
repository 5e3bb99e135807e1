// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RhythmFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tabulon {

namespace {

// "what path: the cause the system gives", read from errno right after the failed call.
RhythmFileError failure(const char* what, const std::string& path) {
    // Copied at once, before later calls can change errno or the text strerror returned.
    const std::string cause = std::strerror(errno);
    return RhythmFileError(std::string(what) + " " + path + ": " + cause, cause);
}

// Opens an existing regular file for reading. The open never waits (a pipe with no writer
// would block it for ever), and anything but a regular file (a pipe, a device, a socket) is
// refused before a byte is read.
std::FILE* openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failure("cannot open", path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Built before the close, which could overwrite errno.
        RhythmFileError error = failure("cannot open", path);
        ::close(fd);
        throw error;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        const std::string cause = S_ISDIR(info.st_mode) ? "it is a folder, not a file"
                                                        : "it is not an ordinary file (a pipe, device or socket)";
        throw RhythmFileError("cannot open " + path + ": " + cause, cause);
    }
    // Non-blocking mode was needed for the open alone and is cleared so that reads behave
    // normally. If a step fails, file is null and fd must still be closed here; once fdopen
    // succeeds, the stream owns fd.
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        RhythmFileError error = failure("cannot open", path);
        ::close(fd);
        throw error;
    }
    return file;
}

}  // namespace

// When reading, the length is measured once by seeking to the end and back, and size_ then bounds
// the later seeks and reads. When writing, size_ starts at 0 and rawWrite raises it.
RhythmFile::RhythmFile(const std::string& path, Mode mode) : path_(path), mode_(mode) {
    if (mode == Mode::Read)
        file_ = openRegularFile(path);
    else
        file_ = std::fopen(path.c_str(), "w+b");
    // Only a failed fopen gets here, since openRegularFile throws instead of returning null.
    if (!file_) throw failure("cannot write", path);
    if (mode == Mode::Read) {
        long end = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : -1;
        if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
            RhythmFileError error = failure("cannot read", path);
            std::fclose(file_);  // no destructor runs for a constructor that throws
            throw error;
        }
        size_ = end;
    }
}

// Works on a duplicate, so closing the stream leaves the caller's descriptor open. The two share
// one file offset, and fdopen does not truncate, while pos_ and size_ start at 0: the descriptor
// must therefore be at the start of an empty file.
RhythmFile::RhythmFile(int descriptor, const std::string& name) : path_(name), mode_(Mode::Write) {
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    file_ = copy >= 0 ? ::fdopen(copy, "w+b") : nullptr;
    if (!file_) {
        RhythmFileError error = failure("cannot write", name);
        if (copy >= 0) ::close(copy);
        throw error;
    }
}

// After close() file_ is null and nothing is left to do. An error in this fclose goes unreported,
// so a writer must call close() to learn whether its data was written.
RhythmFile::~RhythmFile() {
    if (file_) std::fclose(file_);
}

int64_t RhythmFile::size() const { return size_; }

// Position 1 is byte 0. In a file of 10 bytes a reader may go up to position 11, where nothing
// remains to be read; a writer has no upper limit, and size_ stays unchanged until bytes are
// written.
void RhythmFile::seek(int64_t position1) {
    int64_t p = position1 - 1;
    if (p < 0 || (mode_ == Mode::Read && p > size_))
        throw RhythmFileError("position " + std::to_string(position1) + " lies outside the file");
    // Seeking a file being written flushes what is buffered, so a full disk shows here.
    if (std::fseek(file_, long(p), SEEK_SET) != 0)
        throw failure(mode_ == Mode::Write ? "cannot write" : "cannot read", path_);
    pos_ = p;
}

void RhythmFile::need(int64_t count) {
    // Compared with the bytes left rather than added to pos_, so a huge count cannot overflow the
    // sum.
    if (count < 0 || count > size_ - pos_) throw RhythmFileError("the file ends early");
}

void RhythmFile::rawRead(void* dest, int64_t count) {
    need(count);
    if (count > 0 && std::fread(dest, 1, size_t(count), file_) != size_t(count))
        throw failure("cannot read", path_);
    pos_ += count;
}

void RhythmFile::rawWrite(const void* src, int64_t count) {
    if (count > 0 && std::fwrite(src, 1, size_t(count), file_) != size_t(count))
        throw failure("cannot write", path_);
    pos_ += count;
    // Going back to overwrite earlier bytes leaves the size alone; only writing past the end
    // raises it.
    if (pos_ > size_) size_ = pos_;
}

uint8_t RhythmFile::readByte() {
    uint8_t b;
    rawRead(&b, 1);
    return b;
}

int16_t RhythmFile::readInt16() {
    uint8_t b[2];
    rawRead(b, 2);
    return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

int32_t RhythmFile::readInt32() {
    uint8_t b[4];
    rawRead(b, 4);
    // Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

float RhythmFile::readFloat() {
    uint32_t bits = uint32_t(readInt32());
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&f, &bits, 4);
    return f;
}

bool RhythmFile::readBool() { return readInt16() != 0; }

std::string RhythmFile::readText(int width) {
    need(width);  // before allocating
    std::string raw(size_t(width), ' ');
    rawRead(raw.data(), width);
    return latin1ToUtf8(raw);
}

std::vector<uint8_t> RhythmFile::readBytes(int64_t count) {
    need(count);  // before allocating: never more than the file holds
    std::vector<uint8_t> data(static_cast<size_t>(count));
    rawRead(data.data(), count);
    return data;
}

void RhythmFile::writeByte(uint8_t v) { rawWrite(&v, 1); }

void RhythmFile::writeInt16(int16_t v) {
    uint16_t u = uint16_t(v);
    uint8_t b[2] = {uint8_t(u), uint8_t(u >> 8)};
    rawWrite(b, 2);
}

void RhythmFile::writeInt32(int32_t v) {
    uint32_t u = uint32_t(v);
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    rawWrite(b, 4);
}

void RhythmFile::writeFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    writeInt32(int32_t(bits));
}

void RhythmFile::writeBool(bool v) { writeInt16(v ? -1 : 0); }

void RhythmFile::writeText(std::string_view utf8, int width) {
    std::string field = utf8ToLatin1(utf8);
    // Cut or padded after the conversion, when each character is one byte, so width counts
    // characters and no UTF-8 sequence is split.
    field.resize(size_t(width), ' ');
    rawWrite(field.data(), width);
}

void RhythmFile::writeBytes(const uint8_t* data, int64_t count) { rawWrite(data, count); }

// Keeps the first error of the flush and the close. The stream is gone even when fclose fails, so
// file_ is cleared before the throw, and a second call or the destructor does nothing.
void RhythmFile::close() {
    if (!file_) return;
    int err = std::fflush(file_) == 0 ? 0 : errno;
    if (std::fclose(file_) != 0 && err == 0) err = errno;
    file_ = nullptr;
    if (err != 0 && mode_ == Mode::Write) {
        // failure() reads errno, which fclose may have changed since the flush failed.
        errno = err;
        throw failure("cannot write", path_);
    }
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // A Latin-1 byte is its own code point and needs two bytes from 0x80 up: E9 becomes C3
            // A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes should follow. A stray continuation byte
        // counts none and ends as '?'.
        int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
        uint32_t cp = c & (0x3F >> extra);
        size_t j = i + 1;
        // Takes six bits from each continuation byte: C3 A9 starts with 3 and gives 0xE9. It stops
        // at the end of the text or at a byte that does not continue the sequence, which the next
        // turn then reads as a new character.
        for (int k = 0; k < extra && j < utf8.size() && (uint8_t(utf8[j]) & 0xC0) == 0x80; ++k, ++j)
            cp = (cp << 6) | (uint8_t(utf8[j]) & 0x3F);
        // One output byte for each sequence: E2 82 AC decodes to 0x20AC, above 0xFF, and becomes a
        // single '?'.
        out.push_back(cp <= 0xFF && extra > 0 ? char(cp) : '?');
        i = j;
    }
    return out;
}

}  // namespace tabulon
