/*
 * Drives Brisa and Brisa_Driver mice through their vendor library. BrisaLibrary maps each setting
 * to its family's entry point. The group functions read or write one kind of setting against a
 * model, and Connect, the image functions and the command runners build on them. A connect opens
 * the device and reads all settings into a copy of the model. It retries partial reads, and when
 * the stored settings are unusable it writes a default image and reopens. Image writes report the
 * host bytes they opened with, and these also go to the driver side file. A library return of 0
 * counts as success throughout.
 */
#include "mouse/BrisaDevice.h"

#include <thread>
#include <type_traits>

#include "device/DeviceIds.h"
#include "device/ImageFamilies.h"
#include "device/NameBuffer.h"
#include "macro/MacroTransfer.h"

namespace halvren::mouse {

namespace dev = halvren::device;
namespace fs = std::filesystem;

using B = dev::BrisaEntryPoints;
using D = dev::BrisaDriverEntryPoints;

// The entry point of the stem in the page's family: "Device_Get_Fire_Count" + "_Brisa" or
// "_Brisa_Driver".
#define HALVREN_BRISA_CALL(stem, ...)                                                 \
  (IsDriver() ? manager_.Call(&D::stem##_Brisa_Driver __VA_OPT__(, ) __VA_ARGS__) \
              : manager_.Call(&B::stem##_Brisa __VA_OPT__(, ) __VA_ARGS__))
// Brisa only.
#define HALVREN_BRISA_ONLY(stem, ...) \
  (IsDriver() ? dev::kMissingEntryPoint : manager_.Call(&B::stem##_Brisa __VA_OPT__(, ) __VA_ARGS__))

// The manager is held by reference and must outlive this object. family_ selects the USB ids and
// the image size.
BrisaLibrary::BrisaLibrary(const dev::DLLFunctionManager& manager, dev::Family family)
    : manager_(manager), family_(family) {}

// Brisa_Driver opens with the four host bytes besides the vendor and product ids. Brisa opens with
// the ids alone and ignores the bytes.
std::int32_t BrisaLibrary::Open(const DriverLedCpiData& b) const {
  const dev::UsbIds ids = manager_.Identity().Ids(family_);
  if (IsDriver()) {
    return manager_.Call(&D::InitMCUDevice_Brisa_Driver, ids.vendor, ids.product, b.bytes[0], b.bytes[1], b.bytes[2],
                         b.bytes[3]);
  }
  return manager_.Call(&B::InitMCUDevice_Brisa, ids.vendor, ids.product);
}

// In this file a connect calls ReadAll before any Get, and a Commit ends in WriteAll.
std::int32_t BrisaLibrary::ReadAll() const { return HALVREN_BRISA_CALL(ReadMCUDevice); }
std::int32_t BrisaLibrary::WriteAll() const { return HALVREN_BRISA_CALL(WriteMCUDevice); }
std::int32_t BrisaLibrary::GetProfile(std::int32_t* p) const { return HALVREN_BRISA_CALL(Device_Get_Key_Mode, p); }
std::int32_t BrisaLibrary::SetProfile(std::int32_t p) const { return HALVREN_BRISA_CALL(Device_Set_Key_Mode, p); }
std::int32_t BrisaLibrary::GetFireCount(std::int32_t* c) const { return HALVREN_BRISA_CALL(Device_Get_Fire_Count, c); }
std::int32_t BrisaLibrary::SetFireCount(std::int32_t c) const { return HALVREN_BRISA_CALL(Device_Set_Fire_Count, c); }
std::int32_t BrisaLibrary::GetFireTime(std::int32_t* t) const { return HALVREN_BRISA_CALL(Device_Get_Fire_Time, t); }
std::int32_t BrisaLibrary::SetFireTime(std::int32_t t) const { return HALVREN_BRISA_CALL(Device_Set_Fire_Time, t); }
std::int32_t BrisaLibrary::GetCpiCount(std::int32_t* c) const { return HALVREN_BRISA_CALL(Device_Get_CPI_Step, c); }
std::int32_t BrisaLibrary::SetCpiCount(std::int32_t c) const { return HALVREN_BRISA_CALL(Device_Set_CPI_Step, c); }
std::int32_t BrisaLibrary::GetCpiCurrent(std::int32_t* s) const { return HALVREN_BRISA_CALL(Device_Get_Current_CPI, s); }
std::int32_t BrisaLibrary::SetCpiCurrent(std::int32_t s) const { return HALVREN_BRISA_CALL(Device_Set_Current_CPI, s); }
// Here the stage counts from 0, while the colour number of GetCpiRgb and SetCpiRgb counts from 1
// (see ReadSensitivity).
std::int32_t BrisaLibrary::GetCpiValue(std::int32_t* v, std::int32_t stage) const {
  return HALVREN_BRISA_CALL(Device_Get_CPI_Value, v, stage);
}
std::int32_t BrisaLibrary::SetCpiValue(std::int32_t v, std::int32_t stage) const {
  return HALVREN_BRISA_CALL(Device_Set_CPI_Value, v, stage);
}
std::int32_t BrisaLibrary::GetCpiRgb(std::int32_t* r, std::int32_t* g, std::int32_t* b, std::int32_t number) const {
  return HALVREN_BRISA_CALL(Device_Get_CPI_RGB, r, g, b, number);
}
std::int32_t BrisaLibrary::SetCpiRgb(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t number) const {
  return HALVREN_BRISA_CALL(Device_Set_CPI_RGB, r, g, b, number);
}
std::int32_t BrisaLibrary::GetKey(std::int32_t table, std::int32_t button, std::uint8_t* b0, std::uint8_t* b1,
                                  std::uint8_t* b2) const {
  return HALVREN_BRISA_CALL(Device_Get_Pro_File_Data, table, button, b0, b1, b2);
}
std::int32_t BrisaLibrary::SetKey(std::int32_t table, std::int32_t button, std::int32_t b0, std::int32_t b1,
                                  std::int32_t b2) const {
  return HALVREN_BRISA_CALL(Device_Set_Pro_File_Data, table, button, b0, b1, b2);
}
std::int32_t BrisaLibrary::GetMacro(std::int32_t slot, std::uint8_t* name, std::uint8_t* data) const {
  return HALVREN_BRISA_CALL(Device_Get_Macro_Buffer, slot, name, data);
}

// The lighting, special-key, press-type and fire-record calls exist only for Brisa. On
// Brisa_Driver they return kMissingEntryPoint without a library call.
std::int32_t BrisaLibrary::GetLedOff(std::int32_t* v) const { return HALVREN_BRISA_ONLY(Device_Get_Led_On_Off, v); }
std::int32_t BrisaLibrary::SetLedOff(std::int32_t v) const { return HALVREN_BRISA_ONLY(Device_Set_Led_On_Off, v); }
std::int32_t BrisaLibrary::GetLedBrightness(std::int32_t* v) const {
  return HALVREN_BRISA_ONLY(Device_Get_MCULED_Control, v);
}
std::int32_t BrisaLibrary::SetLedBrightness(std::int32_t v) const {
  return HALVREN_BRISA_ONLY(Device_Set_MCULED_Control, v);
}
std::int32_t BrisaLibrary::GetLedMode(std::int32_t* v) const {
  return HALVREN_BRISA_ONLY(Device_Get_MCULED_Current_Mode, v);
}
std::int32_t BrisaLibrary::SetLedMode(std::int32_t v) const {
  return HALVREN_BRISA_ONLY(Device_Set_MCULED_Current_Mode, v);
}
std::int32_t BrisaLibrary::GetLedSpeed(std::int32_t* v) const {
  return HALVREN_BRISA_ONLY(Device_Get_MCULED_Current_Step, v);
}
std::int32_t BrisaLibrary::SetLedSpeed(std::int32_t v) const {
  return HALVREN_BRISA_ONLY(Device_Set_MCULED_Current_Step, v);
}
std::int32_t BrisaLibrary::GetSpecialKeys(std::array<std::int32_t, 4>& k) const {
  return HALVREN_BRISA_ONLY(Device_Get_LedSpecialKeys, &k[0], &k[1], &k[2], &k[3]);
}
std::int32_t BrisaLibrary::SetSpecialKeys(const std::array<std::int32_t, 4>& k) const {
  return HALVREN_BRISA_ONLY(Device_Set_LedSpecialKeys, k[0], k[1], k[2], k[3]);
}
// which is 0 for the middle key, 1 for the CPI key and 2 for the gun key. Any other value returns
// kMissingEntryPoint.
std::int32_t BrisaLibrary::GetPressType(int which, std::int32_t* t) const {
  switch (which) {
    case 0: return HALVREN_BRISA_ONLY(Device_Get_MiddleKey_Press_Type, t);
    case 1: return HALVREN_BRISA_ONLY(Device_Get_CPIKey_Press_Type, t);
    case 2: return HALVREN_BRISA_ONLY(Device_Get_GunKey_Press_Type, t);
    default: return dev::kMissingEntryPoint;
  }
}
std::int32_t BrisaLibrary::SetPressType(int which, std::int32_t t) const {
  switch (which) {
    case 0: return HALVREN_BRISA_ONLY(Device_Set_MiddleKey_Press_Type, t);
    case 1: return HALVREN_BRISA_ONLY(Device_Set_CPIKey_Press_Type, t);
    case 2: return HALVREN_BRISA_ONLY(Device_Set_GunKey_Press_Type, t);
    default: return dev::kMissingEntryPoint;
  }
}

// Four reads fill a local record, each only after the one before it succeeded. r changes only when
// all four succeed, so a failure leaves the caller's record as it was.
std::int32_t BrisaLibrary::GetFireRecord(std::int32_t slot, BrisaFireRecord& r) const {
  BrisaFireRecord read;
  std::int32_t rc = HALVREN_BRISA_ONLY(Device_Get_Fire_Macro_Data, slot, &read.macro[0], &read.macro[1], &read.macro[2]);
  if (rc == 0) rc = HALVREN_BRISA_ONLY(Device_Get_Fire_RGB, &read.red, &read.green, &read.blue, slot);
  if (rc == 0) rc = HALVREN_BRISA_ONLY(Device_Get_Fire_YAxis, slot, &read.yAxis);
  if (rc == 0) {
    rc = HALVREN_BRISA_ONLY(Device_Get_Fire_Buffer, slot, read.buffer.data(),
                            static_cast<std::int32_t>(kBrisaFireBufferBytes));
  }
  if (rc == 0) r = read;
  return rc;
}

// Only the colour and the buffer are sent; the macro bytes and y axis that GetFireRecord reads are
// not written here. The buffer goes only if the colour was accepted.
std::int32_t BrisaLibrary::SetFireRecord(std::int32_t slot, const BrisaFireRecord& r) const {
  std::int32_t rc = HALVREN_BRISA_ONLY(Device_Set_Fire_RGB, r.red, r.green, r.blue, slot);
  std::array<std::uint8_t, kBrisaFireBufferBytes> buffer = r.buffer;
  if (rc == 0) {
    rc = HALVREN_BRISA_ONLY(Device_Set_Fire_Buffer, slot, buffer.data(), static_cast<std::int32_t>(buffer.size()));
  }
  return rc;
}

std::int32_t BrisaLibrary::CommitFireRecords() const { return HALVREN_BRISA_ONLY(WriteFireData); }

std::int32_t BrisaLibrary::SetChangeCallback(dev::ChangeCallback callback, void* context) const {
  return HALVREN_BRISA_ONLY(Device_SetCallBack, callback, context);
}

std::int32_t BrisaLibrary::WriteHostBytes(const DriverLedCpiData& b) const {
  // Only Brisa_Driver takes the host bytes on their own; Brisa gets kMissingEntryPoint.
  if (!IsDriver()) return dev::kMissingEntryPoint;
  return manager_.Call(&D::Device_WriteLedCPIData_Brisa_Driver, b.bytes[0], b.bytes[1], b.bytes[2], b.bytes[3]);
}

std::int32_t BrisaLibrary::TakeImage(std::span<std::uint8_t> image) const {
  // The buffer must be exactly the family's image size; any other size returns kMissingEntryPoint
  // without a call.
  if (image.size() != dev::ImageOf(family_).imageBytes) return dev::kMissingEntryPoint;
  return HALVREN_BRISA_CALL(Device_Get_Device_Data, image.data(), static_cast<std::int32_t>(image.size()));
}

std::int32_t BrisaLibrary::GiveImage(std::span<std::uint8_t> image, std::int32_t mode) const {
  // Writing accepts any size from 1 byte up to the family's image size; an empty or longer image
  // returns kMissingEntryPoint.
  if (image.empty() || image.size() > dev::ImageOf(family_).imageBytes) return dev::kMissingEntryPoint;
  return HALVREN_BRISA_CALL(Device_Set_Device_Data, image.data(), static_cast<std::int32_t>(image.size()), mode);
}

#undef HALVREN_BRISA_CALL
#undef HALVREN_BRISA_ONLY

// ---- group operations ---------------------------------------------------------------------------

bool WriteSensitivity(const BrisaCommonModel& m, const BrisaLibrary& lib, std::int32_t current) {
  // The count and the current stage go first, then each of the kBrisaStages stages. The first
  // failure stops the write, so later stages are not sent.
  if (lib.SetCpiCount(m.cpiCount) != 0) return false;
  if (lib.SetCpiCurrent(current) != 0) return false;
  for (int i = 0; i < kBrisaStages; ++i) {
    const BrisaCpiStage& s = m.cpiStages[static_cast<std::size_t>(i)];
    if (lib.SetCpiValue(s.value, i) != 0) return false;
    // Colours are numbered from 1, so stage 0's colour goes as number 1.
    if (lib.SetCpiRgb(s.red, s.green, s.blue, i + 1) != 0) return false;
  }
  return true;
}

// Brisa sends its cpiGear as the current stage, while Brisa_Driver sends the first host byte
// instead.
bool WriteSensitivity(const BrisaDeviceModel& m, const BrisaLibrary& lib) { return WriteSensitivity(m, lib, m.cpiGear); }

bool WriteSensitivity(const BrisaDriverDeviceModel& m, const BrisaLibrary& lib) {
  return WriteSensitivity(m, lib, m.driverLedCpiData.bytes[0]);
}

bool ReadSensitivity(BrisaCommonModel& m, const BrisaLibrary& lib) {
  std::int32_t count = 0;
  std::int32_t current = 0;
  // cpiCount and cpiGear are stored as soon as each is read. A stage is read into a copy and
  // stored only when both its value and its colour were read.
  if (lib.GetCpiCount(&count) != 0) return false;
  m.cpiCount = count;
  if (lib.GetCpiCurrent(&current) != 0) return false;
  m.cpiGear = current;
  for (int i = 0; i < kBrisaStages; ++i) {
    BrisaCpiStage s = m.cpiStages[static_cast<std::size_t>(i)];
    if (lib.GetCpiValue(&s.value, i) != 0) return false;
    if (lib.GetCpiRgb(&s.red, &s.green, &s.blue, i + 1) != 0) return false;
    m.cpiStages[static_cast<std::size_t>(i)] = s;
  }
  return true;
}

bool WriteButtonTables(const BrisaCommonModel& m, const BrisaLibrary& lib, int count) {
  bool ok = true;
  // Buttons form the outer loop and profile tables the inner one. A failing or missing entry makes
  // the result false, but the loop goes on, so every entry that can be sent is sent.
  for (int b = 0; b < count; ++b) {
    for (int t = 0; t < kBrisaProfiles; ++t) {
      const auto& table = m.keyTables[static_cast<std::size_t>(t)];
      if (b >= static_cast<int>(table.size())) {
        ok = false;  // a table read only in part has nothing to send for this button
        continue;
      }
      const BrisaButtonAssignment& e = table[static_cast<std::size_t>(b)];
      ok = lib.SetKey(t, b, e.type, e.param1, e.param2) == 0 && ok;
    }
  }
  return ok;
}

bool ReadButtonTable(BrisaCommonModel& m, const BrisaLibrary& lib, int table, int count) {
  // The table is cleared and refilled in button order. After a failing read it holds only the
  // buttons before that one, which WriteButtonTables then reports as missing.
  if (table < 0 || table >= kBrisaProfiles) return false;
  auto& entries = m.keyTables[static_cast<std::size_t>(table)];
  entries.clear();
  for (int b = 0; b < count; ++b) {
    BrisaButtonAssignment e;
    if (lib.GetKey(table, b, &e.type, &e.param1, &e.param2) != 0) return false;
    e.buttonIndex = static_cast<std::uint32_t>(b);
    entries.push_back(e);
  }
  return true;
}

bool WriteRapidFire(const BrisaCommonModel& m, const BrisaLibrary& lib) {
  // Both values are sent even when the first fails.
  const bool count = lib.SetFireCount(m.fireCount) == 0;
  const bool time = lib.SetFireTime(m.fireTime) == 0;
  return count && time;
}

namespace {
// Reads one value; the model keeps its own when the read fails.
template <class Get>
bool ReadInto(std::int32_t& field, Get get) {
  std::int32_t value = 0;
  if (get(&value) != 0) return false;
  field = value;
  return true;
}
}  // namespace

bool ReadRapidFire(BrisaCommonModel& m, const BrisaLibrary& lib) {
  // Both reads run, and each field changes only on its own success.
  const bool count = ReadInto(m.fireCount, [&](std::int32_t* v) { return lib.GetFireCount(v); });
  const bool time = ReadInto(m.fireTime, [&](std::int32_t* v) { return lib.GetFireTime(v); });
  return count && time;
}

bool WriteProfile(const BrisaCommonModel& m, const BrisaLibrary& lib) { return lib.SetProfile(m.profileIndex) == 0; }

bool ReadProfile(BrisaCommonModel& m, const BrisaLibrary& lib) {
  return ReadInto(m.profileIndex, [&](std::int32_t* v) { return lib.GetProfile(v); });
}

bool WriteLighting(const BrisaDeviceModel& m, const BrisaLibrary& lib) {
  bool ok = lib.SetLedOff(m.ledOff) == 0;
  // Putting the call before "&& ok" keeps it from being skipped once ok is false, so every setting
  // is attempted.
  ok = lib.SetLedBrightness(m.ledBrightness) == 0 && ok;
  ok = lib.SetLedMode(m.ledMode) == 0 && ok;
  ok = lib.SetLedSpeed(m.ledSpeed) == 0 && ok;
  ok = lib.SetSpecialKeys(m.specialKeys) == 0 && ok;
  return ok;
}

bool ReadLighting(BrisaDeviceModel& m, const BrisaLibrary& lib) {
  bool ok = ReadInto(m.ledOff, [&](std::int32_t* v) { return lib.GetLedOff(v); });
  ok = ReadInto(m.ledBrightness, [&](std::int32_t* v) { return lib.GetLedBrightness(v); }) && ok;
  ok = ReadInto(m.ledMode, [&](std::int32_t* v) { return lib.GetLedMode(v); }) && ok;
  ok = ReadInto(m.ledSpeed, [&](std::int32_t* v) { return lib.GetLedSpeed(v); }) && ok;
  // The special keys are read into a local array and copied in only on success.
  std::array<std::int32_t, 4> keys{};
  if (lib.GetSpecialKeys(keys) == 0) {
    m.specialKeys = keys;
  } else {
    ok = false;
  }
  return ok;
}

bool WritePressTypes(const BrisaDeviceModel& m, const BrisaLibrary& lib) {
  bool ok = true;
  // Press types 0 to 2 follow GetPressType's numbering, and every one is attempted.
  for (int i = 0; i < 3; ++i) ok = lib.SetPressType(i, m.pressTypes[static_cast<std::size_t>(i)]) == 0 && ok;
  return ok;
}

bool ReadPressTypes(BrisaDeviceModel& m, const BrisaLibrary& lib) {
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    ok = ReadInto(m.pressTypes[static_cast<std::size_t>(i)], [&](std::int32_t* v) { return lib.GetPressType(i, v); }) &&
         ok;
  }
  return ok;
}

bool ReadFireRecords(BrisaDeviceModel& m, const BrisaLibrary& lib) {
  // Slots are read in order up to kBrisaRecoilRecords. The first failure ends the read, and the
  // list keeps the slots read before it.
  m.fireMacros.clear();
  for (int slot = 0; slot < kBrisaRecoilRecords; ++slot) {
    BrisaFireRecord r;
    if (lib.GetFireRecord(slot, r) != 0) return false;
    m.fireMacros.push_back(r);
  }
  return true;
}

namespace {
// The length of a macro's data as its encoding says (Brisa: byte 1 + 2; Brisa_Driver: bytes 1
// and 2 big-endian + 3), limited to the buffer.
std::size_t MacroLength(bool driver, const std::vector<std::uint8_t>& data) {
  // For example, Brisa with data[1] = 10 gives 12 bytes. Brisa_Driver with data[1] = 1 and data[2]
  // = 4 gives 0x104 + 3 = 263 bytes. Either length is cut to the buffer size.
  std::size_t n = driver ? (static_cast<std::size_t>(data[1]) << 8 | data[2]) + 3 : static_cast<std::size_t>(data[1]) + 2;
  return n < data.size() ? n : data.size();
}
}  // namespace

void ReadDeviceMacros(BrisaCommonModel& m, const BrisaLibrary& lib) {
  m.macros.clear();
  std::vector<std::size_t> lengths;
  // Slots are asked from 0 upward until the library refuses one. Each name comes high byte first
  // and is widened unit by unit, and each data buffer is cut to the length its header gives.
  for (std::int32_t slot = 0;; ++slot) {
    std::array<std::uint8_t, dev::kWideNameBytes> name{};
    std::vector<std::uint8_t> data(lib.MacroDataBytes(), 0);
    if (lib.GetMacro(slot, name.data(), data.data()) != 0) break;
    macro::MacroRecord record;
    const std::u16string name16 = dev::ReadNameHighByteFirst(name);
    record.name.assign(name16.begin(), name16.end());
    data.resize(MacroLength(lib.IsDriver(), data));
    lengths.push_back(data.size());
    record.data = std::move(data);
    m.macros.push_back(std::move(record));
    if (m.macros.size() >= 64) break;  // a library that answers every position
  }
  // The lengths in slot order go to BrisaMacroIds. Records beyond the ids it returns keep their
  // default macroId.
  const std::vector<std::int32_t> ids = macro::BrisaMacroIds(lengths);
  for (std::size_t i = 0; i < m.macros.size() && i < ids.size(); ++i) m.macros[i].macroId = ids[i];
}

// ---- connect ------------------------------------------------------------------------------------

PointerSettings& BrisaSession::Pointer() const { return pointer != nullptr ? *pointer : ProcessPointerSettings(); }

platform::PointerSystem& BrisaSession::PointerSystemOrDefault() const {
  // The system pointer is used when the session carries no pointer system of its own.
  return pointerSystem != nullptr ? *pointerSystem : platform::SystemPointer();
}

void BrisaSession::Wait(std::chrono::milliseconds ms) const {
  // A sleep supplied by the session replaces the real wait.
  if (sleep) {
    sleep(ms);
  } else {
    std::this_thread::sleep_for(ms);
  }
}

namespace {

bool ReadCommon(BrisaCommonModel& m, const BrisaLibrary& lib, std::int32_t& readAll) {
  // The macros are cleared before ReadAll, so a model whose read fails holds no macros from
  // before.
  m.macros.clear();
  readAll = lib.ReadAll();
  return readAll == 0;
}

}  // namespace

bool ReadBrisa(BrisaDeviceModel& m, const BrisaLibrary& lib, int buttonCount, std::int32_t& readAll) {
  // ReadAll must succeed before anything else is asked. After it every group is read even when an
  // earlier one failed, and complete says whether all did. Macros are read last and never affect
  // complete.
  if (!ReadCommon(m, lib, readAll)) return false;
  bool complete = ReadButtonTable(m, lib, 0, buttonCount);
  complete = ReadButtonTable(m, lib, 1, buttonCount) && complete;
  complete = ReadFireRecords(m, lib) && complete;
  complete = ReadRapidFire(m, lib) && complete;
  complete = ReadSensitivity(m, lib) && complete;
  complete = ReadLighting(m, lib) && complete;
  complete = ReadPressTypes(m, lib) && complete;
  complete = ReadProfile(m, lib) && complete;
  ReadDeviceMacros(m, lib);
  return complete;
}

bool ReadBrisaDriver(BrisaDriverDeviceModel& m, const BrisaLibrary& lib, int buttonCount, std::int32_t& readAll) {
  // Same order as ReadBrisa, without the fire records, lighting and press types.
  if (!ReadCommon(m, lib, readAll)) return false;
  bool complete = ReadButtonTable(m, lib, 0, buttonCount);
  complete = ReadButtonTable(m, lib, 1, buttonCount) && complete;
  complete = ReadRapidFire(m, lib) && complete;
  complete = ReadSensitivity(m, lib) && complete;
  complete = ReadProfile(m, lib) && complete;
  ReadDeviceMacros(m, lib);
  return complete;
}

bool ReopenAfterImageWrite(const BrisaLibrary& lib, const BrisaSession& session) {
  // Waits 100 ms for Brisa_Driver and 500 ms for Brisa after the image write. It then tries to
  // open up to kBrisaReopenTries times, pausing kBrisaReopenPause between tries but not before the
  // first.
  session.Wait(std::chrono::milliseconds(lib.IsDriver() ? 100 : 500));
  for (int attempt = 0; attempt < kBrisaReopenTries; ++attempt) {
    if (attempt > 0) session.Wait(kBrisaReopenPause);
    if (lib.Open(session.hostBytes) == 0) return true;
  }
  return false;
}

namespace {

// Loops until it reaches an outcome. Each pass opens the device, reads into a copy of the model
// and decides from readAll and complete. The model is replaced only after a full read, so every
// other outcome leaves it as the caller had it. restoresBefore adds earlier restores to the count
// checked against kBrisaRecoveryLimit.
template <class Model, class Read>
BrisaConnectResult Connect(Model& model, const BrisaLibrary& lib, BrisaSession& session, int restoresBefore,
                           Read read) {
  BrisaConnectResult result;
  int restores = restoresBefore;
  int partialReads = 0;
  for (;;) {
    if (lib.Open(session.hostBytes) != 0) {
      result.outcome = BrisaConnectOutcome::NotPresent;
      return result;
    }
    std::int32_t readAll = 0;
    // fresh starts as a copy, so fields that no read touches keep the model's values.
    Model fresh = model;
    const bool complete = read(fresh, readAll);
    if (readAll != 0 && readAll != dev::kUnusableConfiguration) {
      // Opened, but the settings could not be read: it counts as not there.
      result.outcome = BrisaConnectOutcome::NotPresent;
      return result;
    }
    if (readAll == 0 && !complete) {
      // Part of the settings could not be read: the model keeps what it had, and the device is
      // read again from the start; after kBrisaReadTries such reads the connect gives up.
      if (++partialReads >= kBrisaReadTries) {
        result.outcome = BrisaConnectOutcome::Incomplete;
        result.complete = false;
        return result;
      }
      continue;
    }
    if (readAll == 0) {
      // Brisa_Driver: the host bytes are what the device was opened with.
      if constexpr (std::is_same_v<Model, BrisaDriverDeviceModel>) fresh.driverLedCpiData = session.hostBytes;
      model = std::move(fresh);
      result.outcome = BrisaConnectOutcome::Connected;
      result.complete = true;
      return result;
    }
    // The stored settings cannot be used: default image 1, at most kBrisaRecoveryLimit times in a row.
    if (restores >= kBrisaRecoveryLimit) {
      result.outcome = BrisaConnectOutcome::GaveUp;
      return result;
    }
    ++restores;
    ++result.restores;
    std::optional<DriverLedCpiData> bytes;
    // The default image of profile 0 is written in mode 1 (restore), with nothing to run before
    // the write.
    ImageResult image = WriteBrisaImage(lib, session, DefaultImagePath(lib.family(), session.programFolder, 0), 1,
                                        {}, &bytes);
    image.transfer = ImageTransfer::Restore;
    result.image = image;
    if (!image.Succeeded()) {
      result.outcome = BrisaConnectOutcome::RecoveryFailed;
      return result;
    }
    // Only Brisa_Driver returns host bytes. They become the session's bytes for the reopen and for
    // later opens, and are stored in the side file.
    if (bytes) {
      session.hostBytes = *bytes;
      result.hostBytes = bytes;
      WriteDriverSideFile(session.macroFolder, *bytes);
    }
    // A device that does not come back after the image counts as absent; otherwise the loop reads
    // again from the open.
    if (!ReopenAfterImageWrite(lib, session)) {
      result.outcome = BrisaConnectOutcome::NotPresent;
      return result;
    }
  }
}

}  // namespace

BrisaConnectResult ConnectBrisa(BrisaDeviceModel& model, const BrisaLibrary& lib, BrisaSession& session,
                                int restoresBefore) {
  return Connect(model, lib, session, restoresBefore, [&](BrisaDeviceModel& fresh, std::int32_t& readAll) {
    return ReadBrisa(fresh, lib, session.buttonCount, readAll);
  });
}

BrisaConnectResult ConnectBrisaDriver(BrisaDriverDeviceModel& model, const BrisaLibrary& lib, BrisaSession& session,
                                      int restoresBefore) {
  return Connect(model, lib, session, restoresBefore, [&](BrisaDriverDeviceModel& fresh, std::int32_t& readAll) {
    return ReadBrisaDriver(fresh, lib, session.buttonCount, readAll);
  });
}

// ---- images -------------------------------------------------------------------------------------

ImageResult SaveBrisaImage(const BrisaLibrary& lib, const BrisaSession& session, const DriverLedCpiData& hostBytes) {
  // SaveDeviceImage gets callbacks. Brisa opens again with the session's host bytes, while
  // Brisa_Driver only reports the page's connection. For Brisa_Driver the four host bytes passed
  // in are written into the taken image at kDriverImageHostBytes, when the image is long enough.
  ImageDevice device;
  device.family = lib.family();
  if (lib.IsDriver()) {
    // Not opened again: the page is connected or nothing is saved.
    const bool connected = session.connected;
    device.open = [connected] { return connected ? 0 : -1; };
  } else {
    // lib and session are held by reference and must outlive the SaveDeviceImage call.
    device.open = [&lib, &session] { return lib.Open(session.hostBytes); };
  }
  device.take = [&lib, hostBytes](std::span<std::uint8_t> image) {
    const std::int32_t rc = lib.TakeImage(image);
    if (rc == 0 && lib.IsDriver() && image.size() >= kDriverImageHostBytes + 4) {
      for (std::size_t i = 0; i < 4; ++i) image[kDriverImageHostBytes + i] = hostBytes.bytes[i];
    }
    return rc;
  };
  return SaveDeviceImage(device, session.imagePath);
}

ImageResult WriteBrisaImage(const BrisaLibrary& lib, const BrisaSession& session, const fs::path& path,
                            std::int32_t mode, const std::function<void()>& beforeWrite,
                            std::optional<DriverLedCpiData>* bytesOut) {
  std::vector<std::uint8_t> image;
  // The image file is read and checked first, and a failed read returns before the device is
  // touched.
  ImageResult result = ReadImageFile(lib.family(), path, ProcessImageFiles(), image);
  // Mode 0 is an import; any other mode is a restore.
  result.transfer = mode == 0 ? ImageTransfer::Import : ImageTransfer::Restore;
  if (result.status != ImageStatus::Done) return result;
  // Brisa_Driver opens the device with the image's own host bytes.
  DriverLedCpiData open = session.hostBytes;
  if (lib.IsDriver()) {
    // If the image yields no host bytes, the session's bytes are used.
    if (auto bytes = DriverBytesOfImage(image)) open = *bytes;
  }
  // beforeWrite runs after the file is read and before the open; a restore resets the pointer
  // settings here.
  if (beforeWrite) beforeWrite();
  if (lib.Open(open) != 0) {
    result.status = ImageStatus::DeviceAbsent;
    return result;
  }
  if (lib.GiveImage(image, mode) != 0) {
    // After a failed write a second open tells the cases apart. A device that no longer opens is
    // lost, and one that still opens failed the write.
    result.status = lib.Open(open) != 0 ? ImageStatus::DeviceLost : ImageStatus::DeviceFailed;
    return result;
  }
  // Only Brisa_Driver reports the bytes it opened with, so the caller can adopt them.
  if (lib.IsDriver() && bytesOut != nullptr) *bytesOut = open;
  return result;
}

// ---- commands -----------------------------------------------------------------------------------

int RestoreProfileOf(int code) {
  // Maps the three restore commands to profiles 0 to 2; any other code gives -1.
  switch (static_cast<BrisaCommand>(code)) {
    case BrisaCommand::RestoreProfile1: return 0;
    case BrisaCommand::RestoreProfile2: return 1;
    case BrisaCommand::RestoreProfile3: return 2;
    default: return -1;
  }
}

namespace {

// SaveImage saves the current image with the given host bytes. Each restore code writes that
// profile's default image in mode 1 after resetting the pointer settings. Any other code that
// reaches here imports session.imagePath in mode 0.
BrisaCommandOutcome ImageCommand(int code, const BrisaLibrary& lib, const BrisaSession& session,
                                 const DriverLedCpiData& current) {
  BrisaCommandOutcome out;
  out.known = true;
  if (code == static_cast<int>(BrisaCommand::SaveImage)) {
    out.image = SaveBrisaImage(lib, session, current);
    out.succeeded = out.image->Succeeded();
    return out;
  }
  const int profile = RestoreProfileOf(code);
  const bool restore = profile >= 0;
  const fs::path path = restore ? DefaultImagePath(lib.family(), session.programFolder, profile) : session.imagePath;
  std::optional<DriverLedCpiData> bytes;
  std::function<void()> reset;
  if (restore) reset = [&session] { ResetPointerSettings(session.Pointer(), session.PointerSystemOrDefault()); };
  out.image = WriteBrisaImage(lib, session, path, restore ? 1 : 0, reset, &bytes);
  out.succeeded = out.image->Succeeded();
  out.imageWritten = out.succeeded;
  // The side file is written only when the write succeeded and host bytes came back
  // (Brisa_Driver). A failed side-file write is reported apart from success.
  if (out.succeeded && bytes) {
    out.hostBytes = bytes;
    out.sideFileFailed = !WriteDriverSideFile(session.macroFolder, *bytes);
  }
  return out;
}

// Codes 0 to 5 are handled; the runners return a default-constructed outcome for any other.
bool IsKnown(int code) { return code >= 0 && code <= 5; }

}  // namespace

BrisaCommandOutcome RunBrisaCommand(int code, const BrisaDeviceModel& model, const BrisaLibrary& lib,
                                    const BrisaSession& session) {
  (void)model;
  // For Brisa, Commit must open with the session's host bytes before WriteAll. Other codes go to
  // ImageCommand with empty host bytes, which SaveBrisaImage uses only for Brisa_Driver.
  if (!IsKnown(code)) return {};
  if (code != static_cast<int>(BrisaCommand::Commit)) return ImageCommand(code, lib, session, {});
  BrisaCommandOutcome out;
  out.known = true;
  out.succeeded = lib.Open(session.hostBytes) == 0 && lib.WriteAll() == 0;
  return out;
}

BrisaCommandOutcome RunBrisaDriverCommand(int code, const BrisaDriverDeviceModel& model, const BrisaLibrary& lib,
                                          const BrisaSession& session) {
  if (!IsKnown(code)) return {};
  // Commit and SaveImage need the page connected. Without a connection they return marked known
  // and nothing is run.
  const bool needsConnection = code == static_cast<int>(BrisaCommand::Commit) || code == static_cast<int>(BrisaCommand::SaveImage);
  if (needsConnection && !session.connected) {
    BrisaCommandOutcome refused;
    refused.known = true;
    return refused;
  }
  if (code != static_cast<int>(BrisaCommand::Commit)) return ImageCommand(code, lib, session, model.driverLedCpiData);
  BrisaCommandOutcome out;
  out.known = true;
  // The host bytes are sent before WriteAll, and WriteAll is skipped if sending fails. After a
  // successful write the model's bytes are reported and stored in the side file.
  const bool sent = lib.WriteHostBytes(model.driverLedCpiData) == 0;
  const bool written = sent && lib.WriteAll() == 0;
  out.succeeded = written;
  if (written) {
    out.hostBytes = model.driverLedCpiData;
    out.sideFileFailed = !WriteDriverSideFile(session.macroFolder, model.driverLedCpiData);
  }
  return out;
}

}  // namespace halvren::mouse
