#include "kit/Strings.h"

#include <cwctype>
#include <fstream>
#include <iterator>

namespace kit {

wchar_t ToLowerChar(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
  if (c < 0x80) return c;
  return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

std::wstring ToLower(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = ToLowerChar(c);
  return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
  }
  return true;
}

namespace {
// Code points from a wide string (UTF-16 on Windows, UTF-32 elsewhere).
template <typename F>
void ForEachCodePoint(std::wstring_view s, F f) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = static_cast<char32_t>(s[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) {
        char32_t lo = static_cast<char32_t>(s[i + 1]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        }
      }
    }
    f(c);
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(c));
}
}  // namespace

std::string ToUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  ForEachCodePoint(s, [&](char32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  });
  return out;
}

std::wstring FromUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        char32_t v = b & (0xFF >> (len + 1));
        bool good = true;
        for (std::size_t k = 1; k < len; ++k) {
          unsigned char cb = static_cast<unsigned char>(s[i + k]);
          if ((cb & 0xC0) != 0x80) { good = false; break; }
          v = (v << 6) | (cb & 0x3F);
        }
        if (good && v <= 0x10FFFF) c = v; else len = 1;
      }
    }
    AppendWide(out, c);
    i += len;
  }
  return out;
}

std::filesystem::path FilePath(const std::wstring& path) {
#ifdef _WIN32
  return std::filesystem::path(path);
#else
  std::wstring p(path);
  for (auto& c : p) {
    if (c == L'\\') c = L'/';
  }
  std::string u8 = ToUtf8(p);
  return std::filesystem::path(u8);
#endif
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& file) {
  if (folder.empty()) return file;
  wchar_t last = folder.back();
  if (last == L'\\' || last == L'/') return folder + file;
#ifdef _WIN32
  return folder + L"\\" + file;
#else
  return folder + L"/" + file;
#endif
}

std::optional<long long> ParseInt(std::wstring_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == L'-' || s[0] == L'+') {
    neg = s[0] == L'-';
    i = 1;
  }
  if (i >= s.size()) return std::nullopt;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return std::nullopt;
    if (v > (1LL << 60)) return std::nullopt;
    v = v * 10 + (s[i] - L'0');
  }
  return neg ? -v : v;
}

std::optional<std::uint32_t> ParseColor(std::wstring_view s) {
  std::size_t start = 0;
  if (!s.empty() && s[0] == L'#') start = 1;
  else if (s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) start = 2;
  else return std::nullopt;
  std::wstring_view hex = s.substr(start);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  for (wchar_t c : hex) {
    int d;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  if (hex.size() == 6) v |= 0xFF000000u;
  return v;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  std::error_code ec;
  auto fp = FilePath(path);
  if (!std::filesystem::is_regular_file(fp, ec)) return std::nullopt;
  std::ifstream in(fp, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

}  // namespace kit
