// A stand-in Velk library for the manager tests. It exports every Velk entry point except
// Devcie_Set_Uart_Led_Data_Velk. Most entry points answer kStubResult; a few keep state so that
// the tests can see arguments arrive in the right order and callbacks come back.
#include <atomic>
#include <cstring>
#include <thread>

#include "device/DeviceIds.h"
#include "device/EntryPoints.h"

using halvren::device::ChangeCallback;

namespace {

constexpr int32_t kStubResult = 0;
int32_t gFireMacroFlag = -1;
int32_t gCpiValues[7] = {};
uint8_t gMacroName[16] = {};
ChangeCallback gChangeCallback = nullptr;
// Like a device library, this one is not made for two callers at once: it counts the calls of
// Device_Set_CPI_Value_Velk that found another one inside (read back as stage 100).
std::atomic<int> gInside{0};
std::atomic<int> gOverlaps{0};
void* gChangeContext = nullptr;

}  // namespace

// Entry points written by hand below, and the one this library leaves out, get other names in
// the generated part, so their contract names are not exported from there.
#define InitMCUDevice_Velk generated_InitMCUDevice_Velk
#define ReadDeviceData_Velk generated_ReadDeviceData_Velk
#define Device_Get_CPI_Value_Velk generated_Device_Get_CPI_Value_Velk
#define Device_Set_CPI_Value_Velk generated_Device_Set_CPI_Value_Velk
#define Device_Set_Current_CPI_Gear_Velk generated_Device_Set_Current_CPI_Gear_Velk
#define Device_Set_Macro_Data_Velk generated_Device_Set_Macro_Data_Velk
#define Device_Get_Macro_Data_Velk generated_Device_Get_Macro_Data_Velk
#define Device_SetCallBack_Velk generated_Device_SetCallBack_Velk
#define Devcie_Set_Uart_Led_Data_Velk absent_Devcie_Set_Uart_Led_Data_Velk

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define HALVREN_TEST_STUB(name, params) \
  HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL name params { return kStubResult; }
HALVREN_VELK_ENTRY_POINTS(HALVREN_TEST_STUB)
#undef HALVREN_TEST_STUB
#pragma GCC diagnostic pop

#undef InitMCUDevice_Velk
#undef ReadDeviceData_Velk
#undef Device_Get_CPI_Value_Velk
#undef Device_Set_CPI_Value_Velk
#undef Device_Set_Current_CPI_Gear_Velk
#undef Device_Set_Macro_Data_Velk
#undef Device_Get_Macro_Data_Velk
#undef Device_SetCallBack_Velk
#undef Devcie_Set_Uart_Led_Data_Velk

// Present only for our own ids.
HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL InitMCUDevice_Velk(int32_t vendor, int32_t product,
                                                                     int32_t fireMacroFlag) {
  if (vendor != halvren::device::kCommonVendorId || product != halvren::device::kMouseProductId)
    return 1;
  gFireMacroFlag = fireMacroFlag;
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(InitMCUDevice_Velk);

// The status word reports the fire-macro flag of the last successful open.
HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL ReadDeviceData_Velk(int32_t* status) {
  *status = gFireMacroFlag;
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(ReadDeviceData_Velk);

HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL Device_Set_CPI_Value_Velk(int32_t stage,
                                                                            int32_t value) {
  if (stage < 0 || stage > 6) return 1;
  if (gInside.fetch_add(1) != 0) ++gOverlaps;
  gCpiValues[stage] = value;
  for (int i = 0; i < 20; ++i) std::this_thread::yield();  // the time a device takes
  gInside.fetch_sub(1);
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(Device_Set_CPI_Value_Velk);

HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL Device_Get_CPI_Value_Velk(int32_t stage,
                                                                            int32_t* value) {
  if (stage == 100) {
    *value = gOverlaps.load();
    return 0;
  }
  if (stage < 0 || stage > 6) return 1;
  *value = gCpiValues[stage];
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(Device_Get_CPI_Value_Velk);

HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL Device_SetCallBack_Velk(ChangeCallback callback,
                                                                          void* context) {
  gChangeCallback = callback;
  gChangeContext = context;
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(Device_SetCallBack_Velk);

// Reports the new stage through the change callback, as the device's own DPI button would.
HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL Device_Set_Current_CPI_Gear_Velk(int32_t stage) {
  if (gChangeCallback != nullptr) {
    int32_t profile = 2;
    gChangeCallback(&profile, &stage, gChangeContext);
  }
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(Device_Set_Current_CPI_Gear_Velk);

// Keeps the 16 name bytes exactly as received.
HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL Device_Set_Macro_Data_Velk(int32_t slot,
                                                                             uint8_t* name,
                                                                             uint8_t* data,
                                                                             int32_t length) {
  if (slot != -1 || name == nullptr || data == nullptr || length < 0) return 1;
  std::memcpy(gMacroName, name, sizeof gMacroName);
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(Device_Set_Macro_Data_Velk);

HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL Device_Get_Macro_Data_Velk(int32_t slot,
                                                                             uint8_t* name,
                                                                             uint8_t* data,
                                                                             int32_t* macroId,
                                                                             int32_t* length) {
  if (slot != 0) return 1;
  std::memset(name, 0, 18);
  std::memcpy(name, gMacroName, sizeof gMacroName);
  std::memset(data, 0, 256);
  *macroId = 7;
  *length = 0;
  return 0;
}
HALVREN_CHECK_ENTRY_POINT(Device_Get_Macro_Data_Velk);
