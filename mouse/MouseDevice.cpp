/*
 * Binds the MouseDevice interface to the Velk, Dorn and Quill entry points held by the library
 * manager. One macro gives each class its common calls by pasting the family suffix onto each
 * entry-point name in the class's G table. Two more macros fill the calls a family lacks with
 * kMissingEntryPoint. Each object keeps only a reference to the manager, so the manager must
 * outlive it. LibraryMouseDevice picks the class by family, and MacroReadBytes gives the buffer
 * size a GetMacro caller has to allocate.
 */
#include "mouse/MouseDevice.h"

namespace halvren::mouse {
namespace {

using device::kMissingEntryPoint;
using std::int32_t;
using std::uint8_t;

// The calls whose names differ between the three families only by their suffix.
#define HALVREN_MOUSE_COMMON_CALLS(S)                                                                     \
 public:                                                                                                 \
  explicit S##Device(const device::DLLFunctionManager& m) : m_(m) {}                                     \
  device::Family family() const override { return device::Family::S; }                                   \
  int32_t InitMCUDevice(int32_t v, int32_t p, int32_t f) override { return m_.Call(&G::InitMCUDevice_##S, v, p, f); } \
  int32_t GetCpiCount(int32_t* c) override { return m_.Call(&G::Device_Get_Number_CPI_##S, c); }         \
  int32_t SetCpiCount(int32_t c) override { return m_.Call(&G::Device_Set_Number_CPI_##S, c); }          \
  int32_t GetCpiGear(int32_t* s) override { return m_.Call(&G::Device_Get_Current_CPI_Gear_##S, s); }    \
  int32_t SetCpiGear(int32_t s) override { return m_.Call(&G::Device_Set_Current_CPI_Gear_##S, s); }     \
  int32_t GetCpiValue(int32_t s, int32_t* v) override { return m_.Call(&G::Device_Get_CPI_Value_##S, s, v); } \
  int32_t SetCpiValue(int32_t s, int32_t v) override { return m_.Call(&G::Device_Set_CPI_Value_##S, s, v); } \
  int32_t GetCpiColor(int32_t s, uint8_t* r, uint8_t* g, uint8_t* b) override {                          \
    return m_.Call(&G::Device_Get_CPI_Color_##S, s, r, g, b);                                            \
  }                                                                                                      \
  int32_t SetCpiColor(int32_t s, int32_t r, int32_t g, int32_t b) override {                             \
    return m_.Call(&G::Device_Set_CPI_Color_##S, s, r, g, b);                                            \
  }                                                                                                      \
  int32_t GetProfile(int32_t* p) override { return m_.Call(&G::Devcie_Get_Key_Mode_##S, p); }            \
  int32_t SetProfile(int32_t p) override { return m_.Call(&G::Devcie_Set_Key_Mode_##S, p); }             \
  int32_t GetReportRate(int32_t* l) override { return m_.Call(&G::Devcie_Get_Report_Rate_##S, l); }      \
  int32_t SetReportRate(int32_t l) override { return m_.Call(&G::Devcie_Set_Report_Rate_##S, l); }       \
  int32_t GetLedMode(int32_t* l) override { return m_.Call(&G::Device_Get_LED_Breath_Mode_##S, l); }     \
  int32_t SetLedMode(int32_t l) override { return m_.Call(&G::Device_Set_LED_Breath_Mode_##S, l); }      \
  int32_t GetFireKey(int32_t s, int32_t* c, int32_t* i) override { return m_.Call(&G::Device_Get_Fire_Key_Data_##S, s, c, i); } \
  int32_t SetFireKey(int32_t s, int32_t c, int32_t i) override { return m_.Call(&G::Device_Set_Fire_Key_Data_##S, s, c, i); } \
  int32_t GetFireMacro(int32_t s, uint8_t* d, int32_t* b0, int32_t* b1, int32_t* w0, int32_t* w1, int32_t* w2) override { \
    return m_.Call(&G::Device_Get_Fire_Macro_Data_##S, s, d, b0, b1, w0, w1, w2);                         \
  }                                                                                                      \
  int32_t SetFireMacro(int32_t s, uint8_t* d, int32_t b0, int32_t b1, int32_t w0, int32_t w1, int32_t w2) override { \
    return m_.Call(&G::Device_Set_Fire_Macro_Data_##S, s, d, b0, b1, w0, w1, w2);                         \
  }                                                                                                      \
  int32_t GetButton(int32_t l, int32_t b, uint8_t* t, uint8_t* p1, uint8_t* p2, uint8_t* p3) override {  \
    return m_.Call(&G::Devcie_Get_Macro_Key_##S, l, b, t, p1, p2, p3);                                   \
  }                                                                                                      \
  int32_t SetButton(int32_t l, int32_t b, int32_t t, int32_t p1, int32_t p2, int32_t p3) override {      \
    return m_.Call(&G::Devcie_Set_Macro_Key_##S, l, b, t, p1, p2, p3);                                   \
  }                                                                                                      \
  int32_t GetMacro(int32_t s, uint8_t* n, uint8_t* d, int32_t* id, int32_t* len) override {              \
    return m_.Call(&G::Device_Get_Macro_Data_##S, s, n, d, id, len);                                     \
  }                                                                                                      \
  int32_t SetMacro(int32_t s, uint8_t* n, uint8_t* d, int32_t len) override {                            \
    return m_.Call(&G::Device_Set_Macro_Data_##S, s, n, d, len);                                         \
  }                                                                                                      \
  int32_t CheckMacroLength(int32_t s, int32_t len) override {                                            \
    return m_.Call(&G::Device_Check_Change_Macro_Length_##S, s, len);                                    \
  }                                                                                                      \
  int32_t SetMacroName(int32_t id, uint8_t* n) override { return m_.Call(&G::Device_Set_Macro_Name_##S, id, n); } \
  int32_t WriteConfiguration(uint8_t* image, int32_t mode) override {                                    \
    return m_.Call(&G::EEPROM_Write_Configuration_##S, image, mode);                                     \
  }                                                                                                      \
  int32_t SetChangeCallback(device::ChangeCallback c, void* ctx) override {                              \
    return m_.Call(&G::Device_SetCallBack_##S, c, ctx);                                                  \
  }                                                                                                      \
                                                                                                         \
 private:                                                                                                \
  const device::DLLFunctionManager& m_;                                                                  \
                                                                                                         \
 public:

// What the families without the Velk-only calls answer.
#define HALVREN_MOUSE_NO_VELK_CALLS                                                                      \
  int32_t SetResetCallback(device::ResetCallback, void*) override { return kMissingEntryPoint; }         \
  int32_t GetStripLed(int32_t, uint8_t*, uint8_t*, uint8_t*) override { return kMissingEntryPoint; }     \
  int32_t SetStripLed(int32_t, int32_t, int32_t, int32_t) override { return kMissingEntryPoint; }        \
  int32_t GetSwitchTable(uint8_t*) override { return kMissingEntryPoint; }                               \
  int32_t SetSwitchTable(uint8_t*) override { return kMissingEntryPoint; }                               \
  int32_t GetLedPower(int32_t*) override { return kMissingEntryPoint; }                                  \
  int32_t SetLedPower(int32_t) override { return kMissingEntryPoint; }                                   \
  int32_t GetSound(uint8_t*, uint8_t*, uint8_t*) override { return kMissingEntryPoint; }                 \
  int32_t SetSound(int32_t, int32_t, int32_t) override { return kMissingEntryPoint; }

// The combo and random-time calls that only Quill has; Velk and Dorn expand this macro.
#define HALVREN_MOUSE_NO_QUILL_CALLS                                                                     \
  int32_t GetCombo(int32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*) override { return kMissingEntryPoint; } \
  int32_t SetCombo(int32_t, int32_t, int32_t, int32_t, int32_t) override { return kMissingEntryPoint; }  \
  int32_t GetRandomTime(int32_t*) override { return kMissingEntryPoint; }                                \
  int32_t SetRandomTime(int32_t) override { return kMissingEntryPoint; }

// Velk has the common calls plus every Velk-only call; only the four Quill-only calls answer
// kMissingEntryPoint.
class VelkDevice final : public MouseDevice {
  using G = device::VelkEntryPoints;
  // Expands to the constructor, family(), the suffixed forwarding calls and the m_ member. It
  // refers to G, so the alias has to come first, and it ends with public: so everything declared
  // after it is public.
  HALVREN_MOUSE_COMMON_CALLS(Velk)
  HALVREN_MOUSE_NO_QUILL_CALLS

  int32_t ReadDeviceData(int32_t* status) override { return m_.Call(&G::ReadDeviceData_Velk, status); }
  // Velk's breath rate has only speed and brightness, so the kind argument is ignored.
  int32_t GetLedRate(int32_t* speed, int32_t* brightness, int32_t) override {
    return m_.Call(&G::Device_Get_LED_Breath_Rate_Velk, speed, brightness);
  }
  int32_t SetLedRate(int32_t speed, int32_t brightness, int32_t) override {
    return m_.Call(&G::Device_Set_LED_Breath_Rate_Velk, speed, brightness);
  }
  // Velk and Dorn fill the 2048-byte configuration image through their EEPROM save entry point.
  int32_t SaveConfiguration(uint8_t* image) override { return m_.Call(&G::EEPROM_Save_Configuration_Velk, image); }
  // Registers the reset callback with the library, passing ctx along with it.
  int32_t SetResetCallback(device::ResetCallback c, void* ctx) override {
    return m_.Call(&G::Device_SetResetCallBack_Velk, c, ctx);
  }
  // One strip LED's three bytes come back through the out pointers, and SetStripLed sends them as
  // ints.
  int32_t GetStripLed(int32_t led, uint8_t* b0, uint8_t* b1, uint8_t* b2) override {
    return m_.Call(&G::Devcie_Get_Uart_Led_Data_Velk, led, b0, b1, b2);
  }
  int32_t SetStripLed(int32_t led, int32_t b0, int32_t b1, int32_t b2) override {
    return m_.Call(&G::Devcie_Set_Uart_Led_Data_Velk, led, b0, b1, b2);
  }
  // Both directions use an eight-byte table that the caller owns.
  int32_t GetSwitchTable(uint8_t* table) override { return m_.Call(&G::Devcie_Get_Led_Mode_Data_Velk, table); }
  int32_t SetSwitchTable(uint8_t* table) override { return m_.Call(&G::Devcie_Set_Led_Mode_Data_Velk, table); }
  int32_t GetLedPower(int32_t* power) override { return m_.Call(&G::Devcie_Get_LED_Power_Velk, power); }
  int32_t SetLedPower(int32_t power) override { return m_.Call(&G::Devcie_Set_LED_Power_Velk, power); }
  // The sound settings travel as three bytes through the voice-control entry points.
  int32_t GetSound(uint8_t* b0, uint8_t* b1, uint8_t* b2) override {
    return m_.Call(&G::Device_Get_Uart_Led_Voice_Control_Velk, b0, b1, b2);
  }
  int32_t SetSound(int32_t b0, int32_t b1, int32_t b2) override {
    return m_.Call(&G::Device_Set_Uart_Led_Voice_Control_Velk, b0, b1, b2);
  }
};

class DornDevice final : public MouseDevice {
  using G = device::DornEntryPoints;
  // With both fill-in macros, Dorn answers kMissingEntryPoint for all thirteen calls they define.
  HALVREN_MOUSE_COMMON_CALLS(Dorn)
  HALVREN_MOUSE_NO_VELK_CALLS
  HALVREN_MOUSE_NO_QUILL_CALLS

  int32_t ReadDeviceData(int32_t* status) override {
    // Dorn's entry point reports no status, so a given status pointer is set to 0, the value for
    // the basic device. A null pointer is accepted.
    if (status != nullptr) *status = 0;
    return m_.Call(&G::ReadDeviceData_Dorn);
  }
  // Dorn has only a speed, so brightness is neither read nor written and kind is ignored.
  // *brightness keeps whatever the caller put there.
  int32_t GetLedRate(int32_t* speed, int32_t*, int32_t) override {
    return m_.Call(&G::Device_Get_LED_Breath_Rate_Dorn, speed);
  }
  int32_t SetLedRate(int32_t speed, int32_t, int32_t) override {
    return m_.Call(&G::Device_Set_LED_Breath_Rate_Dorn, speed);
  }
  int32_t SaveConfiguration(uint8_t* image) override { return m_.Call(&G::EEPROM_Save_Configuration_Dorn, image); }
};

class QuillDevice final : public MouseDevice {
  using G = device::QuillEntryPoints;
  // Quill answers kMissingEntryPoint for the nine Velk-only calls but has its own combo and
  // random-time calls.
  HALVREN_MOUSE_COMMON_CALLS(Quill)
  HALVREN_MOUSE_NO_VELK_CALLS

  int32_t ReadDeviceData(int32_t* status) override {
    // As with Dorn, the status is always reported as 0.
    if (status != nullptr) *status = 0;
    return m_.Call(&G::ReadDeviceData_Quill);
  }
  // Only Quill passes kind through, selecting which lighting kind's speed and brightness are read
  // or written.
  int32_t GetLedRate(int32_t* speed, int32_t* brightness, int32_t kind) override {
    return m_.Call(&G::Device_Get_LED_Breath_Rate_Quill, speed, brightness, kind);
  }
  int32_t SetLedRate(int32_t speed, int32_t brightness, int32_t kind) override {
    return m_.Call(&G::Device_Set_LED_Breath_Rate_Quill, speed, brightness, kind);
  }
  // Quill has no EEPROM save entry point. Its device-data read fills the same image and is told
  // its size of 2048 bytes, so image must hold at least that many.
  int32_t SaveConfiguration(uint8_t* image) override {
    return m_.Call(&G::Devcie_Get_Device_Data_Quill, image, static_cast<int32_t>(2048));
  }
  // Each combo group carries four bytes, read through the out pointers and written back as ints.
  int32_t GetCombo(int32_t group, uint8_t* b0, uint8_t* b1, uint8_t* b2, uint8_t* b3) override {
    return m_.Call(&G::Devcie_Get_Combo_Key_Quill, group, b0, b1, b2, b3);
  }
  int32_t SetCombo(int32_t group, int32_t b0, int32_t b1, int32_t b2, int32_t b3) override {
    return m_.Call(&G::Devcie_Set_Combo_Key_Quill, group, b0, b1, b2, b3);
  }
  // These two entry points, unlike every other call here, carry no family suffix.
  int32_t GetRandomTime(int32_t* time) override { return m_.Call(&G::Device_Get_Increased_Random_Time, time); }
  int32_t SetRandomTime(int32_t time) override { return m_.Call(&G::Device_Set_Increased_Random_Time, time); }
};

#undef HALVREN_MOUSE_COMMON_CALLS
#undef HALVREN_MOUSE_NO_VELK_CALLS
#undef HALVREN_MOUSE_NO_QUILL_CALLS

}  // namespace

// Quill's macro reads fill 512 bytes and every other family's fill 256; MouseMacroPort::ReadId
// sizes its scratch data buffer from this.
std::size_t MacroReadBytes(device::Family family) { return family == device::Family::Quill ? 512 : 256; }

// Returns a new binding that the caller owns. It keeps a reference to manager, so manager must
// outlive it.
std::unique_ptr<MouseDevice> LibraryMouseDevice(const device::DLLFunctionManager& manager, device::Family family) {
  switch (family) {
    case device::Family::Velk: return std::make_unique<VelkDevice>(manager);
    case device::Family::Dorn: return std::make_unique<DornDevice>(manager);
    case device::Family::Quill: return std::make_unique<QuillDevice>(manager);
    // Any other family, Brisa and Brisa_Driver included, gives null, so the result has to be
    // checked before use.
    default: return nullptr;
  }
}

}  // namespace halvren::mouse
