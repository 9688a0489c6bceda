// Small string helpers of the kit: case-insensitive comparison, UTF-8 conversion, paths, numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

wchar_t ToLowerChar(wchar_t c);
std::wstring ToLower(std::wstring_view s);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

std::string ToUtf8(std::wstring_view s);
std::wstring FromUtf8(std::string_view s);

// A filesystem path for a kit path. Kit paths use either separator; natively '\' becomes '/'.
std::filesystem::path FilePath(const std::wstring& path);
// Joins a folder and a relative file the way the skin does ("res\Skin\" + "XML\main_frame.xml").
std::wstring JoinPath(const std::wstring& folder, const std::wstring& file);

// Whole-string parsing; nullopt for anything else (sign allowed, surrounding blanks not).
std::optional<long long> ParseInt(std::wstring_view s);
// Colour "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB"; nullopt when malformed.
std::optional<std::uint32_t> ParseColor(std::wstring_view s);
// Reads a file whole; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

}  // namespace kit
