/*
 * Converts text between wide strings, UTF-16 and UTF-8 by decoding the source into code points and
 * encoding each one into the target form. Each public function pairs a decoder with an encoder
 * through a callback lambda that appends to a local output string. Unpaired surrogates,
 * out-of-range values and malformed or overlong UTF-8 each become U+FFFD rather than causing
 * failure. The reserve calls use the input length only as a starting capacity.
 */
#include "text/Utf.h"

namespace halvren::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code points of a UTF-16 sequence; calls emit(code point) for each.
template <typename Unit, typename Emit>
void ForEachUtf16CodePoint(std::basic_string_view<Unit> units, Emit emit) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Masking to 16 bits keeps each value in the UTF-16 unit range even when Unit is wider
        // than two bytes.
        const char32_t c = static_cast<char32_t>(units[i]) & 0xFFFF;
        if (IsHighSurrogate(c) && i + 1 < units.size() &&
            IsLowSurrogate(static_cast<char32_t>(units[i + 1]) & 0xFFFF)) {
            const char32_t low = static_cast<char32_t>(units[i + 1]) & 0xFFFF;
            // Combines a surrogate pair, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600; the low unit is consumed by the extra increment below.
            emit(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            emit(kReplacement);
        } else {
            emit(c);
        }
    }
}

// Code points of a wide string (UTF-16 on Windows, UTF-32 elsewhere).
template <typename Emit>
void ForEachWideCodePoint(std::wstring_view text, Emit emit) {
    if constexpr (sizeof(wchar_t) == 2) {
        ForEachUtf16CodePoint(text, emit);
    } else {
        for (wchar_t w : text) {
            const char32_t c = static_cast<char32_t>(w);
            // With 4-byte wchar_t each unit is already a code point, so only values past U+10FFFF
            // or in the surrogate range need replacing.
            emit((c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) ? kReplacement : c);
        }
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    // Expects c at most 0x10FFFF; e.g. 0x1F600 minus 0x10000 is 0xF600, giving D83D then DE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        // Reuses the UTF-16 encoder through a temporary buffer so both wchar_t widths share one
        // surrogate rule.
        std::u16string units;
        AppendUtf16(units, c);
        for (char16_t u : units) out.push_back(static_cast<wchar_t>(u));
    } else {
        out.push_back(static_cast<wchar_t>(c));
    }
}

}  // namespace

std::u16string WideToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    ForEachWideCodePoint(text, [&](char32_t c) { AppendUtf16(out, c); });
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    ForEachUtf16CodePoint(text, [&](char32_t c) { AppendWide(out, c); });
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachWideCodePoint(text, [&](char32_t c) {
        // Byte count follows the code point range; e.g. U+00E9 gives 0xC0|3 = 0xC3 and 0x80|0x29 =
        // 0xA9.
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

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        // The lead byte sets how many continuation bytes follow and the payload bits; min is the
        // smallest value that length may encode, so overlong forms can be rejected.
        if (b0 < 0x80) {
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            AppendWide(out, kReplacement);
            ++i;
            continue;
        }
        std::size_t k = 1;
        // Stops early at end of input or at a byte that is not a continuation, leaving k no
        // greater than extra.
        for (; k <= extra && i + k < text.size(); ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) break;
            c = (c << 6) | (b & 0x3F);
        }
        // Catches truncated sequences, overlong forms such as C0 80 (value 0 below min 0x80),
        // values past U+10FFFF and encoded surrogates.
        if (k <= extra || c < min || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendWide(out, kReplacement);
            // When a byte broke the sequence, k is its offset, so that byte is decoded afresh on
            // the next pass.
            i += k;  // skip the bytes that belonged to the broken sequence
            continue;
        }
        AppendWide(out, c);
        i += extra + 1;
    }
    return out;
}

}  // namespace halvren::text
