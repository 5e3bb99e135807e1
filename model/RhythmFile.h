// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An open rhythm document: raw little-endian reads and writes at chosen positions.
// Every read that would run past the end of the file throws RhythmFileError, so a
// truncated or hostile document is an error to the caller, never undefined behaviour.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ModelErrors.h"

namespace tabulon {

class RhythmFileError : public ModelError {
public:
    using ModelError::ModelError;
    RhythmFileError(const std::string& message, std::string cause) : ModelError(message), cause_(std::move(cause)) {}
    // The cause the system gave ("No space left on device"); empty when the fault lies in
    // the file's content.
    const std::string& cause() const { return cause_; }

private:
    std::string cause_;
};

class RhythmFile {
public:
    enum class Mode { Read, Write };

    // Opens path for reading, or creates (truncates) it for writing. Throws on failure.
    RhythmFile(const std::string& path, Mode mode);
    // Writes to the open, empty file descriptor (which stays open: close flushes and
    // closes only the file's own copy of it); name is the file messages mention.
    RhythmFile(int descriptor, const std::string& name);
    ~RhythmFile();
    RhythmFile(const RhythmFile&) = delete;
    RhythmFile& operator=(const RhythmFile&) = delete;

    const std::string& path() const { return path_; }
    // Length of the file in bytes (for a file being written: the bytes written so far).
    int64_t size() const;
    // Current position, 1-based like the positions stored inside documents.
    int64_t position() const { return pos_ + 1; }
    // Moves to a 1-based position; a position beyond the end + 1 is an error when reading.
    void seek(int64_t position1);
    // Bytes left between the current position and the end of the file.
    int64_t remaining() const { return size() - pos_; }

    int16_t readInt16();
    int32_t readInt32();
    float readFloat();
    uint8_t readByte();
    bool readBool();  // int16, True = -1; any non-zero value reads as true
    // A fixed-width single-byte text field, returned as UTF-8, blank padding kept.
    std::string readText(int width);
    std::vector<uint8_t> readBytes(int64_t count);

    void writeInt16(int16_t v);
    void writeInt32(int32_t v);
    void writeFloat(float v);
    void writeByte(uint8_t v);
    void writeBool(bool v);  // -1 or 0
    // UTF-8 text cut or blank-padded to width single-byte (Latin-1) characters; characters
    // outside Latin-1 are written as '?'.
    void writeText(std::string_view utf8, int width);
    void writeBytes(const uint8_t* data, int64_t count);
    void writeBytes(const std::vector<uint8_t>& data) { writeBytes(data.data(), int64_t(data.size())); }

    // Flushes and closes; throws if the data could not be written completely.
    void close();

private:
    void need(int64_t count);
    void rawRead(void* dest, int64_t count);
    void rawWrite(const void* src, int64_t count);

    std::string path_;
    Mode mode_;
    std::FILE* file_ = nullptr;
    int64_t pos_ = 0;   // 0-based
    int64_t size_ = 0;
};

// Latin-1 <-> UTF-8 for the fixed text fields.
std::string latin1ToUtf8(std::string_view latin1);
std::string utf8ToLatin1(std::string_view utf8);

}  // namespace tabulon
