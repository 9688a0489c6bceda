// A small, strict reader for the skin's language files, kept apart from the kit so that the skin
// can be checked before (and independently of) the kit's own XML adapter.
//
// It accepts the subset of XML the skin uses: an XML declaration, comments, processing
// instructions, elements with quoted attributes, character data and the five predefined entities
// plus numeric character references. Everything must be valid UTF-8. Anything else is an error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvren::skin::test {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // values with entities resolved
    std::vector<XmlElement> children;

    // Value of the attribute whose name equals `name` without regard to ASCII case.
    std::optional<std::string> Attribute(const std::string& name) const;
};

struct XmlDocument {
    std::string declaredEncoding;  // from the XML declaration; empty when there is none
    bool hasDeclaration = false;
    XmlElement root;
};

struct XmlResult {
    std::optional<XmlDocument> document;
    std::string error;  // why the text was refused, with a byte offset
};

XmlResult ParseXml(const std::string& text);

// One entry of a language file: a child "Text" of the root with both "id" and "value".
struct LanguageEntry {
    std::string id;
    std::string value;
};

struct LanguageFile {
    std::vector<LanguageEntry> entries;  // in file order, duplicates kept
    std::string error;                   // empty when the file was read and parsed
};

// Reads a language file the way the program does: the root's children named "Text" (any case)
// that carry both "id" and "value" are the entries; any other child is ignored.
LanguageFile ReadLanguageFile(const std::filesystem::path& path);
LanguageFile ReadLanguageText(const std::string& text);

bool EqualsNoCaseAscii(const std::string& a, const std::string& b);

// Path of a file of the source tree, as the running test binary can open it.
std::filesystem::path SourcePath(const std::string& relative);

}  // namespace halvren::skin::test
