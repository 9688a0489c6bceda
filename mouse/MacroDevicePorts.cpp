/*
 * Adapts the two macro back ends to macro::MacroDevicePort. MouseMacroPort forwards to a
 * MouseDevice, and BrisaMacroPort calls the Brisa or Brisa_Driver entry points through the library
 * manager, choosing by its stored family on each call. Both pad macro data into a fixed-size
 * buffer with DataBuffer and encode names with NameBuffer before the call.
 */
#include "mouse/MacroDevicePorts.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "device/NameBuffer.h"
#include "macro/MacroFormat.h"

namespace halvren::mouse {

namespace dev = halvren::device;

namespace {

// The data buffer a macro write takes: the family's data bytes, zero-padded. Nothing when the
// data does not fit (it is never cut).
std::optional<std::vector<std::uint8_t>> DataBuffer(std::span<const std::uint8_t> data, std::size_t bytes) {
  // A buffer shorter than the data would lose bytes, so the write is refused instead of cut.
  if (data.size() > bytes) return std::nullopt;
  std::vector<std::uint8_t> buffer(bytes, 0);
  std::copy(data.begin(), data.end(), buffer.begin());
  return buffer;
}

}  // namespace

std::int32_t MouseMacroPort::CheckLength(std::int32_t index, std::int32_t length) {
  return device_.CheckMacroLength(index, length);
}

std::int32_t MouseMacroPort::Delete(std::int32_t index) { return device_.SetMacro(index, nullptr, nullptr, 0); }

std::int32_t MouseMacroPort::Append(std::wstring_view name, std::span<const std::uint8_t> data) {
  // Quill takes 488 data bytes and the other MouseDevice families 224, but the length passed on is
  // the real data size, not the buffer size.
  const std::size_t dataBytes = device_.family() == dev::Family::Quill ? 488 : 224;
  auto buffer = DataBuffer(data, dataBytes);
  // Oversized and empty data both answer -1 without reaching the device.
  if (!buffer || data.empty()) return -1;
  auto nameBuffer = dev::NameBuffer<dev::kMouseNameBytes>(name);
  return device_.SetMacro(-1, nameBuffer.data(), buffer->data(), static_cast<std::int32_t>(data.size()));
}

std::int32_t MouseMacroPort::ReadId(std::int32_t index, std::int32_t* id) {
  // These buffers only give GetMacro somewhere to write. Their contents are dropped and only *id
  // is kept, yet they must still be as large as the family fills.
  std::array<std::uint8_t, kMacroReadNameBytes> name{};
  std::vector<std::uint8_t> data(MacroReadBytes(device_.family()), 0);
  std::int32_t length = 0;
  return device_.GetMacro(index, name.data(), data.data(), id, &length);
}

std::int32_t MouseMacroPort::Rename(std::int32_t id, std::wstring_view name) {
  auto nameBuffer = dev::NameBuffer<dev::kMouseNameBytes>(name);
  return device_.SetMacroName(id, nameBuffer.data());
}

std::int32_t MouseMacroPort::WriteKey(int profile, const keys::ButtonAssignment& e) {
  // MouseDevice counts layers and buttons from 1, so the zero-based profile and button index are
  // each raised by one.
  return device_.SetButton(profile + 1, static_cast<std::int32_t>(e.buttonIndex) + 1, e.type, e.param1, e.param2,
                           e.param3);
}

std::int32_t BrisaMacroPort::WriteAt(std::int32_t id, std::wstring_view name, std::span<const std::uint8_t> data) {
  // Both families take a 224-byte data buffer.
  auto buffer = DataBuffer(data, 224);
  if (!buffer) return -1;
  auto nameBuffer = dev::NameBuffer<dev::kWideNameBytes>(name);
  if (family_ == dev::Family::Brisa) {
    return manager_.Call(&dev::BrisaEntryPoints::Device_Set_Macro_Buffer_Brisa, id, nameBuffer.data(), buffer->data());
  }
  return manager_.Call(&dev::BrisaDriverEntryPoints::Device_Set_Macro_Buffer_Brisa_Driver, id, nameBuffer.data(),
                       buffer->data());
}

std::int32_t BrisaMacroPort::WriteKey(int profile, const keys::ButtonAssignment& e) {
  // Unlike MouseMacroPort::WriteKey, the profile and button go out zero-based, and param3 is not
  // sent.
  const auto button = static_cast<std::int32_t>(e.buttonIndex);
  if (family_ == dev::Family::Brisa) {
    return manager_.Call(&dev::BrisaEntryPoints::Device_Set_Pro_File_Data_Brisa, profile, button, e.type, e.param1,
                         e.param2);
  }
  return manager_.Call(&dev::BrisaDriverEntryPoints::Device_Set_Pro_File_Data_Brisa_Driver, profile, button, e.type,
                       e.param1, e.param2);
}

std::int32_t BrisaMacroPort::CommitKeys() {
  // Sends the key tables that WriteKey put in the library's working copy to the device.
  if (family_ == dev::Family::Brisa) return manager_.Call(&dev::BrisaEntryPoints::WriteMCUDevice_Brisa);
  return manager_.Call(&dev::BrisaDriverEntryPoints::WriteMCUDevice_Brisa_Driver);
}

}  // namespace halvren::mouse
