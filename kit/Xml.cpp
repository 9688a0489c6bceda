/*
 * Provides the lookups on parsed XML elements, the text format of parse errors, and the
 * file-reading front end that hands bytes to ParseXmlBuffer. Each lookup scans in order and
 * returns the first match, so when names repeat, the earliest in document order wins.
 */
#include "kit/Xml.h"

#include "kit/FileLimits.h"
#include "kit/Strings.h"

namespace kit {

const std::wstring* XmlElement::Attribute(std::wstring_view attrName) const {
  for (const auto& [k, v] : attributes) {
    // Matches the name exactly, with case. AttributeNoCase ignores case.
    if (k == attrName) return &v;
  }
  return nullptr;
}

const std::wstring* XmlElement::AttributeNoCase(std::wstring_view attrName) const {
  for (const auto& [k, v] : attributes) {
    if (EqualsNoCase(k, attrName)) return &v;
  }
  return nullptr;
}

std::wstring XmlElement::Get(std::wstring_view attrName, std::wstring_view fallback) const {
  const std::wstring* v = AttributeNoCase(attrName);
  // An attribute that is present but empty gives an empty string, not the fallback.
  return v ? *v : std::wstring(fallback);
}

const XmlElement* XmlElement::Child(std::wstring_view childName) const {
  for (const auto& c : children) {
    if (EqualsNoCase(c.name, childName)) return &c;
  }
  return nullptr;
}

std::wstring XmlError::Describe() const {
  std::wstring out = file;
  if (line > 0) {
    out += L"(" + std::to_wstring(line);
    if (column > 0) out += L"," + std::to_wstring(column);
    out += L")";
  }
  out += L": " + message;
  return out;
}

XmlResult ParseXmlFile(const std::wstring& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) {
    XmlResult r;
    r.error.file = path;
    // A read that returns nothing is explained either by the size limit or as unreadable. The
    // limit is shown in whole megabytes (>> 20 divides by 1048576 and rounds down). The error's
    // line stays 0.
    r.error.message = FileLongerThan(path, kSkinFileLimitBytes)
                          ? L"the file is longer than " + std::to_wstring(kSkinFileLimitBytes >> 20) + L" MB"
                          : L"cannot open or read the file";
    return r;
  }
  XmlResult r = ParseXmlBuffer(*bytes, path);
  // document.file is set only on success. On failure, error.file names the source instead.
  if (r.ok) r.document.file = path;
  return r;
}

}  // namespace kit
