/*
 * Turns a skin's image description into an ImageDraw with a resolved path, and reads an image
 * file's header to learn its size and the delay of each frame. ParseImageDescription takes either
 * a bare file name or a list of key='value' pairs. ReadImageInfo loads the whole file, picks the
 * format from its leading bytes and, for GIF, hands off to ReadGif, which walks every block. The
 * small byte readers do no bounds checks, so each caller first checks the buffer is long enough.
 */
#include "kit/ImageDesc.h"

#include "kit/Control.h"
#include "kit/Strings.h"

namespace kit {

namespace {
// A leading slash or backslash, or a drive colon at index 1 as in "C:\a.png", counts as absolute;
// "skin/a.png" gets joined to the resource path.
bool IsAbsolute(const std::wstring& p) {
  if (p.empty()) return false;
  if (p[0] == L'/' || p[0] == L'\\') return true;
  return p.size() > 1 && p[1] == L':';
}
}  // namespace

bool ParseImageDescription(std::wstring_view description, const std::wstring& resourcePath, ImageDraw& out,
                           Rect& dest, bool& hasDest) {
  // Resets every output first, so fields from an earlier call cannot carry over into a description
  // that leaves them out.
  out = ImageDraw{};
  hasDest = false;
  std::wstring file;
  // With no '=' anywhere, the whole text is the file name: "a.png" takes this path.
  if (description.find(L'=') == std::wstring_view::npos) {
    file = std::wstring(description);
  } else {
    std::size_t i = 0;
    while (i < description.size()) {
      while (i < description.size() && description[i] == L' ') ++i;
      if (i >= description.size()) break;
      std::size_t eq = description.find(L'=', i);
      // Each key needs an '=' after it, so trailing text such as "file='a.png' junk" fails the
      // whole description.
      if (eq == std::wstring_view::npos) return false;
      std::wstring_view key = description.substr(i, eq - i);
      while (!key.empty() && key.back() == L' ') key.remove_suffix(1);
      i = eq + 1;
      while (i < description.size() && description[i] == L' ') ++i;
      // The value must be quoted with ' or ". It runs to the next quote of the same kind and has
      // no escapes, so 'a"b' yields a"b.
      if (i >= description.size() || (description[i] != L'\'' && description[i] != L'"')) return false;
      wchar_t q = description[i++];
      std::size_t end = description.find(q, i);
      if (end == std::wstring_view::npos) return false;
      std::wstring_view value = description.substr(i, end - i);
      i = end + 1;
      Rect rc;
      // Keys compare without case. Unknown keys are skipped, and a later file or res overrides an
      // earlier one.
      if (EqualsNoCase(key, L"file") || EqualsNoCase(key, L"res")) file = value;
      else if (EqualsNoCase(key, L"source")) out.hasSource = ParseRect(value, out.source);
      else if (EqualsNoCase(key, L"corner")) ParseRect(value, out.corner);
      else if (EqualsNoCase(key, L"dest")) hasDest = ParseRect(value, dest);
      else if (EqualsNoCase(key, L"mask")) {
        if (auto c = ParseColor(value)) out.mask = *c;
      } else if (EqualsNoCase(key, L"fade")) {
        // A fade that is not an integer, or lies outside 0..255, leaves the default unchanged.
        if (auto n = ParseInt(value); n && *n >= 0 && *n <= 255) out.fade = static_cast<std::uint8_t>(*n);
      } else if (EqualsNoCase(key, L"hole")) out.hole = ParseBool(value);
      else if (EqualsNoCase(key, L"xtiled")) out.xtiled = ParseBool(value);
      else if (EqualsNoCase(key, L"ytiled")) out.ytiled = ParseBool(value);
    }
  }
  // A key list without file or res fails, as does an empty bare name.
  if (file.empty()) return false;
  out.path = IsAbsolute(file) ? file : JoinPath(resourcePath, file);
  return true;
}

namespace {
unsigned U16le(const std::string& d, std::size_t i) {
  return static_cast<unsigned char>(d[i]) | (static_cast<unsigned char>(d[i + 1]) << 8);
}
unsigned U32be(const std::string& d, std::size_t i) {
  return (static_cast<unsigned>(static_cast<unsigned char>(d[i])) << 24) |
         (static_cast<unsigned>(static_cast<unsigned char>(d[i + 1])) << 16) |
         (static_cast<unsigned>(static_cast<unsigned char>(d[i + 2])) << 8) | static_cast<unsigned char>(d[i + 3]);
}

// Walks the GIF blocks, collecting the delay of each frame (from its graphic control extension).
bool ReadGif(const std::string& d, ImageInfo& info) {
  // Needs at least the 13-byte header; width and height are 16-bit little-endian values at offsets
  // 6 and 8.
  if (d.size() < 13) return false;
  info.size = {static_cast<int>(U16le(d, 6)), static_cast<int>(U16le(d, 8))};
  std::size_t i = 13;
  unsigned char flags = static_cast<unsigned char>(d[10]);
  // A global colour table follows the header when the top flag bit is set: its size is 3 × 2^(n+1)
  // bytes, so n = 7 skips 768 bytes.
  if (flags & 0x80) i += 3u * (1u << ((flags & 7) + 1));
  // A frame with no graphic control extension, or with a zero delay, gets 100 ms.
  int pendingDelay = 100;
  // Skips data sub-blocks, each a length byte followed by that many bytes, up to the zero-length
  // terminator; returns false if the data ends first.
  auto skipSubBlocks = [&]() -> bool {
    while (i < d.size()) {
      unsigned len = static_cast<unsigned char>(d[i++]);
      if (len == 0) return true;
      i += len;
    }
    return false;
  };
  while (i < d.size()) {
    unsigned char b = static_cast<unsigned char>(d[i++]);
    if (b == 0x3B) break;  // trailer
    if (b == 0x21) {
      if (i >= d.size()) return false;
      unsigned char label = static_cast<unsigned char>(d[i++]);
      // The block-size byte must be at least 4, and the delay sits two bytes after it in
      // hundredths of a second: 7 becomes 70 ms.
      if (label == 0xF9 && i + 5 < d.size() && static_cast<unsigned char>(d[i]) >= 4) {
        int delay = static_cast<int>(U16le(d, i + 2)) * 10;
        pendingDelay = delay > 0 ? delay : 100;
      }
      if (!skipSubBlocks()) return false;
    } else if (b == 0x2C) {
      // The image descriptor holds 9 bytes; its packed flags are the last one and can announce a
      // local colour table, sized the same way as the global one.
      if (i + 9 > d.size()) return false;
      unsigned char lf = static_cast<unsigned char>(d[i + 8]);
      i += 9;
      if (lf & 0x80) i += 3u * (1u << ((lf & 7) + 1));
      ++i;  // LZW minimum code size
      if (!skipSubBlocks()) return false;
      // Each image records the pending delay and then resets it, so an extension's delay applies
      // only to the frame that follows it.
      info.frameDelaysMs.push_back(pendingDelay);
      pendingDelay = 100;
    } else {
      // Any other block byte makes the file unreadable.
      return false;
    }
  }
  // A GIF that reaches its end without a single image is reported as not ok.
  return !info.frameDelaysMs.empty();
}
}  // namespace

ImageInfo ReadImageInfo(const std::wstring& path) {
  ImageInfo info;
  auto bytes = ReadFileBytes(path);
  // An unreadable file returns the default info untouched.
  if (!bytes) return info;
  const std::string& d = *bytes;
  // PNG: the signature is matched at bytes 1..3, and width and height are the big-endian words at
  // 16 and 20. A still image gets a single frame with delay 0.
  if (d.size() >= 24 && d.compare(1, 3, "PNG") == 0) {
    info.size = {static_cast<int>(U32be(d, 16)), static_cast<int>(U32be(d, 20))};
    info.frameDelaysMs = {0};
    info.ok = true;
  } else if (d.size() >= 6 && (d.compare(0, 6, "GIF89a") == 0 || d.compare(0, 6, "GIF87a") == 0)) {
    info.ok = ReadGif(d, info);
  } else if (d.size() >= 26 && d[0] == 'B' && d[1] == 'M') {
    // BMP: width and height are read as 16-bit little-endian values at offsets 18 and 22.
    info.size = {static_cast<int>(U16le(d, 18)), static_cast<int>(U16le(d, 22))};
    info.frameDelaysMs = {0};
    info.ok = true;
  } else if (d.size() >= 4 && static_cast<unsigned char>(d[0]) == 0xFF && static_cast<unsigned char>(d[1]) == 0xD8) {
    // JPEG is accepted on its first two bytes alone, and info.size keeps its default.
    info.frameDelaysMs = {0};
    info.ok = true;  // size not read from JPEG headers
  }
  return info;
}

}  // namespace kit
