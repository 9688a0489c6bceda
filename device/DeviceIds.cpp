/*
 * Reads USB ids from decimal text and gives each family's ids: Tarn and both Brisa families get
 * fixed constants, while Velk, Dorn and Quill use stored ids that ReadIdsFromText may replace.
 */
#include "device/DeviceIds.h"

namespace halvren::device {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

// For example, " 1234 " gives 1234, "12a" and "-5" give fallback, and "70000" gives fallback once
// the running value passes 65535.
std::int32_t IdFromText(std::optional<std::wstring_view> text, std::int32_t fallback) {
  if (!text) return fallback;
  std::wstring_view t = *text;
  while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
  if (t.empty()) return fallback;
  std::int32_t value = 0;
  for (wchar_t c : t) {
    if (c < L'0' || c > L'9') return fallback;
    value = value * 10 + static_cast<std::int32_t>(c - L'0');
    // Checking after every digit keeps value at or below 655359 before the test, so the int32
    // never overflows, however long the text is.
    if (value > 0xFFFF) return fallback;
  }
  return value;
}

UsbIds DeviceIdentity::Ids(Family family) const {
  switch (family) {
    case Family::Tarn: return {kCommonVendorId, kKeyboardProductId};
    case Family::Brisa:
    case Family::Brisa_Driver: return {kCommonVendorId, kBrisaProductId};
    case Family::Velk: return velk_;
    case Family::Dorn: return dorn_;
    case Family::Quill: return quill_;
  }
  return {};
}

bool DeviceIdentity::ReadIdsFromText(Family family, std::optional<std::wstring_view> vendorText,
                                     std::optional<std::wstring_view> productText) {
  UsbIds* ids = nullptr;
  switch (family) {
    case Family::Velk: ids = &velk_; break;
    case Family::Dorn: ids = &dorn_; break;
    case Family::Quill: ids = &quill_; break;
    default: return false;
  }
  // Each text falls back on its own, so a valid vendor can change while the product keeps its old
  // value.
  ids->vendor = IdFromText(vendorText, ids->vendor);
  ids->product = IdFromText(productText, ids->product);
  return true;
}

}  // namespace halvren::device
