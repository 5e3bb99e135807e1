// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PathNames.h"

namespace tabulon {

namespace {

// Index of the last separator among the characters before the last one, or npos.
size_t lastSeparator(std::string_view path) {
    if (path.size() < 2) return std::string_view::npos;
    return path.substr(0, path.size() - 1).find_last_of("\\/");
}

}  // namespace

std::string FileNameOf(std::string_view path) {
    size_t at = lastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string FolderOf(std::string_view path) {
    size_t at = lastSeparator(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string BaseNameOf(std::string_view path) {
    std::string name = FileNameOf(path);
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace tabulon
