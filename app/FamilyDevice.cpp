/*
 * Dispatches the shared device calls by family, with one switch per call. Each switch maps a
 * Family to that family's entry point on the library manager. When no case returns, the call gives
 * kMissingEntryPoint. WriteDefaultImage chains the others in a fixed order: it resolves the file
 * name, reads the file, checks its size, opens the device and then writes with mode 1. A failure
 * at any step returns before any later step runs.
 */
#include "app/FamilyDevice.h"

#include "device/ImageFamilies.h"
#include "macro/MacroFiles.h"

namespace app {

namespace dev = halvren::device;

// The vendor and product ids come from the manager's identity table for this family. Brisa_Driver
// also passes the four ledCpi values in order. Velk, Dorn and Quill also pass fireMacroFlag.
std::int32_t OpenFamilyDevice(const dev::DLLFunctionManager& devices, Family family, const OpenArgs& args) {
  const dev::UsbIds ids = devices.Identity().Ids(family);
  switch (family) {
    case Family::Tarn:
      return devices.Call(&dev::TarnEntryPoints::InitMCUDevice, ids.vendor, ids.product);
    case Family::Brisa:
      return devices.Call(&dev::BrisaEntryPoints::InitMCUDevice_Brisa, ids.vendor, ids.product);
    case Family::Brisa_Driver:
      return devices.Call(&dev::BrisaDriverEntryPoints::InitMCUDevice_Brisa_Driver, ids.vendor, ids.product,
                          args.ledCpi[0], args.ledCpi[1], args.ledCpi[2], args.ledCpi[3]);
    case Family::Velk:
      return devices.Call(&dev::VelkEntryPoints::InitMCUDevice_Velk, ids.vendor, ids.product, args.fireMacroFlag);
    case Family::Dorn:
      return devices.Call(&dev::DornEntryPoints::InitMCUDevice_Dorn, ids.vendor, ids.product, args.fireMacroFlag);
    case Family::Quill:
      return devices.Call(&dev::QuillEntryPoints::InitMCUDevice_Quill, ids.vendor, ids.product, args.fireMacroFlag);
  }
  return dev::kMissingEntryPoint;
}

bool HasReadAll(Family family) { return family != Family::Tarn; }

std::int32_t ReadAllSettings(const dev::DLLFunctionManager& devices, Family family, std::int32_t* status) {
  std::int32_t scratch = 0;
  // A null status is pointed at a local, so the Velk call always gets a writable pointer.
  if (status == nullptr) status = &scratch;
  switch (family) {
    // Tarn is answered with 0 without calling any library, which agrees with HasReadAll being
    // false for it.
    case Family::Tarn: return 0;
    case Family::Brisa: return devices.Call(&dev::BrisaEntryPoints::ReadMCUDevice_Brisa);
    case Family::Brisa_Driver: return devices.Call(&dev::BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver);
    case Family::Velk: return devices.Call(&dev::VelkEntryPoints::ReadDeviceData_Velk, status);
    case Family::Dorn: return devices.Call(&dev::DornEntryPoints::ReadDeviceData_Dorn);
    case Family::Quill: return devices.Call(&dev::QuillEntryPoints::ReadDeviceData_Quill);
  }
  return dev::kMissingEntryPoint;
}

// This agrees with SetChangeCallback, where Tarn and Brisa_Driver break out to kMissingEntryPoint.
bool HasChangeCallback(Family family) { return family != Family::Tarn && family != Family::Brisa_Driver; }

std::int32_t SetChangeCallback(const dev::DLLFunctionManager& devices, Family family, dev::ChangeCallback callback,
                               void* context) {
  switch (family) {
    case Family::Brisa: return devices.Call(&dev::BrisaEntryPoints::Device_SetCallBack_Brisa, callback, context);
    case Family::Velk: return devices.Call(&dev::VelkEntryPoints::Device_SetCallBack_Velk, callback, context);
    case Family::Dorn: return devices.Call(&dev::DornEntryPoints::Device_SetCallBack_Dorn, callback, context);
    case Family::Quill: return devices.Call(&dev::QuillEntryPoints::Device_SetCallBack_Quill, callback, context);
    case Family::Tarn:
    case Family::Brisa_Driver: break;
  }
  return dev::kMissingEntryPoint;
}

std::wstring DefaultImageName(Family family, int profile) {
  return std::wstring(halvren::device::DefaultImageName(family, profile));
}

std::size_t ImageBytes(Family family) { return halvren::device::ImageOf(family).imageBytes; }

std::int32_t WriteFamilyImage(const dev::DLLFunctionManager& devices, Family family, std::vector<std::uint8_t>& image,
                              std::int32_t mode) {
  // An empty image is refused before any library call, so data() of an empty vector is never
  // handed on.
  if (image.empty()) return dev::kMissingEntryPoint;
  // Only the two Brisa families receive this length.
  const auto length = static_cast<std::int32_t>(image.size());
  switch (family) {
    case Family::Tarn: {
      // Tarn ignores mode and needs exactly 2048 bytes. The reload runs only when the write
      // returned 0; otherwise the write's code is returned.
      if (image.size() != 2048) return dev::kMissingEntryPoint;
      std::int32_t rc = devices.Call(&dev::TarnEntryPoints::Device_WriteEEpromData, image.data());
      if (rc != 0) return rc;
      return devices.Call(&dev::TarnEntryPoints::Device_ReloadDevice);
    }
    case Family::Brisa:
      return devices.Call(&dev::BrisaEntryPoints::Device_Set_Device_Data_Brisa, image.data(), length, mode);
    case Family::Brisa_Driver:
      return devices.Call(&dev::BrisaDriverEntryPoints::Device_Set_Device_Data_Brisa_Driver, image.data(), length,
                          mode);
    case Family::Velk:
      // Velk, Dorn and Quill receive the buffer pointer and mode but no length.
      return devices.Call(&dev::VelkEntryPoints::EEPROM_Write_Configuration_Velk, image.data(), mode);
    case Family::Dorn:
      return devices.Call(&dev::DornEntryPoints::EEPROM_Write_Configuration_Dorn, image.data(), mode);
    case Family::Quill:
      return devices.Call(&dev::QuillEntryPoints::EEPROM_Write_Configuration_Quill, image.data(), mode);
  }
  return dev::kMissingEntryPoint;
}

DefaultImageResult WriteDefaultImage(const dev::DLLFunctionManager& devices, Family family, const OpenArgs& args,
                                     const std::filesystem::path& programFolder, int profile) {
  const std::wstring name = app::DefaultImageName(family, profile);
  // An empty name means no image is defined for this family or profile, so the device is never
  // opened.
  if (name.empty()) return DefaultImageResult::FileUnreadable;
  // Brisa_Driver images may be shorter than the device's memory; the others are exactly one image.
  // No more than one byte beyond the image is read: that is enough to tell a file too long.
  const std::size_t limit = ImageBytes(family);
  // For example, with a limit of 2048, up to 2049 bytes are read. A 2049-byte result then fails
  // the size check below.
  auto read = halvren::macro::ReadMacroFile(programFolder / std::filesystem::path(name), limit + 1);
  if (!read) return DefaultImageResult::FileUnreadable;
  std::vector<std::uint8_t> image = std::move(*read);
  // Brisa_Driver accepts any size from 1 to limit bytes. Every other family needs exactly limit
  // bytes.
  const bool sizeOk = family == Family::Brisa_Driver ? (!image.empty() && image.size() <= limit) : image.size() == limit;
  if (!sizeOk) return DefaultImageResult::WrongSize;
  // The file is validated before the device is opened, so a bad file never touches the device.
  if (OpenFamilyDevice(devices, family, args) != 0) return DefaultImageResult::DeviceAbsent;
  if (WriteFamilyImage(devices, family, image, 1) != 0) return DefaultImageResult::DeviceFailed;
  return DefaultImageResult::Written;
}

}  // namespace app
