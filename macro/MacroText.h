// Text conversions of the macro files: wide strings to and from UTF-16 (names on disk and on the
// device) and UTF-8 (file paths on POSIX). wchar_t holds UTF-16 on Windows and UTF-32 elsewhere;
// these functions give the same UTF-16 on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/Utf.h"

namespace halvren::macro {

using text::Utf16ToWide;
using text::Utf8ToWide;
using text::WideToUtf16;
using text::WideToUtf8;

// Writes a name into a field of fieldBytes bytes: UTF-16 big-endian, zero-padded. A name longer
// than the field is cut to it, never in the middle of a surrogate pair; a name that fills the
// field has no terminator.
void EncodeNameField(std::wstring_view name, std::uint8_t* field, std::size_t fieldBytes);

// Reads a name field: UTF-16 big-endian up to the first zero character or the end of the field.
std::wstring DecodeNameField(const std::uint8_t* field, std::size_t fieldBytes);

}  // namespace halvren::macro
