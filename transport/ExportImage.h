// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The bytes of a rendered WAV image in memory mapped straight from the system: fresh pages
// are zero, so the image starts zero-filled without a clearing pass, and where the system
// offers huge pages the mapping asks for them, so that rendering a long loop costs a few
// page faults, not hundreds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabulon {

class ExportImage {
public:
    // size zero-filled bytes; throws std::bad_alloc when the system has none left.
    explicit ExportImage(std::size_t size);
    ~ExportImage();
    ExportImage(ExportImage&& other) noexcept;
    ExportImage& operator=(ExportImage&&) = delete;
    ExportImage(const ExportImage&) = delete;
    ExportImage& operator=(const ExportImage&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

}  // namespace tabulon
