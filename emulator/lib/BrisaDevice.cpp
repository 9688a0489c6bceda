// Norvela_Brisa and Norvela_Brisa_Driver: the emulated mice with a working copy. Get and Set
// entry points use the library's working copy of the settings; ReadMCUDevice fills it from the
// device and WriteMCUDevice commits it. Macros and the Brisa_Driver host bytes go to the device
// directly. Built once per family with EMU_SUFFIX (_Brisa, _Brisa_Driver) and EMU_DRIVER (0, 1).
#include "device/DeviceIds.h"
#include "device/EntryPoints.h"
#include "emulator/lib/ExportHelpers.h"

#if EMU_DRIVER
HALVREN_BRISA_DRIVER_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)
HALVREN_BRISA_DRIVER_ENTRY_POINTS(HALVREN_CHECK_LISTED)
#else
HALVREN_BRISA_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)
HALVREN_BRISA_ENTRY_POINTS(HALVREN_CHECK_LISTED)
#endif

using namespace halvren::emu;
namespace ids = halvren::device;

namespace {

constexpr Family kFamily = EMU_DRIVER ? Family::Brisa_Driver : Family::Brisa;
// Size of the caller's data buffer of the macro read (buf[224] / buf[2016]).
constexpr std::size_t kMacroReadBuffer = EMU_DRIVER ? 2016 : 224;

DeviceHost& Host() { return HostOf<kFamily>(); }

// Reads one byte of the working copy into `*out`. A null `out` fails before the host is touched.
int32_t GetWorking(std::size_t at, int32_t* out) {
    if (out == nullptr) return kFail;
    return Host().Work([&](Image& w) {
        *out = w[at];
        return kOk;
    });
}

// The range is checked before the working copy is touched, so a bad value leaves it unchanged. For
// example, SetWorking(kLedMode, 8, 1, 7) fails.
int32_t SetWorking(std::size_t at, int32_t value, int32_t lo, int32_t hi) {
    if (!InRange(value, lo, hi)) return kFail;
    return Host().Work([&](Image& w) {
        w[at] = Lo(value);
        return kOk;
    });
}

int32_t CopyImage(uint8_t* image, int32_t length) {
    // The caller's buffer may be larger than the image. Only the image's own bytes are written
    // into it.
    if (image == nullptr || length < static_cast<int32_t>(Info(kFamily).imageSize)) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        std::memcpy(image, im.data(), im.size());
        return kOk;
    });
}

}  // namespace

#if EMU_DRIVER
// The host keeps four LED and DPI bytes for this mouse and hands them over when it opens it.
int32_t InitMCUDevice_Brisa_Driver(int32_t vendor, int32_t product, int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    EMU_ENTRY();
    // Accepts only the common vendor id with the Brisa product id, then stores the four host bytes
    // exactly as Device_WriteLedCPIData_Brisa_Driver does.
    if (vendor != ids::kCommonVendorId || product != ids::kBrisaProductId) return kFail;
    if (!IsByte(b0) || !IsByte(b1) || !IsByte(b2) || !IsByte(b3)) return kFail;
    return Device_WriteLedCPIData_Brisa_Driver(b0, b1, b2, b3);
}

int32_t Device_WriteLedCPIData_Brisa_Driver(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    EMU_ENTRY();
    if (!IsByte(b0) || !IsByte(b1) || !IsByte(b2) || !IsByte(b3)) return kFail;
    // The bytes go into the device image rather than the working copy. ComputeChecksum skips these
    // four bytes for Brisa_Driver.
    return Host().Modify([&](Image& im, Variant) {
        im[brisa::kHostBytes] = Lo(b0);
        im[brisa::kHostBytes + 1] = Lo(b1);
        im[brisa::kHostBytes + 2] = Lo(b2);
        im[brisa::kHostBytes + 3] = Lo(b3);
        return kOk;
    });
}
#else
int32_t InitMCUDevice_Brisa(int32_t vendor, int32_t product) {
    EMU_ENTRY();
    if (vendor != ids::kCommonVendorId || product != ids::kBrisaProductId) return kFail;
    return Host().Present() ? kOk : kFail;
}

int32_t Device_Get_Led_On_Off_Brisa(int32_t* off) {
    EMU_ENTRY();
    return GetWorking(brisa::kLedOff, off); }
int32_t Device_Set_Led_On_Off_Brisa(int32_t off) {
    EMU_ENTRY();
    return SetWorking(brisa::kLedOff, off, 0, 1); }
int32_t Device_Get_MCULED_Control_Brisa(int32_t* b) {
    EMU_ENTRY();
    return GetWorking(brisa::kLedBright, b); }
int32_t Device_Set_MCULED_Control_Brisa(int32_t b) {
    EMU_ENTRY();
    return SetWorking(brisa::kLedBright, b, 0, 1); }
int32_t Device_Get_MCULED_Current_Mode_Brisa(int32_t* mode) {
    EMU_ENTRY();
    return GetWorking(brisa::kLedMode, mode); }
int32_t Device_Set_MCULED_Current_Mode_Brisa(int32_t mode) {
    EMU_ENTRY();
    return SetWorking(brisa::kLedMode, mode, 1, 7); }
int32_t Device_Get_MCULED_Current_Step_Brisa(int32_t* speed) {
    EMU_ENTRY();
    return GetWorking(brisa::kLedSpeed, speed); }
int32_t Device_Set_MCULED_Current_Step_Brisa(int32_t speed) {
    EMU_ENTRY();
    return SetWorking(brisa::kLedSpeed, speed, 0, 255); }

int32_t Device_Get_LedSpecialKeys_Brisa(int32_t* b4cpi, int32_t* lcpi, int32_t* fireFn, int32_t* saveKey) {
    EMU_ENTRY();
    if (!b4cpi || !lcpi || !fireFn || !saveKey) return kFail;
    return Host().Work([&](Image& w) {
        *b4cpi = w[brisa::kSpecialKeys];
        *lcpi = w[brisa::kSpecialKeys + 1];
        *fireFn = w[brisa::kSpecialKeys + 2];
        *saveKey = w[brisa::kSpecialKeys + 3];
        return kOk;
    });
}

int32_t Device_Set_LedSpecialKeys_Brisa(int32_t b4cpi, int32_t lcpi, int32_t fireFn, int32_t saveKey) {
    EMU_ENTRY();
    // All four flags are checked before any is written, so a single out-of-range flag leaves all
    // four unchanged.
    const int32_t v[4] = {b4cpi, lcpi, fireFn, saveKey};
    for (int32_t x : v) {
        if (!InRange(x, 0, 1)) return kFail;
    }
    return Host().Work([&](Image& w) {
        for (int i = 0; i < 4; ++i) w[brisa::kSpecialKeys + i] = Lo(v[i]);
        return kOk;
    });
}

int32_t Device_Get_MiddleKey_Press_Type_Brisa(int32_t* t) {
    EMU_ENTRY();
    return GetWorking(brisa::kPressTypes, t); }
int32_t Device_Get_CPIKey_Press_Type_Brisa(int32_t* t) {
    EMU_ENTRY();
    return GetWorking(brisa::kPressTypes + 1, t); }
int32_t Device_Get_GunKey_Press_Type_Brisa(int32_t* t) {
    EMU_ENTRY();
    return GetWorking(brisa::kPressTypes + 2, t); }
int32_t Device_Set_MiddleKey_Press_Type_Brisa(int32_t t) {
    EMU_ENTRY();
    return SetWorking(brisa::kPressTypes, t, 0, 1); }
int32_t Device_Set_CPIKey_Press_Type_Brisa(int32_t t) {
    EMU_ENTRY();
    return SetWorking(brisa::kPressTypes + 1, t, 0, 1); }
int32_t Device_Set_GunKey_Press_Type_Brisa(int32_t t) {
    EMU_ENTRY();
    return SetWorking(brisa::kPressTypes + 2, t, 0, 1); }

// Recoil presets: three bytes, a colour, a vertical movement and a 24-byte pattern per slot.
namespace {
// Slot layout: bytes 0..2 macro, 3..5 colour, 6 vertical movement, 7 unused, 8..31 pattern. Slot 3
// starts at 0x6C0 + 3 × 32 = 0x720.
std::size_t FireAt(int32_t slot) { return brisa::kFire + brisa::kFireBytes * static_cast<std::size_t>(slot); }
bool FireSlot(int32_t slot) { return InRange(slot, 0, brisa::kRecoilSlots - 1); }
}  // namespace

int32_t Device_Get_Fire_Macro_Data_Brisa(int32_t slot, uint8_t* b0, uint8_t* b1, uint8_t* b2) {
    EMU_ENTRY();
    if (!FireSlot(slot) || !b0 || !b1 || !b2) return kFail;
    return Host().Work([&](Image& w) {
        *b0 = w[FireAt(slot)];
        *b1 = w[FireAt(slot) + 1];
        *b2 = w[FireAt(slot) + 2];
        return kOk;
    });
}

int32_t Device_Get_Fire_RGB_Brisa(int32_t* red, int32_t* green, int32_t* blue, int32_t slot) {
    EMU_ENTRY();
    if (!FireSlot(slot) || !red || !green || !blue) return kFail;
    return Host().Work([&](Image& w) {
        *red = w[FireAt(slot) + 3];
        *green = w[FireAt(slot) + 4];
        *blue = w[FireAt(slot) + 5];
        return kOk;
    });
}

int32_t Device_Set_Fire_RGB_Brisa(int32_t red, int32_t green, int32_t blue, int32_t slot) {
    EMU_ENTRY();
    if (!FireSlot(slot) || !IsByte(red) || !IsByte(green) || !IsByte(blue)) return kFail;
    return Host().Work([&](Image& w) {
        w[FireAt(slot) + 3] = Lo(red);
        w[FireAt(slot) + 4] = Lo(green);
        w[FireAt(slot) + 5] = Lo(blue);
        return kOk;
    });
}

int32_t Device_Get_Fire_YAxis_Brisa(int32_t slot, int32_t* yAxis) {
    EMU_ENTRY();
    if (!FireSlot(slot) || yAxis == nullptr) return kFail;
    return Host().Work([&](Image& w) {
        *yAxis = w[FireAt(slot) + 6];
        return kOk;
    });
}

int32_t Device_Get_Fire_Buffer_Brisa(int32_t slot, uint8_t* pattern, int32_t length) {
    EMU_ENTRY();
    // The length must be exactly 24, the pattern's size. Any other length fails without copying.
    if (!FireSlot(slot) || pattern == nullptr || length != 24) return kFail;
    return Host().Work([&](Image& w) {
        std::memcpy(pattern, w.data() + FireAt(slot) + 8, 24);
        return kOk;
    });
}

int32_t Device_Set_Fire_Buffer_Brisa(int32_t slot, uint8_t* pattern, int32_t length) {
    EMU_ENTRY();
    if (!FireSlot(slot) || pattern == nullptr || length != 24) return kFail;
    return Host().Work([&](Image& w) {
        std::memcpy(w.data() + FireAt(slot) + 8, pattern, 24);
        return kOk;
    });
}

int32_t WriteFireData_Brisa() {
    EMU_ENTRY();
    // Commits only the recoil area: ten 32-byte slots from 0x6C0 up to 0x800.
    return Host().CommitWorking(brisa::kFire, brisa::kFire + brisa::kFireBytes * brisa::kRecoilSlots);
}

int32_t Device_SetCallBack_Brisa(halvren::device::ChangeCallback callback, void* context) {
    EMU_ENTRY();
    Host().SetChangeCallback(callback, context);
    return kOk;
}
#endif

int32_t EP(Device_Get_Key_Mode)(int32_t* profile) {
    EMU_ENTRY();
    return GetWorking(brisa::kKeyMode, profile); }
int32_t EP(Device_Set_Key_Mode)(int32_t profile) {
    EMU_ENTRY();
    return SetWorking(brisa::kKeyMode, profile, 0, 1); }
int32_t EP(Device_Get_Fire_Count)(int32_t* count) {
    EMU_ENTRY();
    return GetWorking(brisa::kFireCount, count); }
int32_t EP(Device_Set_Fire_Count)(int32_t count) {
    EMU_ENTRY();
    return SetWorking(brisa::kFireCount, count, 0, 255); }
int32_t EP(Device_Get_Fire_Time)(int32_t* time) {
    EMU_ENTRY();
    return GetWorking(brisa::kFireTime, time); }
int32_t EP(Device_Set_Fire_Time)(int32_t time) {
    EMU_ENTRY();
    return SetWorking(brisa::kFireTime, time, 0, 255); }
int32_t EP(Device_Get_CPI_Step)(int32_t* count) {
    EMU_ENTRY();
    return GetWorking(brisa::kCpiCount, count); }
int32_t EP(Device_Set_CPI_Step)(int32_t count) {
    EMU_ENTRY();
    // A count of 1..kStages; zero stages is refused.
    return SetWorking(brisa::kCpiCount, count, 1, kStages); }
int32_t EP(Device_Get_Current_CPI)(int32_t* stage) {
    EMU_ENTRY();
    return GetWorking(brisa::kCpiCurrent, stage); }
#if EMU_DRIVER
// The program passes its host byte b0, whose low four bits are the stage (counted from 0).
int32_t Device_Set_Current_CPI_Brisa_Driver(int32_t b0) {
    EMU_ENTRY();
    // Only the low four bits are the stage, and upper bits are ignored: b0 = 0x23 selects stage 3.
    // A low nibble of kStages or more fails.
    if (!IsByte(b0) || (b0 & 0x0F) >= kStages) return kFail;
    return SetWorking(brisa::kCpiCurrent, b0 & 0x0F, 0, kStages - 1);
}
#else
int32_t Device_Set_Current_CPI_Brisa(int32_t stage) {
    EMU_ENTRY();
    return SetWorking(brisa::kCpiCurrent, stage, 0, kStages - 1); }
#endif

// Value first, stage index 0..6.
int32_t EP(Device_Get_CPI_Value)(int32_t* value, int32_t stage) {
    EMU_ENTRY();
    // Stages count from 0 here, unlike the colour calls. Stage 2 reads the high-byte-first word at
    // 0x20 + 4 = 0x24.
    if (value == nullptr || !InRange(stage, 0, kStages - 1)) return kFail;
    return Host().Work([&](Image& w) {
        *value = Get16(w, brisa::kStageValue + 2 * static_cast<std::size_t>(stage));
        return kOk;
    });
}

int32_t EP(Device_Set_CPI_Value)(int32_t value, int32_t stage) {
    EMU_ENTRY();
    if (!InRange(value, 0, 0xFFFF) || !InRange(stage, 0, kStages - 1)) return kFail;
    return Host().Work([&](Image& w) {
        Put16(w, brisa::kStageValue + 2 * static_cast<std::size_t>(stage), static_cast<unsigned>(value));
        return kOk;
    });
}

// Stage numbers 1..7 in the colour calls.
int32_t EP(Device_Get_CPI_RGB)(int32_t* red, int32_t* green, int32_t* blue, int32_t stage) {
    EMU_ENTRY();
    if (!red || !green || !blue || !InRange(stage, 1, kStages)) return kFail;
    return Host().Work([&](Image& w) {
        // Stage 1 maps to 0x30 and each further stage adds 3 bytes.
        const std::size_t at = brisa::kStageColor + 3 * static_cast<std::size_t>(stage - 1);
        *red = w[at];
        *green = w[at + 1];
        *blue = w[at + 2];
        return kOk;
    });
}

int32_t EP(Device_Set_CPI_RGB)(int32_t red, int32_t green, int32_t blue, int32_t stage) {
    EMU_ENTRY();
    if (!IsByte(red) || !IsByte(green) || !IsByte(blue) || !InRange(stage, 1, kStages)) return kFail;
    return Host().Work([&](Image& w) {
        const std::size_t at = brisa::kStageColor + 3 * static_cast<std::size_t>(stage - 1);
        w[at] = Lo(red);
        w[at + 1] = Lo(green);
        w[at + 2] = Lo(blue);
        return kOk;
    });
}

// Table 0 or 1, button from 0.
int32_t EP(Device_Get_Pro_File_Data)(int32_t table, int32_t button, uint8_t* b0, uint8_t* b1, uint8_t* b2) {
    EMU_ENTRY();
    // The table and button ranges are checked, along with the three pointers, before the host is
    // touched.
    if (!InRange(table, 0, 1) || !InRange(button, 0, static_cast<int>(brisa::kButtons) - 1) || !b0 || !b1 || !b2) {
        return kFail;
    }
    return Host().Work([&](Image& w) {
        const std::size_t at = KeyEntryAt(kFamily, table, button);
        *b0 = w[at];
        *b1 = w[at + 1];
        *b2 = w[at + 2];
        return kOk;
    });
}

int32_t EP(Device_Set_Pro_File_Data)(int32_t table, int32_t button, int32_t b0, int32_t b1, int32_t b2) {
    EMU_ENTRY();
    if (!InRange(table, 0, 1) || !InRange(button, 0, static_cast<int>(brisa::kButtons) - 1)) return kFail;
    if (!IsByte(b0) || !IsByte(b1) || !IsByte(b2)) return kFail;
    return Host().Work([&](Image& w) {
        const std::size_t at = KeyEntryAt(kFamily, table, button);
        w[at] = Lo(b0);
        w[at + 1] = Lo(b1);
        w[at + 2] = Lo(b2);
        return kOk;
    });
}

// A macro is addressed by its id (its address, 0x121 and up) or by its position from 0.
int32_t EP(Device_Get_Macro_Buffer)(int32_t slot, uint8_t* name, uint8_t* data) {
    EMU_ENTRY();
    if (name == nullptr || data == nullptr || slot < 0) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        std::optional<StoredMacro> m;
        // Values from kMacros + kMacroIdOffset (0x121) upward are ids, and smaller ones are
        // positions from 0. This reads the device image, not the working copy, and an unknown id
        // or a position past the last macro fails.
        if (slot >= static_cast<int32_t>(brisa::kMacros + brisa::kMacroIdOffset)) {
            m = BrisaMacroAt(kFamily, im, slot);
        } else {
            auto all = BrisaMacros(kFamily, im);
            if (slot < static_cast<int32_t>(all.size())) m = all[static_cast<std::size_t>(slot)];
        }
        if (!m) return kFail;
        std::memcpy(name, m->name.data(), brisa::kMacroName);
        // The whole caller buffer is zeroed first, so bytes past a short macro read as 0.
        std::memset(data, 0, kMacroReadBuffer);
        std::memcpy(data, m->data.data(), m->data.size());
        return kOk;
    });
}

// The device checks the macro's length, end mark and check byte before it stores it.
int32_t EP(Device_Set_Macro_Buffer)(int32_t id, uint8_t* name, uint8_t* data) {
    EMU_ENTRY();
    if (name == nullptr || data == nullptr) return kFail;
    // Exactly kMacroName name bytes and macroDataMax data bytes are read from the caller, whatever
    // the macro's own length.
    const Bytes nameBytes(name, name + brisa::kMacroName);
    const Bytes dataBytes(data, data + Info(kFamily).macroDataMax);
    return Host().ModifyDeviceAndWorking([&](Image& im) {
        // BrisaWriteMacro decides whether the macro is accepted. When it refuses, the call fails.
        return BrisaWriteMacro(kFamily, im, id, nameBytes, dataBytes) ? kOk : kFail;
    });
}

int32_t EP(ReadMCUDevice)() {
    EMU_ENTRY();
    return Host().LoadWorking(); }

int32_t EP(WriteMCUDevice)() {
    EMU_ENTRY();
    // Commits the settings between the header and the macro area, and leaves out macros, which are
    // written directly. Brisa then commits the recoil slots too, but only if the first commit
    // succeeded.
    int rc = Host().CommitWorking(hdr::kEnd, brisa::kMacros);
#if !EMU_DRIVER
    if (rc == kOk) rc = WriteFireData_Brisa();
#endif
    return rc;
}

int32_t EP(Device_Get_Device_Data)(uint8_t* image, int32_t length) {
    EMU_ENTRY();
    return CopyImage(image, length); }

// Only a whole image is taken; anything else leaves the device as it is.
int32_t EP(Device_Set_Device_Data)(uint8_t* image, int32_t length, int32_t /*selector*/) {
    EMU_ENTRY();
    // The length must equal the family's image size exactly.
    if (image == nullptr || length != static_cast<int32_t>(Info(kFamily).imageSize)) return kFail;
    return Host().WriteImage(Image(image, image + length), true);
}
