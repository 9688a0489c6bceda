/*
 * A small XML reader and language-file loader for the skin tests. ParseXml first checks that the
 * whole text is valid UTF-8. It then skips an optional byte-order mark and XML declaration,
 * recording the declared encoding. A recursive Parser then walks exactly one root element into an
 * XmlElement tree, keeping names, attributes and child elements but dropping character data,
 * comments, CDATA and processing instructions. The first failure records a message with its byte
 * offset and leaves no document. ReadLanguageText keeps the root's Text children that have both an
 * id and a value, and SourcePath anchors test paths at the source directory.
 */
#include "SkinXml.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "tests/support/TestPaths.h"

namespace halvren::skin::test {

namespace {

// Walks one sequence at a time and sets badAt to the sequence's first byte. Lead bytes 0xC0, 0xC1
// and 0xF5 and above are refused outright, so two-byte overlongs never reach the check below. A
// lone "\xC3" at the end fails because i + 1 reaches the size.
bool ValidUtf8(const std::string& s, std::size_t& badAt) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned int cp = 0;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else { badAt = i; return false; }
        if (i + static_cast<std::size_t>(extra) >= s.size()) { badAt = i; return false; }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) { badAt = i; return false; }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Three- and four-byte overlongs are caught by value. For example, E0 80 80 decodes to 0,
        // which is below 0x800. F4 90 80 80 decodes above 0x10FFFF, and ED A0 80 falls in the
        // surrogate range.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { badAt = i; return false; }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Callers pass only code points from 1 to 0x10FFFF that are not surrogates. For example, 0xE9
// becomes C3 A9, because 0xC0|(0xE9>>6) is 0xC3 and 0x80|(0xE9&0x3F) is 0xA9.
void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Any byte of 0x80 or above counts as a name character, so non-ASCII names pass through as raw
// UTF-8 bytes.
bool NameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool NameChar(unsigned char c) { return NameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

// Holds a reference to the text, so the string must outlive the parser. pos_ is the single cursor
// that every method advances.
class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    XmlResult Run() {
        XmlResult result;
        std::size_t bad = 0;
        if (!ValidUtf8(s_, bad)) return Fail(result, "invalid UTF-8", bad);
        XmlDocument doc;
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // byte-order mark
        // The space after "<?xml" is required. Without it the declaration is skipped by Misc as an
        // ordinary processing instruction, and hasDeclaration stays false.
        if (s_.compare(pos_, 6, "<?xml ") == 0) {
            const std::size_t end = s_.find("?>", pos_);
            if (end == std::string::npos) return Fail(result, "unterminated XML declaration", pos_);
            doc.hasDeclaration = true;
            const std::string decl = s_.substr(pos_, end - pos_);
            const std::size_t enc = decl.find("encoding=");
            // Recognises only "encoding=" written with no blanks around the '='. In any other
            // form, declaredEncoding stays empty.
            if (enc != std::string::npos && enc + 9 < decl.size()) {
                const char quote = decl[enc + 9];
                const std::size_t close = decl.find(quote, enc + 10);
                if ((quote != '"' && quote != '\'') || close == std::string::npos)
                    return Fail(result, "malformed encoding in XML declaration", pos_);
                doc.declaredEncoding = decl.substr(enc + 10, close - enc - 10);
            }
            pos_ = end + 2;
        }
        // Order matters: prolog blanks and comments, exactly one root, trailing blanks and
        // comments, then end of text. Anything left over, such as a second root, fails.
        if (!Misc(result)) return result;
        if (pos_ >= s_.size() || s_[pos_] != '<') return Fail(result, "no root element", pos_);
        if (!Element(doc.root, result, 0)) return result;
        if (!Misc(result)) return result;
        if (pos_ != s_.size()) return Fail(result, "content after the root element", pos_);
        result.document = std::move(doc);
        return result;
    }

private:
    // Keeps only the first message, because nested failures call Fail again on their way out.
    // Returns r so callers can return it directly.
    XmlResult& Fail(XmlResult& r, const std::string& what, std::size_t at) {
        if (r.error.empty()) r.error = what + " at byte " + std::to_string(at);
        r.document.reset();
        return r;
    }

    void SkipBlanks() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    // Blanks, comments and processing instructions outside the root.
    bool Misc(XmlResult& r) {
        for (;;) {
            SkipBlanks();
            if (s_.compare(pos_, 4, "<!--") == 0) {
                if (!Comment(r)) return false;
            } else if (s_.compare(pos_, 2, "<?") == 0) {
                const std::size_t end = s_.find("?>", pos_);
                if (end == std::string::npos) { Fail(r, "unterminated processing instruction", pos_); return false; }
                pos_ = end + 2;
            } else {
                return true;
            }
        }
    }

    bool Comment(XmlResult& r) {
        const std::size_t end = s_.find("-->", pos_ + 4);
        if (end == std::string::npos) { Fail(r, "unterminated comment", pos_); return false; }
        // A "--" before the closing "-->" is refused. For example, "<!-- a -- b -->" fails.
        if (s_.find("--", pos_ + 4) < end) { Fail(r, "'--' inside a comment", pos_); return false; }
        pos_ = end + 3;
        return true;
    }

    bool Name(std::string& out, XmlResult& r) {
        const std::size_t start = pos_;
        if (pos_ >= s_.size() || !NameStart(static_cast<unsigned char>(s_[pos_]))) {
            Fail(r, "name expected", pos_);
            return false;
        }
        while (pos_ < s_.size() && NameChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        out = s_.substr(start, pos_ - start);
        return true;
    }

    // Character data or an attribute value up to `stop`, entities resolved.
    bool Chars(std::string& out, char stop, XmlResult& r) {
        while (pos_ < s_.size() && s_[pos_] != stop) {
            const char c = s_[pos_];
            if (c == '<' && stop != '<') { Fail(r, "'<' inside an attribute value", pos_); return false; }
            if (c != '&') {
                out += c;
                ++pos_;
                continue;
            }
            const std::size_t semi = s_.find(';', pos_);
            // An entity may span at most 10 bytes from '&' to ';'. This keeps numeric references
            // to at most 8 digits, so the stoul below cannot overflow.
            if (semi == std::string::npos || semi - pos_ > 10) { Fail(r, "unterminated entity", pos_); return false; }
            const std::string ent = s_.substr(pos_ + 1, semi - pos_ - 1);
            if (ent == "amp") out += '&';
            else if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else if (ent.size() > 1 && ent[0] == '#') {
                // Only a lowercase 'x' marks hex. For example, "&#X41;" fails as malformed, while
                // "&#xE9;" yields 233 and appends C3 A9.
                const bool hex = ent[1] == 'x';
                const std::string digits = ent.substr(hex ? 2 : 1);
                if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
                    Fail(r, "malformed character reference", pos_);
                    return false;
                }
                const unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
                if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    Fail(r, "character reference out of range", pos_);
                    return false;
                }
                AppendUtf8(out, cp);
            } else {
                Fail(r, "unknown entity &" + ent + ";", pos_);
                return false;
            }
            pos_ = semi + 1;
        }
        return true;
    }

    bool Element(XmlElement& e, XmlResult& r, int depth) {
        // Limits recursion to 65 levels (depth 0 through 64). On entry pos_ is on the element's
        // '<'.
        if (depth > 64) { Fail(r, "nesting too deep", pos_); return false; }
        ++pos_;  // '<'
        if (!Name(e.name, r)) return false;
        for (;;) {
            // Records the cursor before skipping blanks, so an attribute glued to the previous
            // token, as in a="1"b="2", is refused.
            const std::size_t before = pos_;
            SkipBlanks();
            if (pos_ >= s_.size()) { Fail(r, "unterminated start tag", pos_); return false; }
            if (s_.compare(pos_, 2, "/>") == 0) { pos_ += 2; return true; }
            if (s_[pos_] == '>') { ++pos_; break; }
            if (pos_ == before) { Fail(r, "blank expected before an attribute", pos_); return false; }
            std::string name, value;
            if (!Name(name, r)) return false;
            SkipBlanks();
            if (pos_ >= s_.size() || s_[pos_] != '=') { Fail(r, "'=' expected", pos_); return false; }
            ++pos_;
            SkipBlanks();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) { Fail(r, "quoted value expected", pos_); return false; }
            const char quote = s_[pos_++];
            if (!Chars(value, quote, r)) return false;
            // Chars stopped at the end of the text rather than at the quote, so the value was
            // never closed.
            if (pos_ >= s_.size()) { Fail(r, "unterminated attribute value", pos_); return false; }
            ++pos_;
            // Names are compared exactly, so "id" and "ID" may both be stored, and Attribute then
            // returns whichever comes first.
            for (const auto& a : e.attributes)
                if (a.first == name) { Fail(r, "attribute '" + name + "' given twice", pos_); return false; }
            e.attributes.emplace_back(name, value);
        }
        // Content up to the matching end tag.
        for (;;) {
            std::string text;
            if (!Chars(text, '<', r)) return false;
            if (pos_ >= s_.size()) { Fail(r, "element '" + e.name + "' is not closed", pos_); return false; }
            if (s_.compare(pos_, 4, "<!--") == 0) {
                if (!Comment(r)) return false;
            } else if (s_.compare(pos_, 9, "<![CDATA[") == 0) {
                const std::size_t end = s_.find("]]>", pos_);
                if (end == std::string::npos) { Fail(r, "unterminated CDATA", pos_); return false; }
                pos_ = end + 3;
            } else if (s_.compare(pos_, 2, "<?") == 0) {
                const std::size_t end = s_.find("?>", pos_);
                if (end == std::string::npos) { Fail(r, "unterminated processing instruction", pos_); return false; }
                pos_ = end + 2;
            } else if (s_.compare(pos_, 2, "</") == 0) {
                pos_ += 2;
                std::string name;
                if (!Name(name, r)) return false;
                if (name != e.name) { Fail(r, "end tag '" + name + "' closes '" + e.name + "'", pos_); return false; }
                SkipBlanks();
                if (pos_ >= s_.size() || s_[pos_] != '>') { Fail(r, "'>' expected", pos_); return false; }
                ++pos_;
                return true;
            } else {
                e.children.emplace_back();
                if (!Element(e.children.back(), r, depth + 1)) return false;
            }
        }
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

}  // namespace

bool EqualsNoCaseAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Compares names case-insensitively and returns the first match in document order.
std::optional<std::string> XmlElement::Attribute(const std::string& wanted) const {
    for (const auto& a : attributes)
        if (EqualsNoCaseAscii(a.first, wanted)) return a.second;
    return std::nullopt;
}

XmlResult ParseXml(const std::string& text) { return Parser(text).Run(); }

// Only direct children of the root count. Both the element name and the attribute names match in
// any case. Entries keep file order and duplicates are kept, so callers that build maps see only
// the first duplicate.
LanguageFile ReadLanguageText(const std::string& text) {
    LanguageFile file;
    XmlResult parsed = ParseXml(text);
    if (!parsed.document) {
        file.error = parsed.error;
        return file;
    }
    for (const XmlElement& child : parsed.document->root.children) {
        if (!EqualsNoCaseAscii(child.name, "Text")) continue;
        auto id = child.Attribute("id");
        auto value = child.Attribute("value");
        if (id && value) file.entries.push_back({*id, *value});
    }
    return file;
}

// Reads raw bytes so that the UTF-8 check sees the file exactly as stored.
LanguageFile ReadLanguageFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LanguageFile file;
        file.error = "cannot open " + path.string();
        return file;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ReadLanguageText(text);
}

// HALVREN_SOURCE_DIR is a build-time macro. The relative part is appended with the path '/'
// operator.
std::filesystem::path SourcePath(const std::string& relative) {
    std::string root = HALVREN_SOURCE_DIR;
#ifdef _WIN32
    if (!root.empty() && root.front() == '/') root = "Z:" + root;  // Wine sees the Linux root as Z:
#endif
    return std::filesystem::path(root) / std::filesystem::path(relative);
}

}  // namespace halvren::skin::test
