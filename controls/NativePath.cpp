// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NativePath.h"

namespace tabulon {

namespace {

// Converts file names between the system's bytes and QString. pathFromNative walks the bytes and
// lets validSequenceAt measure each sequence; a byte that starts no valid one becomes a single
// lone low surrogate, which nativeFromPath turns back into that byte. Encoded surrogates count as
// invalid, so a lone U+DC80..U+DCFF from pathFromNative comes only from an escaped byte.
constexpr char16_t kEscapedByte = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at `at` (overlong forms, surrogates and code points
// past U+10FFFF are not valid), or 0.
qsizetype validSequenceAt(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return uint8_t(bytes[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    qsizetype length;
    uint32_t lowest, code;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, lowest = 0x80, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, lowest = 0x800, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, lowest = 0x10000, code = lead & 0x07;
    else return 0;
    if (at + length > bytes.size()) return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // ED A0 80 decodes to 0xD800 and is refused here; E0 80 80 decodes to 0, below the 0x800 that
    // three bytes must reach.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString pathFromNative(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = validSequenceAt(bytes, at)) {
            out += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        } else {
            // 0xFF becomes U+DCFF. One byte is consumed, so the next is tried as a fresh lead.
            out += QChar(char16_t(kEscapedByte + uint8_t(bytes[at])));
            ++at;
        }
    }
    return out;
}

QByteArray nativeFromPath(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path[at].unicode();
        if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
            out += char(unit - kEscapedByte);
        } else if (QChar::isHighSurrogate(unit) && at + 1 < path.size() && path[at + 1].isLowSurrogate()) {
            // The low half of a pair can lie in the escape range, so both units are encoded
            // together and the second is skipped.
            out += QStringView(path).mid(at, 2).toUtf8();
            ++at;
        } else {
            out += QStringView(path).mid(at, 1).toUtf8();
        }
    }
    return out;
}

}  // namespace tabulon
