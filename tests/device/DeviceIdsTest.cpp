// USB ids: the shared table and the ids the skin may give as decimal text.
#include "device/DeviceIds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace halvren::device;

// One row of the parsing table: the label text as the layout gives it, or nullopt when there is no
// such label, and the id IdFromText must return when the fallback is 0x0B03.
struct TextCase {
  std::optional<std::wstring> text;
  std::int32_t expected;  // with the fallback 0x0B03
};

// The rows fix the accepted form: plain decimal digits with optional spaces around them, and a
// value from 0 to 65535. A sign, a hex prefix, letters, a space between digits, or a value past
// 65535 (65536 or a 20-digit number) gives the fallback, as do nullopt, the empty string and
// spaces alone.
TEST(DeviceIds, IdFromTextTakesDecimalNumbersAndKeepsTheDefaultOtherwise) {
  const std::int32_t fallback = 0x0B03;
  const TextCase cases[] = {
      {L"4660", 4660},
      {std::nullopt, fallback},  // the label is not in the layout
      {L"", fallback},
      {L"   ", fallback},
      {L" 4660 ", 4660},
      {L"0", 0},
      {L"65535", 65535},
      {L"65536", fallback},
      {L"99999999999999999999", fallback},
      {L"-1", fallback},
      {L"+12", fallback},
      {L"0x1234", fallback},
      {L"12a", fallback},
      {L"abc", fallback},
      {L"12 34", fallback},
  };
  for (const TextCase& c : cases) {
    // The trace label narrows each wide character to a char one by one, which is enough for these
    // ASCII rows, and shows "<missing>" for the nullopt row.
    SCOPED_TRACE(c.text ? std::string(c.text->begin(), c.text->end()) : std::string("<missing>"));
    // IdFromText takes an optional view, so the owning optional wstring is turned into one; the
    // view points into c.text, which lives as long as the cases array.
    const std::optional<std::wstring_view> view =
        c.text ? std::optional<std::wstring_view>(*c.text) : std::nullopt;
    EXPECT_EQ(IdFromText(view, fallback), c.expected);
  }
}

TEST(DeviceIds, FamiliesShareTheVendorAndTheirProductIds) {
  // A default-constructed DeviceIdentity holds the shared table: all families use kCommonVendorId,
  // Tarn uses the keyboard product, both Brisa families use kBrisaProductId, and Velk, Dorn and
  // Quill use the mouse product.
  const DeviceIdentity identity;
  EXPECT_EQ(identity.Ids(Family::Tarn), (UsbIds{kCommonVendorId, kKeyboardProductId}));
  EXPECT_EQ(identity.Ids(Family::Brisa), (UsbIds{kCommonVendorId, kBrisaProductId}));
  EXPECT_EQ(identity.Ids(Family::Brisa_Driver), identity.Ids(Family::Brisa));
  for (Family f : {Family::Velk, Family::Dorn, Family::Quill})
    EXPECT_EQ(identity.Ids(f), (UsbIds{kCommonVendorId, kMouseProductId}));
  // Three distinct products.
  EXPECT_NE(kKeyboardProductId, kBrisaProductId);
  EXPECT_NE(kKeyboardProductId, kMouseProductId);
  EXPECT_NE(kBrisaProductId, kMouseProductId);
}

// ReadIdsFromText takes the vendor text and then the product text, and parses each one as
// IdFromText does, using the family's current id as the fallback. A missing or unreadable half
// keeps its old value, and only the named family changes. For Tarn and Brisa_Driver it returns
// false and changes nothing.
TEST(DeviceIds, TextReplacesOnlyTheNamedMouseFamilyAndOnlyTheGivenId) {
  DeviceIdentity identity;
  // Only Velk's vendor becomes 4660. Dorn started from the same default pair and keeps it.
  EXPECT_TRUE(identity.ReadIdsFromText(Family::Velk, std::wstring_view(L"4660"), std::nullopt));
  EXPECT_EQ(identity.Ids(Family::Velk), (UsbIds{4660, kMouseProductId}));
  EXPECT_EQ(identity.Ids(Family::Dorn), (UsbIds{kCommonVendorId, kMouseProductId}));

  // "bad" is not decimal, so Quill keeps its vendor, while "22136" becomes its product id.
  EXPECT_TRUE(identity.ReadIdsFromText(Family::Quill, std::wstring_view(L"bad"),
                                       std::wstring_view(L"22136")));
  EXPECT_EQ(identity.Ids(Family::Quill), (UsbIds{kCommonVendorId, 22136}));

  // Tarn and Brisa ids are fixed.
  EXPECT_FALSE(identity.ReadIdsFromText(Family::Tarn, std::wstring_view(L"1"),
                                        std::wstring_view(L"2")));
  EXPECT_FALSE(identity.ReadIdsFromText(Family::Brisa_Driver, std::wstring_view(L"1"),
                                        std::wstring_view(L"2")));
  EXPECT_EQ(identity.Ids(Family::Tarn), (UsbIds{kCommonVendorId, kKeyboardProductId}));
  EXPECT_EQ(identity.Ids(Family::Brisa_Driver), (UsbIds{kCommonVendorId, kBrisaProductId}));
}

}  // namespace
