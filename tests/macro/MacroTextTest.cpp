/*
 * Checks the fixed-size macro name field and the wide-text conversions. The field is UTF-16
 * big-endian: it is cut to the field size, zero-padded, and read back up to the first zero unit.
 * Broken UTF-16 or UTF-8 reads as U+FFFD.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "macro/MacroText.h"

namespace halvren::macro {
namespace {

using test::Bytes;

// Pre-fills the field with 0xEE so that any byte the encoder does not write stays visible in the
// comparison.
std::vector<std::uint8_t> Field(std::wstring_view name, std::size_t bytes) {
    std::vector<std::uint8_t> f(bytes, 0xEE);
    EncodeNameField(name, f.data(), f.size());
    return f;
}

// The same UTF-16 big-endian bytes in both builds, whatever the width of wchar_t.
TEST(MacroNameField, WritesUtf16BigEndianZeroPadded) {
    struct Case {
        const char* what;
        std::wstring name;
        std::size_t fieldBytes;
        std::vector<std::uint8_t> bytes;
    };
    // In the split-pair case the 8-byte field has 2 bytes left after "abc" (6 bytes), and the
    // surrogate pair needs 4, so the pair is dropped and those 2 bytes become zero padding.
    const Case cases[] = {
        {"ascii", L"Ab", 8, Bytes({0, 'A', 0, 'b', 0, 0, 0, 0})},
        {"latin and cjk", L"\u00E9\u4E2D", 6, Bytes({0x00, 0xE9, 0x4E, 0x2D, 0, 0})},
        {"fills the field: no terminator", L"Macro 01", 16, Bytes({0, 'M', 0, 'a', 0, 'c', 0, 'r', 0, 'o', 0, ' ', 0, '0', 0, '1'})},
        {"longer than the field: cut", L"ABCDEFGHIJ", 8, Bytes({0, 'A', 0, 'B', 0, 'C', 0, 'D'})},
        {"non-BMP: surrogate pair", L"\U0001F600", 6, Bytes({0xD8, 0x3D, 0xDE, 0x00, 0, 0})},
        {"pair that would be split is dropped", L"abc\U0001F600", 8, Bytes({0, 'a', 0, 'b', 0, 'c', 0, 0})},
        {"odd field size", L"xyz", 5, Bytes({0, 'x', 0, 'y', 0})},
    };
    for (const Case& c : cases) EXPECT_EQ(Field(c.name, c.fieldBytes), c.bytes) << c.what;
}

TEST(MacroNameField, ReadsUpToZeroOrTheEndOfTheField) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::wstring name;
    };
    const Case cases[] = {
        {"terminated", Bytes({0, 'H', 0, 'i', 0, 0, 0, 'X'}), L"Hi"},
        {"full field", Bytes({0, 'H', 0, 'i', 0, '!', 0, '?'}), L"Hi!?"},
        {"empty", Bytes({0, 0, 0, 'X'}), L""},
        {"surrogate pair", Bytes({0xD8, 0x3D, 0xDE, 0x00, 0, 0}), L"\U0001F600"},
        {"lone high surrogate at the end", Bytes({0, 'a', 0xD8, 0x3D}), L"a\uFFFD"},
        {"lone low surrogate", Bytes({0xDC, 0x00, 0, 'b'}), L"\uFFFDb"},
        {"odd trailing byte ignored", Bytes({0, 'a', 0x41}), L"a"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeNameField(c.bytes.data(), c.bytes.size()), c.name) << c.what;
}

TEST(MacroNameField, RoundTripsNamesThatFit) {
    // A 32-byte field holds 16 UTF-16 units: "1234567890123456" fills it exactly with no
    // terminator, and the two non-BMP characters plus 'x' take 5 units.
    for (const std::wstring name : {L"", L"Copy", L"\u00C4\u00F6\u00DF", L"\U0001F600\U00010348x", L"1234567890123456"}) {
        const auto f = Field(name, 32);
        EXPECT_EQ(DecodeNameField(f.data(), f.size()), name);
    }
}

TEST(MacroTextConversion, Utf8AndUtf16AgreeOnBothBuilds) {
    const std::wstring text = L"a\u00E9\u4E2D\U0001F600";
    // The expected bytes are the standard UTF-8 forms: é is C3 A9, 中 is E4 B8 AD, and U+1F600 is
    // F0 9F 98 80.
    EXPECT_EQ(WideToUtf8(text), std::string("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"));
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf16(text), std::u16string(u"a\u00E9\u4E2D\U0001F600"));
    EXPECT_EQ(Utf16ToWide(WideToUtf16(text)), text);
    // Broken UTF-8: a cut sequence, an overlong form and a stray continuation byte.
    EXPECT_EQ(Utf8ToWide(std::string("x\xE4\xB8", 3)), L"x\uFFFD");
    EXPECT_EQ(Utf8ToWide("\xC0\xAFy"), L"\uFFFDy");
    EXPECT_EQ(Utf8ToWide("\x80z"), L"\uFFFDz");
}

}  // namespace
}  // namespace halvren::macro
