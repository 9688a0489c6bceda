// The kit's small XML DOM. Every skin file (layouts, languages, menus) is read through it.
//
// A document is parsed completely into plain values, so the rest of the kit never sees the parser.
// The parser is per build: pugixml natively (kit/xml_pugi.cpp), XmlLite on Windows (kit/win32/).
// Both implement ParseXmlBuffer; ParseXmlFile (kit/Xml.cpp) reads the file and calls it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

struct XmlElement {
  std::wstring name;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;  // in document order
  std::vector<XmlElement> children;                                // elements only, in order
  std::wstring text;  // character data directly inside this element (CDATA included), concatenated
  int line = 0;       // 1-based line of the start tag, 0 when unknown

  // Attribute value by exact name, or nullptr.
  const std::wstring* Attribute(std::wstring_view attrName) const;
  // Attribute value by name compared without case, or nullptr.
  const std::wstring* AttributeNoCase(std::wstring_view attrName) const;
  // Value of the attribute (name without case) or `fallback`.
  std::wstring Get(std::wstring_view attrName, std::wstring_view fallback = {}) const;
  // First child element whose name equals `childName` without case, or nullptr.
  const XmlElement* Child(std::wstring_view childName) const;
};

struct XmlError {
  std::wstring file;     // file name, or the source name given for a buffer
  int line = 0;          // 1-based, 0 when the problem is not tied to a line (missing file)
  int column = 0;        // 1-based, 0 when unknown
  std::wstring message;  // what is wrong, in plain words

  // "file(line,column): message" (line and column left out when unknown).
  std::wstring Describe() const;
};

struct XmlDocument {
  std::wstring file;  // where it came from
  XmlElement root;
};

struct XmlResult {
  bool ok = false;
  XmlDocument document;  // valid when ok
  XmlError error;        // valid when !ok
  explicit operator bool() const { return ok; }
};

// Deepest element nesting accepted; deeper input is reported as an error rather than risking the stack.
constexpr int kXmlMaxDepth = 256;

// Parses a whole document held in memory. `bytes` may be UTF-8 (with or without BOM) or UTF-16 with a
// BOM. `sourceName` names the input in errors. Never throws; malformed input gives ok == false with the
// line of the fault.
XmlResult ParseXmlBuffer(std::string_view bytes, std::wstring_view sourceName);

// Reads `path` (a kit path, see kit/Strings.h FilePath) and parses it. A missing or unreadable file is an
// error value with line 0.
XmlResult ParseXmlFile(const std::wstring& path);

}  // namespace kit
