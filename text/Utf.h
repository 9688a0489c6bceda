// Conversions between wide strings and UTF-8 / UTF-16, one definition for the whole program.
// wchar_t holds UTF-16 on Windows and UTF-32 elsewhere; these functions give the same UTF-8 and
// UTF-16 on both.
#pragma once

#include <string>
#include <string_view>

namespace halvren::text {

// Invalid input (a lone surrogate, a value above U+10FFFF, a broken or overlong UTF-8 sequence)
// becomes U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace halvren::text
