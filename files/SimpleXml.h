// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A small reader for the plain XML of kit descriptions: elements, their text and children.
// Attributes, the declaration, comments, processing instructions and DOCTYPE are skipped;
// CDATA and the five named and numeric character references are read. Anything else that
// is not well formed (an unclosed or mismatched element, text outside the root) is an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct XmlElement {
    std::string name;  // without a namespace prefix
    std::string text;  // the element's own text, references resolved
    std::vector<std::unique_ptr<XmlElement>> children;

    // The first child of that name, or null.
    const XmlElement* child(std::string_view childName) const;
    // The text of the first child of that name, trimmed; empty when there is none.
    std::string childText(std::string_view childName) const;
};

struct XmlReadResult {
    std::unique_ptr<XmlElement> root;  // null on error
    std::string error;                 // what is wrong and on which line
};

XmlReadResult ReadXml(std::string_view text);

}  // namespace tabulon
