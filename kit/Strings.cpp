/*
 * Small text and file helpers. Comparison without case lowers ASCII directly and hands every other
 * character to std::towlower. UTF-8 conversion goes to the text library, and paths are built and
 * converted for the platform. Integers and colours are parsed strictly over the whole string, and
 * whole files are read up to a size limit.
 */
#include "kit/Strings.h"

#include "kit/FileLimits.h"

#include "text/Utf.h"

#include <cwctype>
#include <fstream>
#include <iterator>
#include <limits>

namespace kit {

wchar_t ToLowerChar(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
  // Other code units below 0x80 have no case; above that, std::towlower decides, following the
  // current C locale.
  if (c < 0x80) return c;
  return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

std::wstring ToLower(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = ToLowerChar(c);
  return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  // Strings are compared code unit by code unit, so strings of different lengths never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
  }
  return true;
}

std::string ToUtf8(std::wstring_view s) { return halvren::text::WideToUtf8(s); }

std::wstring FromUtf8(std::string_view s) { return halvren::text::Utf8ToWide(s); }

std::filesystem::path FilePath(const std::wstring& path) {
#ifdef _WIN32
  return std::filesystem::path(path);
#else
  // Elsewhere backslashes become slashes and the path is handed over as UTF-8 bytes.
  std::wstring p(path);
  for (auto& c : p) {
    if (c == L'\\') c = L'/';
  }
  std::string u8 = ToUtf8(p);
  return std::filesystem::path(u8);
#endif
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& file) {
  // An empty folder gives the file as it is; a folder already ending in either separator gets no
  // second one, so "res\Skin\" + "a.xml" stays "res\Skin\a.xml".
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
  // A lone "+" or "-" is no number.
  if (i >= s.size()) return std::nullopt;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return std::nullopt;
    const int digit = s[i] - L'0';
    // A number beyond what a long long holds is no number.
    if (v > (std::numeric_limits<long long>::max() - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return neg ? -v : v;
}

std::optional<std::uint32_t> ParseColor(std::wstring_view s) {
  std::size_t start = 0;
  if (!s.empty() && s[0] == L'#') start = 1;
  else if (s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) start = 2;
  else return std::nullopt;
  std::wstring_view hex = s.substr(start);
  // Six digits get an opaque alpha, so "#3DA9FC" gives 0xFF3DA9FC; a "0x" prefix accepts six
  // digits as well.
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

std::optional<std::string> ReadFileBytes(const std::wstring& path) { return ReadFileBytes(path, kSkinFileLimitBytes); }

std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t limit) {
  std::error_code ec;
  auto fp = FilePath(path);
  if (!std::filesystem::is_regular_file(fp, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(fp, ec);
  // A path that is not a regular file, or whose size cannot be taken or is over the limit, gives
  // nothing; an empty file gives an empty string without a read.
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(fp, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !in.read(data.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  // A file that grew since its size was taken is read no further than that.
  return data;
}

bool FileLongerThan(const std::wstring& path, std::size_t limit) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(FilePath(path), ec);
  // A size that cannot be taken, as for a missing file, counts as not longer.
  return !ec && size > limit;
}

}  // namespace kit
