// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimpleXml.h"

#include <cstdint>

namespace tabulon {
namespace {

// Strips blanks, tabs and line breaks at both ends; inner ones stay.
std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Encodes one code point in one to four bytes, the leading byte telling how many. U+00E9 takes the
// second branch and becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A recursive-descent reader with a single position, at_, that all methods move forward. Errors
// are recorded rather than thrown: after fail, the loops stop and the calls unwind to run.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    XmlReadResult run()
    {
        XmlReadResult result;
        skipMisc();
        if (!failed() && (at_ >= s_.size() || s_[at_] != '<'))
            fail("no root element");
        if (!failed())
            result.root = element();
        // Does nothing after a failure, so the first error reaches the result unchanged.
        skipMisc();
        if (!failed() && at_ < s_.size())
            fail("text after the root element");
        if (failed()) {
            result.root.reset();
            result.error = error_;
        }
        return result;
    }

private:
    bool failed() const { return !error_.empty(); }

    // Keeps only the first error, since later ones tend to follow from it. The line is found by
    // counting the line breaks before at_, so at_ should still be near the trouble when this is
    // called.
    void fail(const std::string& what)
    {
        if (failed())
            return;
        int line = 1;
        for (size_t i = 0; i < at_ && i < s_.size(); ++i)
            line += s_[i] == '\n' ? 1 : 0;
        error_ = what + " (line " + std::to_string(line) + ")";
    }

    // Cannot throw, as at_ stays at or below the text's size, which substr accepts.
    bool startsWith(std::string_view p) const { return s_.substr(at_).starts_with(p); }

    // Skips past the next occurrence of end; false when there is none.
    bool skipPast(std::string_view end)
    {
        const size_t found = s_.find(end, at_);
        if (found == std::string_view::npos) {
            fail("unterminated markup");
            return false;
        }
        at_ = found + end.size();
        return true;
    }

    // Whitespace, comments, declarations and processing instructions between elements.
    void skipMisc()
    {
        // The comment test must come before the one for "<!", which would match a comment as well
        // and stop at the first '>' inside it.
        while (!failed() && at_ < s_.size()) {
            if (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n')
                ++at_;
            else if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!--"))
                skipPast("-->");
            else if (startsWith("<!"))
                skipPast(">");
            else
                break;
        }
    }

    // Reads up to whitespace, '/' or '>' and leaves at_ on that character. The result may be
    // empty, which the caller has to check.
    std::string name()
    {
        const size_t start = at_;
        while (at_ < s_.size() && s_[at_] != '>' && s_[at_] != '/' && s_[at_] != ' ' && s_[at_] != '\t' &&
               s_[at_] != '\r' && s_[at_] != '\n')
            ++at_;
        return std::string(s_.substr(start, at_ - start));
    }

    // Drops the prefix up to the first colon, so "a:name" gives "name".
    static std::string localName(const std::string& qualified)
    {
        const size_t colon = qualified.find(':');
        return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    }

    // Called with at_ on the '&'; appends the character meant to out and leaves at_ after the ';'.
    void reference(std::string& out)
    {
        const size_t end = s_.find(';', at_);
        // Looking for the ';' only a short way ahead makes a bare '&' an error instead of
        // swallowing text up to some later ';'. The longest code points still fit: in "&#x10FFFF;"
        // the distance is 9.
        if (end == std::string_view::npos || end - at_ > 10) {
            fail("a stray '&'");
            return;
        }
        const std::string_view ref = s_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            // The digits start after "#x" for hexadecimal and after "#" for decimal.
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            uint32_t c = 0;
            for (char d : ref.substr(hex ? 2 : 1)) {
                // Gives -1 for a character that is no digit in the base in use; the letters count
                // only in hexadecimal. "&#xE9;" adds up as 14, then 14 * 16 + 9 = 233.
                const int v = d >= '0' && d <= '9' ? d - '0'
                              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                              : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                            : -1;
                if (v < 0 || c > 0x10FFFF) {
                    fail("a bad character reference");
                    return;
                }
                c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
            }
            appendUtf8(out, c);
        } else {
            fail("an unknown reference &" + std::string(ref) + ";");
        }
    }

    // Reads one element from its '<' to the end of its closing tag, calling itself for children.
    // Returns null only after fail has recorded an error.
    std::unique_ptr<XmlElement> element()
    {
        // Bounds the recursion, so deeply nested input gives an error rather than exhausting the
        // stack. Both successful returns count back down; after a failure the count no longer
        // matters.
        if (++depth_ > 200) {
            fail("elements nested too deeply");
            return nullptr;
        }
        ++at_;  // '<'
        auto e = std::make_unique<XmlElement>();
        const std::string qualified = name();
        if (qualified.empty()) {
            fail("an element without a name");
            return nullptr;
        }
        // The qualified name is kept as well, for matching the closing tag.
        e->name = localName(qualified);
        // Attributes are skipped, minding quoted '>'.
        char quote = 0;
        while (at_ < s_.size() && (quote || (s_[at_] != '>' && !startsWith("/>")))) {
            // Only the kind of quote that opened a value closes it, so an apostrophe within double
            // quotes is plain text.
            if (quote && s_[at_] == quote) quote = 0;
            else if (!quote && (s_[at_] == '"' || s_[at_] == '\'')) quote = s_[at_];
            ++at_;
        }
        if (at_ >= s_.size()) {
            fail("unterminated element <" + qualified + ">");
            return nullptr;
        }
        if (startsWith("/>")) {
            // An empty element returns here with no text and no children.
            at_ += 2;
            --depth_;
            return e;
        }
        ++at_;  // '>'
        while (!failed()) {
            if (at_ >= s_.size()) {
                fail("element <" + qualified + "> is not closed");
                break;
            }
            if (startsWith("</")) {
                at_ += 2;
                const std::string closing = name();
                // Compared with the prefix included: "<a:x>" closed by "</x>" is an error, though
                // both have the local name x.
                if (closing != qualified) {
                    fail("</" + closing + "> closes <" + qualified + ">");
                    break;
                }
                if (!skipPast(">"))
                    break;
                // Trimmed once at the end, because text gathers in pieces around children and
                // references; trimming each piece would join words.
                e->text = trimmed(e->text);
                --depth_;
                return e;
            }
            if (startsWith("<![CDATA[")) {
                const size_t end = s_.find("]]>", at_);
                if (end == std::string_view::npos) {
                    fail("unterminated CDATA");
                    break;
                }
                // Skips the nine characters of "<![CDATA[" and copies the rest as it stands, so
                // '&' and '<' in it have no special meaning.
                e->text += s_.substr(at_ + 9, end - at_ - 9);
                at_ = end + 3;
            } else if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<?")) {
                skipPast("?>");
            } else if (s_[at_] == '<') {
                // A null child means an error was recorded, which also ends this loop.
                auto c = element();
                if (c)
                    e->children.push_back(std::move(c));
            } else if (s_[at_] == '&') {
                reference(e->text);
            } else {
                e->text += s_[at_++];
            }
        }
        // Reached only after a failure; the partly built element is freed with e.
        return nullptr;
    }

    std::string_view s_;
    size_t at_ = 0;
    int depth_ = 0;
    // Empty means no failure so far, so each message passed to fail must have text.
    std::string error_;
};

}  // namespace

// Looks at direct children only. The pointer belongs to this element and is valid only while that
// child exists.
const XmlElement* XmlElement::child(std::string_view childName) const
{
    for (const auto& c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

// Gives the same empty string for a missing child and for one without text; use child to tell them
// apart.
std::string XmlElement::childText(std::string_view childName) const
{
    const XmlElement* c = child(childName);
    return c ? c->text : std::string();
}

XmlReadResult ReadXml(std::string_view text) { return Parser(text).run(); }

}  // namespace tabulon
