// The macro entry points of the mouse families behind macro::MacroDevicePort, for the macro
// transfer (macro/MacroTransfer.h): Velk, Dorn and Quill through MouseDevice, Brisa and
// Brisa_Driver through the library manager. Names go out UTF-16 high byte first, data in the
// family's buffer size, zero-padded.
#pragma once

#include <memory>

#include "device/DLLFunctionManager.h"
#include "macro/MacroTransfer.h"
#include "mouse/MouseDevice.h"

namespace halvren::mouse {

class MouseMacroPort final : public macro::MacroDevicePort {
 public:
  explicit MouseMacroPort(MouseDevice& device) : device_(device) {}
  std::int32_t CheckLength(std::int32_t index, std::int32_t length) override;
  std::int32_t Delete(std::int32_t index) override;
  std::int32_t Append(std::wstring_view name, std::span<const std::uint8_t> data) override;
  std::int32_t ReadId(std::int32_t index, std::int32_t* id) override;
  std::int32_t Rename(std::int32_t id, std::wstring_view name) override;
  std::int32_t WriteKey(int profile, const keys::ButtonAssignment& entry) override;

 private:
  MouseDevice& device_;
};

// Brisa and Brisa_Driver: macros at their address; key tables 0 and 1 in the library's working
// copy, committed by CommitKeys.
class BrisaMacroPort final : public macro::MacroDevicePort {
 public:
  BrisaMacroPort(const device::DLLFunctionManager& manager, device::Family family)
      : manager_(manager), family_(family) {}
  std::int32_t WriteAt(std::int32_t id, std::wstring_view name, std::span<const std::uint8_t> data) override;
  std::int32_t WriteKey(int profile, const keys::ButtonAssignment& entry) override;
  std::int32_t CommitKeys() override;

 private:
  const device::DLLFunctionManager& manager_;
  device::Family family_;
};

}  // namespace halvren::mouse
