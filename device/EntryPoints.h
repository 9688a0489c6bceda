// The contract between the program and the six device libraries, written down once as data.
//
// Each family has one X-macro list, HALVREN_<FAMILY>_ENTRY_POINTS(X), that calls
//     X(ExportedName, (parameter list))
// for every entry point the program calls, in the order the manager keeps them. The exported
// name is exact, odd spellings included ("Devcie_...", Device_Get_Increased_Random_Time without a
// family suffix). Every entry point returns a signed 32-bit status (see the result constants).
//
// Argument types: "int" values and "byte" values are passed as int32_t (a byte is 0..255 in a
// 32-bit integer); "int*" is int32_t* that the library fills; "byte*" is uint8_t* to one byte the
// library fills; byte buffers are uint8_t* to caller-owned memory of the size given in the comment
// (buf[2048] = 2048 bytes).
//
// Calling convention: the plain C convention, HALVREN_DEVICE_CALL. On x64 Windows and on Linux
// there is only one convention and the macro is empty; a 32-bit Windows build would use __cdecl.
// Callbacks use the same convention.
//
// Uses:
//  (a) The manager (device/DLLFunctionManager.h) turns each list into a struct of function
//      pointers named like the exports and resolves every member by its name.
//  (b) A library that provides the entry points (our emulated devices, test libraries) declares
//      them from the same list, so that a definition with another signature fails to compile:
//
//          #include "device/EntryPoints.h"
//          HALVREN_VELK_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)   // extern "C", exported
//
//          HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL
//          Device_Get_Number_CPI_Velk(int32_t* count) { ... }
//
//      and, optionally, checks a single definition explicitly:
//
//          HALVREN_CHECK_ENTRY_POINT(Device_Get_Number_CPI_Velk);
//
//      A library may leave entry points out; the program then sees a null pointer.
//
// halvren::device::fn::<ExportedName> is the pointer type of each entry point.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(_WIN32) && !defined(_WIN64)
#define HALVREN_DEVICE_CALL __cdecl
#else
#define HALVREN_DEVICE_CALL
#endif

#if defined(_WIN32)
#define HALVREN_DEVICE_EXPORT extern "C" __declspec(dllexport)
#else
#define HALVREN_DEVICE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace halvren::device {

// Called by the library on its own thread when the user changes the profile or the DPI stage with
// the device's own buttons. context is the value given when the callback was registered.
typedef void(HALVREN_DEVICE_CALL* ChangeCallback)(int32_t* profile, int32_t* stage, void* context);
// Called by the library (Velk) on its own thread when the device is back after a restart;
// *status == 0 means ready.
typedef void(HALVREN_DEVICE_CALL* ResetCallback)(int32_t* status, void* context);

// Result conventions.
inline constexpr int32_t kSuccess = 0;
// A read-all entry point found the device but its stored settings cannot be used.
inline constexpr int32_t kUnusableConfiguration = static_cast<int32_t>(0x8000FFFFu);
// Device_WriteMacroData (Tarn) failed; it is the only result that counts as failure there.
inline constexpr int32_t kTarnMacroWriteFailed = -1;

}  // namespace halvren::device

// ---------------------------------------------------------------------------------------------
// Tarn (keyboard). No suffix.
#define HALVREN_TARN_ENTRY_POINTS(X)                                                              \
  X(InitMCUDevice, (int32_t vendor, int32_t product))                                             \
  /* profile 0 or 1, buf[216] profile block */                                                    \
  X(Device_GetProFileData, (int32_t profile, uint8_t* block))                                      \
  /* slot 0..5, buf[32] name (UTF-16, high byte first), buf[144] data */                          \
  X(Device_GetMacroData, (int32_t slot, uint8_t* name, uint8_t* data))                             \
  X(Device_GetProFileIndex, (int32_t* profile))                                                    \
  /* buf[216] */                                                                                  \
  X(Device_WriteProFileData, (int32_t profile, uint8_t* block))                                    \
  /* buf[32] name, buf[144] data; fails only with -1 */                                           \
  X(Device_WriteMacroData, (int32_t slot, uint8_t* name, uint8_t* data))                           \
  X(Device_WriteProFileIndex, (int32_t profile))                                                   \
  X(Device_ReloadDevice, ())                                                                       \
  /* buf[2048] image */                                                                           \
  X(Device_WriteEEpromData, (uint8_t* image))                                                      \
  /* buf[2048] image */                                                                           \
  X(Device_ReadEEPromData, (uint8_t* image))                                                       \
  X(Device_GetLedData, (int32_t profile, uint8_t* b0, uint8_t* b1, uint8_t* b2, uint8_t* b3))      \
  X(Device_WriteLedData, (int32_t profile, int32_t b0, int32_t b1, int32_t b2, int32_t b3))

// ---------------------------------------------------------------------------------------------
// Brisa. The library keeps a working copy: ReadMCUDevice fills it, Get/Set use it,
// WriteMCUDevice commits it.
#define HALVREN_BRISA_ENTRY_POINTS(X)                                                             \
  X(InitMCUDevice_Brisa, (int32_t vendor, int32_t product))                                        \
  X(Device_Get_Led_On_Off_Brisa, (int32_t* off))                                                   \
  X(Device_Set_Led_On_Off_Brisa, (int32_t off))                                                    \
  X(Device_Get_MCULED_Control_Brisa, (int32_t* brightness))                                        \
  X(Device_Set_MCULED_Control_Brisa, (int32_t brightness))                                         \
  X(Device_Get_MCULED_Current_Mode_Brisa, (int32_t* mode))                                         \
  X(Device_Set_MCULED_Current_Mode_Brisa, (int32_t mode))                                          \
  X(Device_Get_MCULED_Current_Step_Brisa, (int32_t* speed))                                        \
  X(Device_Set_MCULED_Current_Step_Brisa, (int32_t speed))                                         \
  X(Device_Get_LedSpecialKeys_Brisa, (int32_t* b4cpi, int32_t* lcpi, int32_t* fireFn,              \
                                      int32_t* saveKey))                                           \
  X(Device_Set_LedSpecialKeys_Brisa, (int32_t b4cpi, int32_t lcpi, int32_t fireFn, int32_t saveKey)) \
  X(Device_Get_Key_Mode_Brisa, (int32_t* profile))                                                 \
  X(Device_Set_Key_Mode_Brisa, (int32_t profile))                                                  \
  X(Device_Get_MiddleKey_Press_Type_Brisa, (int32_t* type))                                        \
  X(Device_Get_CPIKey_Press_Type_Brisa, (int32_t* type))                                           \
  X(Device_Get_GunKey_Press_Type_Brisa, (int32_t* type))                                           \
  X(Device_Set_MiddleKey_Press_Type_Brisa, (int32_t type))                                         \
  X(Device_Set_CPIKey_Press_Type_Brisa, (int32_t type))                                            \
  X(Device_Set_GunKey_Press_Type_Brisa, (int32_t type))                                            \
  X(Device_Get_Fire_Count_Brisa, (int32_t* count))                                                 \
  X(Device_Set_Fire_Count_Brisa, (int32_t count))                                                  \
  X(Device_Get_Fire_Time_Brisa, (int32_t* time))                                                   \
  X(Device_Set_Fire_Time_Brisa, (int32_t time))                                                    \
  X(Device_Get_CPI_Step_Brisa, (int32_t* count))                                                   \
  X(Device_Set_CPI_Step_Brisa, (int32_t count))                                                    \
  X(Device_Get_Current_CPI_Brisa, (int32_t* stage))                                                \
  X(Device_Set_Current_CPI_Brisa, (int32_t stage))                                                 \
  /* value first; stage index 0..6 */                                                             \
  X(Device_Get_CPI_Value_Brisa, (int32_t* value, int32_t stage))                                   \
  X(Device_Set_CPI_Value_Brisa, (int32_t value, int32_t stage))                                    \
  /* stage number 1..7 */                                                                         \
  X(Device_Get_CPI_RGB_Brisa, (int32_t* red, int32_t* green, int32_t* blue, int32_t stage))        \
  X(Device_Set_CPI_RGB_Brisa, (int32_t red, int32_t green, int32_t blue, int32_t stage))           \
  /* table 0 or 1, button from 0, three-byte assignment */                                        \
  X(Device_Get_Pro_File_Data_Brisa, (int32_t table, int32_t button, uint8_t* b0, uint8_t* b1,      \
                                      uint8_t* b2))                                                \
  X(Device_Set_Pro_File_Data_Brisa, (int32_t table, int32_t button, int32_t b0, int32_t b1,        \
                                      int32_t b2))                                                 \
  X(Device_Get_Fire_Macro_Data_Brisa, (int32_t slot, uint8_t* b0, uint8_t* b1, uint8_t* b2))       \
  X(Device_Get_Fire_RGB_Brisa, (int32_t* red, int32_t* green, int32_t* blue, int32_t slot))        \
  X(Device_Set_Fire_RGB_Brisa, (int32_t red, int32_t green, int32_t blue, int32_t slot))           \
  X(Device_Get_Fire_YAxis_Brisa, (int32_t slot, int32_t* yAxis))                                   \
  /* buf[24] pattern, length 24 */                                                                \
  X(Device_Get_Fire_Buffer_Brisa, (int32_t slot, uint8_t* pattern, int32_t length))                \
  X(Device_Set_Fire_Buffer_Brisa, (int32_t slot, uint8_t* pattern, int32_t length))                \
  /* buf[32] name (UTF-16, high byte first), buf[224] data */                                     \
  X(Device_Get_Macro_Buffer_Brisa, (int32_t slot, uint8_t* name, uint8_t* data))                   \
  /* macro id = the macro's address, buf[32] name, buf[224] data */                               \
  X(Device_Set_Macro_Buffer_Brisa, (int32_t id, uint8_t* name, uint8_t* data))                     \
  X(WriteMCUDevice_Brisa, ())                                                                      \
  X(WriteFireData_Brisa, ())                                                                       \
  X(ReadMCUDevice_Brisa, ())                                                                       \
  /* buf[2048] image, length 2048 */                                                              \
  X(Device_Get_Device_Data_Brisa, (uint8_t* image, int32_t length))                                \
  /* image, length 2048, selector of the import (0 user file, 1 default image) */                 \
  X(Device_Set_Device_Data_Brisa, (uint8_t* image, int32_t length, int32_t selector))              \
  X(Device_SetCallBack_Brisa, (::halvren::device::ChangeCallback callback, void* context))

// ---------------------------------------------------------------------------------------------
// Brisa_Driver. The same shapes as Brisa for the shared stems; the LED and DPI bytes b0..b3 are
// kept by the program and passed to InitMCUDevice and Device_WriteLedCPIData.
#define HALVREN_BRISA_DRIVER_ENTRY_POINTS(X)                                                      \
  X(Device_Get_Key_Mode_Brisa_Driver, (int32_t* profile))                                          \
  X(Device_Set_Key_Mode_Brisa_Driver, (int32_t profile))                                           \
  X(Device_Get_Fire_Count_Brisa_Driver, (int32_t* count))                                          \
  X(Device_Set_Fire_Count_Brisa_Driver, (int32_t count))                                           \
  X(Device_Get_Fire_Time_Brisa_Driver, (int32_t* time))                                            \
  X(Device_Set_Fire_Time_Brisa_Driver, (int32_t time))                                             \
  X(Device_Get_CPI_Step_Brisa_Driver, (int32_t* count))                                            \
  X(Device_Set_CPI_Step_Brisa_Driver, (int32_t count))                                             \
  X(Device_Get_Current_CPI_Brisa_Driver, (int32_t* stage))                                         \
  X(Device_Set_Current_CPI_Brisa_Driver, (int32_t stage))                                          \
  X(Device_Get_CPI_Value_Brisa_Driver, (int32_t* value, int32_t stage))                            \
  X(Device_Set_CPI_Value_Brisa_Driver, (int32_t value, int32_t stage))                             \
  X(Device_Get_CPI_RGB_Brisa_Driver, (int32_t* red, int32_t* green, int32_t* blue, int32_t stage)) \
  X(Device_Set_CPI_RGB_Brisa_Driver, (int32_t red, int32_t green, int32_t blue, int32_t stage))    \
  X(Device_Get_Pro_File_Data_Brisa_Driver, (int32_t table, int32_t button, uint8_t* b0,            \
                                             uint8_t* b1, uint8_t* b2))                            \
  X(Device_Set_Pro_File_Data_Brisa_Driver, (int32_t table, int32_t button, int32_t b0, int32_t b1, \
                                             int32_t b2))                                          \
  /* buf[32] name, buf[2016] data (the family's macro record) */                                  \
  X(Device_Get_Macro_Buffer_Brisa_Driver, (int32_t slot, uint8_t* name, uint8_t* data))            \
  /* macro id, buf[32] name, buf[224] data */                                                     \
  X(Device_Set_Macro_Buffer_Brisa_Driver, (int32_t id, uint8_t* name, uint8_t* data))              \
  X(ReadMCUDevice_Brisa_Driver, ())                                                                \
  X(WriteMCUDevice_Brisa_Driver, ())                                                               \
  X(InitMCUDevice_Brisa_Driver, (int32_t vendor, int32_t product, int32_t b0, int32_t b1,          \
                                 int32_t b2, int32_t b3))                                          \
  X(Device_WriteLedCPIData_Brisa_Driver, (int32_t b0, int32_t b1, int32_t b2, int32_t b3))         \
  /* buf[40960] image, length 40960 */                                                            \
  X(Device_Get_Device_Data_Brisa_Driver, (uint8_t* image, int32_t length))                         \
  /* image, number of bytes read from the file, selector of the import */                         \
  X(Device_Set_Device_Data_Brisa_Driver, (uint8_t* image, int32_t length, int32_t selector))

// ---------------------------------------------------------------------------------------------
// Velk, Dorn and Quill share one interface with their own suffix. Differences:
//   ReadDeviceData: Velk (int32_t* status), Dorn and Quill ().
//   LED breath rate: Velk (speed, brightness), Dorn (speed), Quill (speed, brightness, colour
//   flag: 0 when the lighting kind is "RGB", 1 otherwise).
//   EEPROM_Save_Configuration: Velk and Dorn; Quill takes its image with
//   Devcie_Get_Device_Data_Quill.
//   Velk only: reset callback, LED strip data, LED mode table, LED power, sound control.
//   Quill only: combination keys, Devcie_Get_Device_Data_Quill, the random-time pair.
// Layer/profile and button numbers of the Macro_Key pair count from 1; stage indexes of the
// CPI value and colour pairs count from 0 (stage first, the reverse of Brisa).
#define HALVREN_VELK_ENTRY_POINTS(X)                                                              \
  X(InitMCUDevice_Velk, (int32_t vendor, int32_t product, int32_t fireMacroFlag))                  \
  X(ReadDeviceData_Velk, (int32_t* status))                                                        \
  X(Device_Get_Number_CPI_Velk, (int32_t* count))                                                  \
  X(Device_Set_Number_CPI_Velk, (int32_t count))                                                   \
  X(Device_Get_Current_CPI_Gear_Velk, (int32_t* stage))                                            \
  X(Device_Set_Current_CPI_Gear_Velk, (int32_t stage))                                             \
  X(Device_Get_CPI_Value_Velk, (int32_t stage, int32_t* value))                                    \
  X(Device_Set_CPI_Value_Velk, (int32_t stage, int32_t value))                                     \
  X(Device_Get_CPI_Color_Velk, (int32_t stage, uint8_t* red, uint8_t* green, uint8_t* blue))       \
  X(Device_Set_CPI_Color_Velk, (int32_t stage, int32_t red, int32_t green, int32_t blue))          \
  X(Devcie_Get_Key_Mode_Velk, (int32_t* profile))                                                  \
  X(Devcie_Set_Key_Mode_Velk, (int32_t profile))                                                   \
  X(Devcie_Get_Report_Rate_Velk, (int32_t* level))                                                 \
  X(Devcie_Set_Report_Rate_Velk, (int32_t level))                                                  \
  X(Device_Get_LED_Breath_Rate_Velk, (int32_t* speed, int32_t* brightness))                        \
  X(Device_Set_LED_Breath_Rate_Velk, (int32_t speed, int32_t brightness))                          \
  X(Device_Get_LED_Breath_Mode_Velk, (int32_t* mode))                                              \
  X(Device_Set_LED_Breath_Mode_Velk, (int32_t mode))                                               \
  /* slot 0..2 */                                                                                 \
  X(Device_Get_Fire_Key_Data_Velk, (int32_t slot, int32_t* countIndex, int32_t* interval))         \
  X(Device_Set_Fire_Key_Data_Velk, (int32_t slot, int32_t countIndex, int32_t interval))           \
  /* buf[24] pattern, then byte0, byte1, word0, word1, word2 of the recoil preset */              \
  X(Device_Get_Fire_Macro_Data_Velk, (int32_t slot, uint8_t* pattern, int32_t* byte0,              \
                                      int32_t* byte1, int32_t* word0, int32_t* word1,              \
                                      int32_t* word2))                                             \
  X(Device_Set_Fire_Macro_Data_Velk, (int32_t slot, uint8_t* pattern, int32_t byte0,               \
                                      int32_t byte1, int32_t word0, int32_t word1, int32_t word2)) \
  X(Devcie_Get_Macro_Key_Velk, (int32_t layer, int32_t button, uint8_t* type, uint8_t* param1,     \
                                uint8_t* param2, uint8_t* param3))                                 \
  X(Devcie_Set_Macro_Key_Velk, (int32_t layer, int32_t button, int32_t type, int32_t param1,       \
                                int32_t param2, int32_t param3))                                   \
  /* slot from 0, buf[18] name (high byte first), buf[256] data */                                \
  X(Device_Get_Macro_Data_Velk, (int32_t slot, uint8_t* name, uint8_t* data, int32_t* macroId,     \
                                 int32_t* length))                                                 \
  /* slot -1 appends; buf[16] name (high byte first), buf[224] data; slot i with null name and */ \
  /* data and length 0 deletes macro i */                                                         \
  X(Device_Set_Macro_Data_Velk, (int32_t slot, uint8_t* name, uint8_t* data, int32_t length))      \
  X(Device_Check_Change_Macro_Length_Velk, (int32_t slot, int32_t newLength))                      \
  /* buf[16] name (high byte first) */                                                            \
  X(Device_Set_Macro_Name_Velk, (int32_t macroId, uint8_t* name))                                  \
  /* buf[2048] */                                                                                 \
  X(EEPROM_Save_Configuration_Velk, (uint8_t* image))                                              \
  /* buf[2048] image, selector (0 user file, 1 default image) */                                  \
  X(EEPROM_Write_Configuration_Velk, (uint8_t* image, int32_t selector))                           \
  X(Device_SetCallBack_Velk, (::halvren::device::ChangeCallback callback, void* context))          \
  X(Device_SetResetCallBack_Velk, (::halvren::device::ResetCallback callback, void* context))      \
  /* LED index 0..31 */                                                                           \
  X(Devcie_Get_Uart_Led_Data_Velk, (int32_t led, uint8_t* b0, uint8_t* b1, uint8_t* b2))           \
  X(Devcie_Set_Uart_Led_Data_Velk, (int32_t led, int32_t b0, int32_t b1, int32_t b2))              \
  /* buf[8] lighting-mode switch table */                                                         \
  X(Devcie_Get_Led_Mode_Data_Velk, (uint8_t* table))                                               \
  X(Devcie_Set_Led_Mode_Data_Velk, (uint8_t* table))                                               \
  X(Devcie_Get_LED_Power_Velk, (int32_t* power))                                                   \
  X(Devcie_Set_LED_Power_Velk, (int32_t power))                                                    \
  X(Device_Get_Uart_Led_Voice_Control_Velk, (uint8_t* level, uint8_t* enabled, uint8_t* test))    \
  X(Device_Set_Uart_Led_Voice_Control_Velk, (int32_t level, int32_t enabled, int32_t test))

#define HALVREN_DORN_ENTRY_POINTS(X)                                                              \
  X(InitMCUDevice_Dorn, (int32_t vendor, int32_t product, int32_t fireMacroFlag))                  \
  X(ReadDeviceData_Dorn, ())                                                                       \
  X(Device_Get_Number_CPI_Dorn, (int32_t* count))                                                  \
  X(Device_Set_Number_CPI_Dorn, (int32_t count))                                                   \
  X(Device_Get_Current_CPI_Gear_Dorn, (int32_t* stage))                                            \
  X(Device_Set_Current_CPI_Gear_Dorn, (int32_t stage))                                             \
  X(Device_Get_CPI_Value_Dorn, (int32_t stage, int32_t* value))                                    \
  X(Device_Set_CPI_Value_Dorn, (int32_t stage, int32_t value))                                     \
  X(Device_Get_CPI_Color_Dorn, (int32_t stage, uint8_t* red, uint8_t* green, uint8_t* blue))       \
  X(Device_Set_CPI_Color_Dorn, (int32_t stage, int32_t red, int32_t green, int32_t blue))          \
  X(Devcie_Get_Key_Mode_Dorn, (int32_t* profile))                                                  \
  X(Devcie_Set_Key_Mode_Dorn, (int32_t profile))                                                   \
  X(Devcie_Get_Report_Rate_Dorn, (int32_t* level))                                                 \
  X(Devcie_Set_Report_Rate_Dorn, (int32_t level))                                                  \
  X(Device_Get_LED_Breath_Rate_Dorn, (int32_t* speed))                                             \
  X(Device_Set_LED_Breath_Rate_Dorn, (int32_t speed))                                              \
  X(Device_Get_LED_Breath_Mode_Dorn, (int32_t* mode))                                              \
  X(Device_Set_LED_Breath_Mode_Dorn, (int32_t mode))                                               \
  X(Device_Get_Fire_Key_Data_Dorn, (int32_t slot, int32_t* countIndex, int32_t* interval))         \
  X(Device_Set_Fire_Key_Data_Dorn, (int32_t slot, int32_t countIndex, int32_t interval))           \
  X(Device_Get_Fire_Macro_Data_Dorn, (int32_t slot, uint8_t* pattern, int32_t* byte0,              \
                                      int32_t* byte1, int32_t* word0, int32_t* word1,              \
                                      int32_t* word2))                                             \
  X(Device_Set_Fire_Macro_Data_Dorn, (int32_t slot, uint8_t* pattern, int32_t byte0,               \
                                      int32_t byte1, int32_t word0, int32_t word1, int32_t word2)) \
  X(Devcie_Get_Macro_Key_Dorn, (int32_t layer, int32_t button, uint8_t* type, uint8_t* param1,     \
                                uint8_t* param2, uint8_t* param3))                                 \
  X(Devcie_Set_Macro_Key_Dorn, (int32_t layer, int32_t button, int32_t type, int32_t param1,       \
                                int32_t param2, int32_t param3))                                   \
  X(Device_Get_Macro_Data_Dorn, (int32_t slot, uint8_t* name, uint8_t* data, int32_t* macroId,     \
                                 int32_t* length))                                                 \
  X(Device_Set_Macro_Data_Dorn, (int32_t slot, uint8_t* name, uint8_t* data, int32_t length))      \
  X(Device_Check_Change_Macro_Length_Dorn, (int32_t slot, int32_t newLength))                      \
  X(Device_Set_Macro_Name_Dorn, (int32_t macroId, uint8_t* name))                                  \
  X(EEPROM_Save_Configuration_Dorn, (uint8_t* image))                                              \
  X(EEPROM_Write_Configuration_Dorn, (uint8_t* image, int32_t selector))                           \
  X(Device_SetCallBack_Dorn, (::halvren::device::ChangeCallback callback, void* context))

// Quill macros hold up to 488 data bytes: Device_Get_Macro_Data_Quill takes buf[18] name and
// buf[512] data, Device_Set_Macro_Data_Quill buf[16] name and buf[488] data. Velk and Dorn read
// into buf[256] and write buf[224].
#define HALVREN_QUILL_ENTRY_POINTS(X)                                                             \
  X(InitMCUDevice_Quill, (int32_t vendor, int32_t product, int32_t fireMacroFlag))                 \
  X(ReadDeviceData_Quill, ())                                                                      \
  X(Device_Get_Number_CPI_Quill, (int32_t* count))                                                 \
  X(Device_Set_Number_CPI_Quill, (int32_t count))                                                  \
  X(Device_Get_Current_CPI_Gear_Quill, (int32_t* stage))                                           \
  X(Device_Set_Current_CPI_Gear_Quill, (int32_t stage))                                            \
  X(Device_Get_CPI_Value_Quill, (int32_t stage, int32_t* value))                                   \
  X(Device_Set_CPI_Value_Quill, (int32_t stage, int32_t value))                                    \
  X(Device_Get_CPI_Color_Quill, (int32_t stage, uint8_t* red, uint8_t* green, uint8_t* blue))      \
  X(Device_Set_CPI_Color_Quill, (int32_t stage, int32_t red, int32_t green, int32_t blue))         \
  X(Devcie_Get_Key_Mode_Quill, (int32_t* profile))                                                 \
  X(Devcie_Set_Key_Mode_Quill, (int32_t profile))                                                  \
  X(Devcie_Get_Report_Rate_Quill, (int32_t* level))                                                \
  X(Devcie_Set_Report_Rate_Quill, (int32_t level))                                                 \
  X(Device_Get_LED_Breath_Rate_Quill, (int32_t* speed, int32_t* brightness, int32_t colourFlag))   \
  X(Device_Set_LED_Breath_Rate_Quill, (int32_t speed, int32_t brightness, int32_t colourFlag))     \
  X(Device_Get_LED_Breath_Mode_Quill, (int32_t* mode))                                             \
  X(Device_Set_LED_Breath_Mode_Quill, (int32_t mode))                                              \
  X(Device_Get_Fire_Key_Data_Quill, (int32_t slot, int32_t* countIndex, int32_t* interval))        \
  X(Device_Set_Fire_Key_Data_Quill, (int32_t slot, int32_t countIndex, int32_t interval))          \
  X(Device_Get_Fire_Macro_Data_Quill, (int32_t slot, uint8_t* pattern, int32_t* byte0,             \
                                       int32_t* byte1, int32_t* word0, int32_t* word1,             \
                                       int32_t* word2))                                            \
  X(Device_Set_Fire_Macro_Data_Quill, (int32_t slot, uint8_t* pattern, int32_t byte0,              \
                                       int32_t byte1, int32_t word0, int32_t word1,                \
                                       int32_t word2))                                             \
  X(Devcie_Get_Macro_Key_Quill, (int32_t layer, int32_t button, uint8_t* type, uint8_t* param1,    \
                                 uint8_t* param2, uint8_t* param3))                                \
  X(Devcie_Set_Macro_Key_Quill, (int32_t layer, int32_t button, int32_t type, int32_t param1,      \
                                 int32_t param2, int32_t param3))                                  \
  X(Device_Get_Macro_Data_Quill, (int32_t slot, uint8_t* name, uint8_t* data, int32_t* macroId,    \
                                  int32_t* length))                                                \
  X(Device_Set_Macro_Data_Quill, (int32_t slot, uint8_t* name, uint8_t* data, int32_t length))     \
  X(Device_Check_Change_Macro_Length_Quill, (int32_t slot, int32_t newLength))                     \
  X(Device_Set_Macro_Name_Quill, (int32_t macroId, uint8_t* name))                                 \
  X(EEPROM_Write_Configuration_Quill, (uint8_t* image, int32_t selector))                          \
  X(Device_SetCallBack_Quill, (::halvren::device::ChangeCallback callback, void* context))         \
  /* group 2 or 4, four bytes */                                                                  \
  X(Devcie_Get_Combo_Key_Quill, (int32_t group, uint8_t* b0, uint8_t* b1, uint8_t* b2,             \
                                 uint8_t* b3))                                                     \
  X(Devcie_Set_Combo_Key_Quill, (int32_t group, int32_t b0, int32_t b1, int32_t b2, int32_t b3))   \
  /* buf[2048] image, length 2048 */                                                              \
  X(Devcie_Get_Device_Data_Quill, (uint8_t* image, int32_t length))                                \
  X(Device_Get_Increased_Random_Time, (int32_t* time))                                             \
  X(Device_Set_Increased_Random_Time, (int32_t time))

// Every family in the program's order.
#define HALVREN_ALL_ENTRY_POINTS(X)    \
  HALVREN_TARN_ENTRY_POINTS(X)         \
  HALVREN_BRISA_ENTRY_POINTS(X)        \
  HALVREN_BRISA_DRIVER_ENTRY_POINTS(X) \
  HALVREN_VELK_ENTRY_POINTS(X)         \
  HALVREN_DORN_ENTRY_POINTS(X)         \
  HALVREN_QUILL_ENTRY_POINTS(X)

// The pointer type of every entry point, named like the export: halvren::device::fn::InitMCUDevice.
namespace halvren::device::fn {
#define HALVREN_DEVICE_FN_TYPE(name, params) using name = int32_t(HALVREN_DEVICE_CALL*) params;
HALVREN_ALL_ENTRY_POINTS(HALVREN_DEVICE_FN_TYPE)
#undef HALVREN_DEVICE_FN_TYPE
}  // namespace halvren::device::fn

// For providers: declares one entry point as an exported C function (use with a list).
#define HALVREN_DECLARE_ENTRY_POINT(name, params) \
  HALVREN_DEVICE_EXPORT int32_t HALVREN_DEVICE_CALL name params;

// For providers: fails to compile when the function `name` has another type than the contract's.
#define HALVREN_CHECK_ENTRY_POINT(name)                                            \
  static_assert(std::is_same_v<decltype(&name), ::halvren::device::fn::name>,     \
                "the signature of " #name " differs from device/EntryPoints.h")

// The same check in the shape of a list item: HALVREN_VELK_ENTRY_POINTS(HALVREN_CHECK_LISTED).
#define HALVREN_CHECK_LISTED(name, params) HALVREN_CHECK_ENTRY_POINT(name);
