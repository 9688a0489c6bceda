// The XML adapter of the native build: pugixml parses, the result is copied into kit::XmlElement values.
#include <pugixml.hpp>

#include <algorithm>
#include <vector>

#include "kit/Strings.h"
#include "kit/Xml.h"

namespace kit {

namespace {

// Byte offsets of every line start, to turn parser offsets into 1-based lines and columns.
class LineIndex {
 public:
  // Records offset 0 and the offset just after each '\n', so "a\nbc" gives starts {0, 2}. Lines
  // break only at '\n'; in "\r\n" the '\r' counts as the last column of the line before.
  explicit LineIndex(std::string_view text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
  }
  std::pair<int, int> At(std::ptrdiff_t offset) const {
    if (offset < 0) return {0, 0};
    auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::size_t>(offset));
    std::size_t line = static_cast<std::size_t>(it - starts_.begin());
    std::size_t col = static_cast<std::size_t>(offset) - starts_[line - 1] + 1;
    return {static_cast<int>(line), static_cast<int>(col)};
  }

 private:
  std::vector<std::size_t> starts_;
};

// UTF-16 with a byte-order mark becomes UTF-8, so that offsets and lines refer to one text.
bool ToUtf8Text(std::string_view bytes, std::string& out) {
  // Only a leading FF FE or FE FF selects UTF-16 decoding. An odd byte count cannot be whole
  // 16-bit units and is refused.
  if (bytes.size() >= 2) {
    auto b0 = static_cast<unsigned char>(bytes[0]);
    auto b1 = static_cast<unsigned char>(bytes[1]);
    bool le = b0 == 0xFF && b1 == 0xFE;
    bool be = b0 == 0xFE && b1 == 0xFF;
    if (le || be) {
      if (bytes.size() % 2 != 0) return false;
      std::u16string units;
      // Starts at 2 to skip the byte-order mark. The endianness decides which byte of each pair is
      // the low one.
      for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        auto lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
        auto hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
      }
      std::wstring wide;
      for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x1F600.
        // An unpaired surrogate passes through unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
          ++i;
        }
        // Where wchar_t is 16 bits, code points above 0xFFFF are split into surrogates again.
        // Elsewhere they are stored as one wchar_t.
        if constexpr (sizeof(wchar_t) == 2) {
          if (c >= 0x10000) {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            continue;
          }
        }
        wide.push_back(static_cast<wchar_t>(c));
      }
      // Every later offset, line and column refers to this UTF-8 text. Columns therefore count
      // UTF-8 bytes, not the original UTF-16 units.
      out = ToUtf8(wide);
      return true;
    }
  }
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    // Keep the BOM's three bytes out but keep offsets: replace them by blanks (no line change).
    out.assign(bytes);
    // Three blanks take the mark's place, so each byte offset still matches the input file.
    out[0] = out[1] = out[2] = ' ';
    return true;
  }
  out.assign(bytes);
  return true;
}

// Carries the line index and the error target through the recursive copy into XmlElement values.
struct Copier {
  const LineIndex& lines;
  XmlError* error;

  bool Copy(const pugi::xml_node& node, XmlElement& out, int depth) {
    // The root enters at depth 1, so at most kXmlMaxDepth levels are accepted. The error points at
    // the first element that is too deep.
    if (depth > kXmlMaxDepth) {
      auto [l, c] = lines.At(node.offset_debug());
      error->line = l;
      error->column = c;
      error->message = L"elements nested deeper than " + std::to_wstring(kXmlMaxDepth) + L" levels";
      return false;
    }
    out.name = FromUtf8(node.name());
    out.line = lines.At(node.offset_debug()).first;
    for (const auto& a : node.attributes()) {
      out.attributes.emplace_back(FromUtf8(a.name()), FromUtf8(a.value()));
    }
    // Only element, pcdata and cdata children are copied; comments and processing instructions are
    // dropped. Text runs separated by child elements are joined into one string.
    for (const auto& child : node.children()) {
      if (child.type() == pugi::node_element) {
        out.children.emplace_back();
        // A failure stops the copy at once and travels up to ParseXmlBuffer, which clears the
        // partial tree.
        if (!Copy(child, out.children.back(), depth + 1)) return false;
      } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        out.text += FromUtf8(child.value());
      }
    }
    return true;
  }
};

}  // namespace

XmlResult ParseXmlBuffer(std::string_view bytes, std::wstring_view sourceName) {
  XmlResult r;
  r.error.file = std::wstring(sourceName);
  r.document.file = std::wstring(sourceName);
  std::string text;
  if (!ToUtf8Text(bytes, text)) {
    r.error.message = L"the text is not valid UTF-16";
    return r;
  }
  LineIndex lines(text);
  pugi::xml_document doc;
  pugi::xml_parse_result pr =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!pr) {
    // pugixml reports where parsing failed as an offset into the text. LineIndex turns it into a
    // line and column.
    auto [l, c] = lines.At(pr.offset);
    r.error.line = l;
    r.error.column = c;
    r.error.message = FromUtf8(pr.description());
    return r;
  }
  pugi::xml_node root;
  // Non-element top-level nodes are skipped. A second element is reported at its own position.
  for (const auto& child : doc.children()) {
    if (child.type() != pugi::node_element) continue;
    if (root) {
      auto [l, c] = lines.At(child.offset_debug());
      r.error.line = l;
      r.error.column = c;
      r.error.message = L"more than one root element";
      return r;
    }
    root = child;
  }
  if (!root) {
    // With no root, only the line of the text's end is reported; the column keeps its default.
    r.error.line = lines.At(static_cast<std::ptrdiff_t>(text.size())).first;
    r.error.message = L"no root element";
    return r;
  }
  Copier copier{lines, &r.error};
  // r.ok stays false on failure, and the root is reset so callers never see half a tree.
  if (!copier.Copy(root, r.document.root, 1)) {
    r.document.root = XmlElement{};
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace kit
