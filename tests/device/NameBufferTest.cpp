// Macro names in the byte order the device libraries take.
#include "device/NameBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace halvren::device;

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> ZeroPadded(std::vector<std::uint8_t> head, std::size_t size) {
  head.resize(size, 0);
  return head;
}

TEST(NameBuffer, SwappingABInMemoryOrderGivesHighByteFirstForBothSizes) {
  for (std::size_t size : {kMouseNameBytes, kWideNameBytes}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> buffer = ZeroPadded({0x41, 0x00, 0x42, 0x00}, size);
    SwapUnitBytes(buffer);
    EXPECT_EQ(buffer, ZeroPadded({0x00, 0x41, 0x00, 0x42}, size));
  }
}

TEST(NameBuffer, SwapKeepsATrailingOddByte) {
  std::vector<std::uint8_t> buffer = {1, 2, 3};
  SwapUnitBytes(buffer);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{2, 1, 3}));
}

struct NameCase {
  std::u16string name;
  std::vector<std::uint8_t> head;  // expected leading bytes of the 16-byte buffer; rest zero
};

TEST(NameBuffer, NamesAreWrittenHighByteFirstAndCutToTheBuffer) {
  const NameCase cases[] = {
      {u"AB", {0x00, 0x41, 0x00, 0x42}},
      {u"", {}},
      {u"\u00E9\u4E2D", {0x00, 0xE9, 0x4E, 0x2D}},
      // Nine units: the ninth does not fit.
      {u"ABCDEFGHI",
       {0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0, 'G', 0, 'H'}},
      // A pair that would be cut in half is dropped whole.
      {u"ABCDEFG\U0001F600",
       {0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0, 'G', 0, 0}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.head));
    EXPECT_EQ(Bytes(NameBuffer<kMouseNameBytes>(std::u16string_view(c.name))),
              ZeroPadded(c.head, kMouseNameBytes));
  }
  // The wide buffer holds the nine units.
  EXPECT_EQ(ReadNameHighByteFirst(NameBuffer<kWideNameBytes>(std::u16string_view(u"ABCDEFGHI"))),
            u"ABCDEFGHI");
}

TEST(NameBuffer, WideStringsBecomeUtf16IncludingCharactersBeyondTheBasicPlane) {
  EXPECT_EQ(ToUtf16(L"Macro 1"), u"Macro 1");
  EXPECT_EQ(ToUtf16(L"\U0001F600"), u"\U0001F600");  // two units, whatever wchar_t's width
  EXPECT_EQ(Bytes(NameBuffer<kMouseNameBytes>(std::wstring_view(L"\U0001F600"))),
            ZeroPadded({0xD8, 0x3D, 0xDE, 0x00}, kMouseNameBytes));
}

TEST(NameBuffer, ReadingStopsAtTheFirstZeroUnitOrTheEnd) {
  const std::vector<std::uint8_t> full = {0, 'A', 0, 'B', 0, 'C', 0, 'D'};
  EXPECT_EQ(ReadNameHighByteFirst(full), u"ABCD");
  const std::vector<std::uint8_t> padded = {0, 'A', 0, 0, 0, 'C'};
  EXPECT_EQ(ReadNameHighByteFirst(padded), u"A");
}

}  // namespace
