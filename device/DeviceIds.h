// USB ids handed to each family's InitMCUDevice entry point.
//
// The numbers are configuration of this product line, chosen here; what is fixed is how they are
// shared: one vendor id for all families, one product id for the keyboard, one shared by Brisa and
// Brisa_Driver, and one that Velk, Dorn and Quill use unless the skin gives their ids as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "device/Families.h"

namespace halvren::device {

inline constexpr std::int32_t kCommonVendorId = 0x3A71;
inline constexpr std::int32_t kKeyboardProductId = 0x0B01;  // Tarn
inline constexpr std::int32_t kBrisaProductId = 0x0B02;     // Brisa and Brisa_Driver
inline constexpr std::int32_t kMouseProductId = 0x0B03;     // default of Velk, Dorn and Quill

struct UsbIds {
  std::int32_t vendor = kCommonVendorId;
  std::int32_t product = kMouseProductId;
  friend bool operator==(const UsbIds&, const UsbIds&) = default;
};

// The ids of every family. Tarn and the Brisa families are fixed; the others can be replaced
// (ReadIdsFromText) once at start-up, before any device is opened.
class DeviceIdentity {
 public:
  UsbIds Ids(Family family) const;

  // Replaces the ids of Velk, Dorn or Quill from the texts of the skin's id labels. A missing
  // label (nullopt) or text that is not a decimal number 0..65535 keeps the current value.
  // Returns false (and changes nothing) for the other families, whose ids are fixed.
  bool ReadIdsFromText(Family family, std::optional<std::wstring_view> vendorText,
                       std::optional<std::wstring_view> productText);

 private:
  UsbIds velk_{};
  UsbIds dorn_{};
  UsbIds quill_{};
};

// A USB id from decimal text: digits only (spaces around them are ignored), value 0..65535.
// Anything else, and a missing text, gives `fallback`.
std::int32_t IdFromText(std::optional<std::wstring_view> text, std::int32_t fallback);

}  // namespace halvren::device
