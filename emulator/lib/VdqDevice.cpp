// Norvela_Velk, Norvela_Dorn and Norvela_Quill: the emulated mice of the shared interface. This
// source is built once per family with EMU_SUFFIX (_Velk, _Dorn, _Quill) and EMU_FAMILY defined.
#include "device/DeviceIds.h"
#include "device/EntryPoints.h"
#include "emulator/lib/ExportHelpers.h"

// These numbers only feed the #if tests below; when EMU_FAMILY is undefined the preprocessor reads
// it as 0, which matches none of them and so builds the Quill branch.
#define EMU_VELK 1
#define EMU_DORN 2
#define EMU_QUILL 3

#if EMU_FAMILY == EMU_VELK
HALVREN_VELK_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)
HALVREN_VELK_ENTRY_POINTS(HALVREN_CHECK_LISTED)
#define EMU_FAMILY_VALUE Family::Velk
#elif EMU_FAMILY == EMU_DORN
HALVREN_DORN_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)
HALVREN_DORN_ENTRY_POINTS(HALVREN_CHECK_LISTED)
#define EMU_FAMILY_VALUE Family::Dorn
#else
HALVREN_QUILL_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)
HALVREN_QUILL_ENTRY_POINTS(HALVREN_CHECK_LISTED)
#define EMU_FAMILY_VALUE Family::Quill
#endif

using namespace halvren::emu;
namespace ids = halvren::device;

namespace {

// kFamily picks the device this library emulates and the family whose layout rules the image
// helpers apply.
constexpr Family kFamily = EMU_FAMILY_VALUE;
// Size of the caller's data buffer of the macro read (the contract's buf[256] / buf[512]).
constexpr std::size_t kMacroReadBuffer = kFamily == Family::Quill ? 512 : 256;
// Device_Get_Macro_Data zeroes this many bytes of the caller's name buffer before copying the
// stored name over its start.
constexpr std::size_t kMacroReadName = 18;

// EMU_ENTRY calls Host() unqualified; since HostOf is a template per family, each family's library
// reaches its own device.
DeviceHost& Host() { return HostOf<kFamily>(); }

// One byte of the device memory as an int.
int32_t GetByte(std::size_t at, int32_t* out) {
    // A null output fails without reaching the device; the stored byte arrives as a value from 0
    // to 255.
    if (out == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        *out = im[at];
        return kOk;
    });
}

int32_t SetByte(std::size_t at, int32_t value, int32_t lo, int32_t hi) {
    // The range is checked before Modify, so a bad value leaves the image unchanged:
    // SetByte(vdq::kRate, 4, 0, 3) returns kFail.
    if (!InRange(value, lo, hi)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        im[at] = Lo(value);
        return kOk;
    });
}

}  // namespace

// The third argument is accepted and ignored; only the vendor and product ids and the device's
// presence decide.
int32_t EP(InitMCUDevice)(int32_t vendor, int32_t product, int32_t /*fireMacroFlag*/) {
    EMU_ENTRY();
    if (vendor != ids::kCommonVendorId || product != ids::kMouseProductId) return kFail;
    return Host().Present() ? kOk : kFail;
}

#if EMU_FAMILY == EMU_VELK
// The status word tells the two Velk variants apart: 0 basic, 1 LED strip.
int32_t ReadDeviceData_Velk(int32_t* status) {
    EMU_ENTRY();
    if (status == nullptr) return kFail;
    // The status is written before the image check, so the caller gets the variant even when the
    // result is kUnusable.
    return Host().Read([&](const Image& im, Variant v) {
        *status = v == Variant::Strip ? 1 : 0;
        return ImageUsable(kFamily, im) ? kOk : kUnusable;
    });
}
#else
int32_t EP(ReadDeviceData)() {
    EMU_ENTRY();
    // The other families report only whether the stored image is usable for this family.
    return Host().Read([&](const Image& im, Variant) { return ImageUsable(kFamily, im) ? kOk : kUnusable; });
}
#endif

int32_t EP(Device_Get_Number_CPI)(int32_t* count) {
    EMU_ENTRY();
    // The count is returned as stored, with no check against kStages.
    return GetByte(vdq::kCpiCount, count); }
int32_t EP(Device_Set_Number_CPI)(int32_t count) {
    EMU_ENTRY();
    // Count and current gear both run from 1 to kStages, while the stage arguments of the value
    // and colour calls run from 0 to kStages - 1.
    return SetByte(vdq::kCpiCount, count, 1, kStages); }
int32_t EP(Device_Get_Current_CPI_Gear)(int32_t* stage) {
    EMU_ENTRY();
    return GetByte(vdq::kCpiGear, stage); }
int32_t EP(Device_Set_Current_CPI_Gear)(int32_t stage) {
    EMU_ENTRY();
    return SetByte(vdq::kCpiGear, stage, 1, kStages); }

int32_t EP(Device_Get_CPI_Value)(int32_t stage, int32_t* value) {
    EMU_ENTRY();
    if (!InRange(stage, 0, kStages - 1) || value == nullptr) return kFail;
    // Each stage holds a two-byte value, so stage 3 sits at kStageValue + 6.
    return Host().Read([&](const Image& im, Variant) {
        *value = Get16(im, vdq::kStageValue + 2 * static_cast<std::size_t>(stage));
        return kOk;
    });
}

int32_t EP(Device_Set_CPI_Value)(int32_t stage, int32_t value) {
    EMU_ENTRY();
    // The value must fit 16 bits, since each stage has two bytes.
    if (!InRange(stage, 0, kStages - 1) || !InRange(value, 0, 0xFFFF)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        Put16(im, vdq::kStageValue + 2 * static_cast<std::size_t>(stage), static_cast<unsigned>(value));
        return kOk;
    });
}

int32_t EP(Device_Get_CPI_Color)(int32_t stage, uint8_t* red, uint8_t* green, uint8_t* blue) {
    EMU_ENTRY();
    if (!InRange(stage, 0, kStages - 1) || !red || !green || !blue) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // Each stage has three bytes in red, green, blue order, so stage 2 starts at kStageColor +
        // 6.
        const std::size_t at = vdq::kStageColor + 3 * static_cast<std::size_t>(stage);
        *red = im[at];
        *green = im[at + 1];
        *blue = im[at + 2];
        return kOk;
    });
}

int32_t EP(Device_Set_CPI_Color)(int32_t stage, int32_t red, int32_t green, int32_t blue) {
    EMU_ENTRY();
    if (!InRange(stage, 0, kStages - 1) || !IsByte(red) || !IsByte(green) || !IsByte(blue)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        const std::size_t at = vdq::kStageColor + 3 * static_cast<std::size_t>(stage);
        im[at] = Lo(red);
        im[at + 1] = Lo(green);
        im[at + 2] = Lo(blue);
        return kOk;
    });
}

int32_t EP(Devcie_Get_Key_Mode)(int32_t* profile) {
    EMU_ENTRY();
    // The stored profile byte is returned without a range check.
    return GetByte(vdq::kProfile, profile); }

int32_t EP(Devcie_Set_Key_Mode)(int32_t profile) {
    EMU_ENTRY();
    return Host().Modify([&](Image& im, Variant v) {
        // The upper bound depends on the variant, which only the lambda receives, so the check
        // runs inside Modify and returns kFail before anything is written.
        if (!InRange(profile, 0, ProfileCount(kFamily, v) - 1)) return kFail;
        im[vdq::kProfile] = Lo(profile);
        return kOk;
    });
}

int32_t EP(Devcie_Get_Report_Rate)(int32_t* level) {
    EMU_ENTRY();
    return GetByte(vdq::kRate, level); }

// A new polling rate takes effect after the mouse restarts.
int32_t EP(Devcie_Set_Report_Rate)(int32_t level) {
    EMU_ENTRY();
    const int rc = SetByte(vdq::kRate, level, 0, 3);
    // Restart follows only a successful write, and the returned code is the one from SetByte.
    if (rc == kOk) Host().Restart();
    return rc;
}

#if EMU_FAMILY == EMU_VELK
int32_t Device_Get_LED_Breath_Rate_Velk(int32_t* speed, int32_t* brightness) {
    EMU_ENTRY();
    if (speed == nullptr || brightness == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        *speed = im[vdq::kLedSpeed];
        *brightness = im[vdq::kLedBright];
        return kOk;
    });
}
int32_t Device_Set_LED_Breath_Rate_Velk(int32_t speed, int32_t brightness) {
    EMU_ENTRY();
    // Speed may be any byte; brightness may only be 0 or 1.
    if (!IsByte(speed) || !InRange(brightness, 0, 1)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        im[vdq::kLedSpeed] = Lo(speed);
        im[vdq::kLedBright] = Lo(brightness);
        return kOk;
    });
}
#elif EMU_FAMILY == EMU_DORN
int32_t Device_Get_LED_Breath_Rate_Dorn(int32_t* speed) {
    EMU_ENTRY();
    return GetByte(vdq::kLedSpeed, speed); }
int32_t Device_Set_LED_Breath_Rate_Dorn(int32_t speed) {
    EMU_ENTRY();
    // The Dorn family has a speed only, any byte from 0 to 255.
    return SetByte(vdq::kLedSpeed, speed, 0, 255); }
#else
// The colour flag names the lighting kind (0 RGB, 1 another kind); the mouse keeps the last one.
int32_t Device_Get_LED_Breath_Rate_Quill(int32_t* speed, int32_t* brightness, int32_t colourFlag) {
    EMU_ENTRY();
    // Reading returns the same stored speed and brightness whichever flag is passed; the flag only
    // has to be 0 or 1.
    if (speed == nullptr || brightness == nullptr || !InRange(colourFlag, 0, 1)) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        *speed = im[vdq::kLedSpeed];
        *brightness = im[vdq::kLedBright];
        return kOk;
    });
}
int32_t Device_Set_LED_Breath_Rate_Quill(int32_t speed, int32_t brightness, int32_t colourFlag) {
    EMU_ENTRY();
    if (!IsByte(speed) || !InRange(brightness, 0, 1) || !InRange(colourFlag, 0, 1)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        im[vdq::kLedSpeed] = Lo(speed);
        im[vdq::kLedBright] = Lo(brightness);
        // The kind byte keeps the flag of the last write.
        im[vdq::kLedKind] = Lo(colourFlag);
        return kOk;
    });
}
#endif

int32_t EP(Device_Get_LED_Breath_Mode)(int32_t* mode) {
    EMU_ENTRY();
    return GetByte(vdq::kLedMode, mode); }
int32_t EP(Device_Set_LED_Breath_Mode)(int32_t mode) {
    EMU_ENTRY();
    // Any byte is accepted as a mode.
    return SetByte(vdq::kLedMode, mode, 0, 255); }

int32_t EP(Device_Get_Fire_Key_Data)(int32_t slot, int32_t* countIndex, int32_t* interval) {
    EMU_ENTRY();
    if (!InRange(slot, 0, kFireSlots - 1) || countIndex == nullptr || interval == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // Each fire slot is three bytes: the count index, then a two-byte interval, so slot 1
        // starts at kFireKeys + 3.
        const std::size_t at = vdq::kFireKeys + 3 * static_cast<std::size_t>(slot);
        *countIndex = im[at];
        *interval = Get16(im, at + 1);
        return kOk;
    });
}

int32_t EP(Device_Set_Fire_Key_Data)(int32_t slot, int32_t countIndex, int32_t interval) {
    EMU_ENTRY();
    if (!InRange(slot, 0, kFireSlots - 1) || !IsByte(countIndex) || !InRange(interval, 0, 0xFFFF)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        const std::size_t at = vdq::kFireKeys + 3 * static_cast<std::size_t>(slot);
        im[at] = Lo(countIndex);
        Put16(im, at + 1, static_cast<unsigned>(interval));
        return kOk;
    });
}

int32_t EP(Device_Get_Fire_Macro_Data)(int32_t slot, uint8_t* pattern, int32_t* byte0, int32_t* byte1,
                                       int32_t* word0, int32_t* word1, int32_t* word2) {
    EMU_ENTRY();
    if (!pattern || !byte0 || !byte1 || !word0 || !word1 || !word2) return kFail;
    return Host().Read([&](const Image& im, Variant v) {
        // The number of recoil slots depends on the variant, so the slot is checked inside Read;
        // on failure no output is written.
        if (!InRange(slot, 0, RecoilCount(kFamily, v) - 1)) return kFail;
        // Each record is kRecoilBytes long and is read as 24 pattern bytes, two single bytes at
        // offsets 24 and 25, and three words at 26, 28 and 30.
        const std::size_t at = vdq::kRecoil + vdq::kRecoilBytes * static_cast<std::size_t>(slot);
        std::memcpy(pattern, im.data() + at, 24);
        *byte0 = im[at + 24];
        *byte1 = im[at + 25];
        *word0 = Get16(im, at + 26);
        *word1 = Get16(im, at + 28);
        *word2 = Get16(im, at + 30);
        return kOk;
    });
}

// The corrections are signed bytes: -128..-1 arrive either as such or as 128..255.
int32_t EP(Device_Set_Fire_Macro_Data)(int32_t slot, uint8_t* pattern, int32_t byte0, int32_t byte1,
                                       int32_t word0, int32_t word1, int32_t word2) {
    EMU_ENTRY();
    // Both signed forms of a correction store the same byte: Lo(-1) is -1 & 0xFF, which is 255,
    // the same as passing 255.
    if (pattern == nullptr || !InRange(byte0, -128, 255) || !InRange(byte1, -128, 255)) return kFail;
    if (!InRange(word0, 0, 0xFFFF) || !InRange(word1, 0, 0xFFFF) || !InRange(word2, 0, 0xFFFF)) return kFail;
    return Host().Modify([&](Image& im, Variant v) {
        // As in the read, the slot bound comes from the variant, so the check happens before any
        // byte of the record is written.
        if (!InRange(slot, 0, RecoilCount(kFamily, v) - 1)) return kFail;
        const std::size_t at = vdq::kRecoil + vdq::kRecoilBytes * static_cast<std::size_t>(slot);
        std::memcpy(im.data() + at, pattern, 24);
        im[at + 24] = Lo(byte0);
        im[at + 25] = Lo(byte1);
        Put16(im, at + 26, static_cast<unsigned>(word0));
        Put16(im, at + 28, static_cast<unsigned>(word1));
        Put16(im, at + 30, static_cast<unsigned>(word2));
        return kOk;
    });
}

// Layer (profile) and button count from 1.
int32_t EP(Devcie_Get_Macro_Key)(int32_t layer, int32_t button, uint8_t* type, uint8_t* param1,
                                 uint8_t* param2, uint8_t* param3) {
    EMU_ENTRY();
    // Button is checked here against kButtons, while layer waits for the variant inside Read; both
    // become 0-based for KeyEntryAt, so layer 1 button 1 reads entry (0, 0).
    if (!type || !param1 || !param2 || !param3 || !InRange(button, 1, static_cast<int>(vdq::kButtons))) return kFail;
    return Host().Read([&](const Image& im, Variant v) {
        if (!InRange(layer, 1, ProfileCount(kFamily, v))) return kFail;
        const std::size_t at = KeyEntryAt(kFamily, layer - 1, button - 1);
        *type = im[at];
        *param1 = im[at + 1];
        *param2 = im[at + 2];
        *param3 = im[at + 3];
        return kOk;
    });
}

int32_t EP(Devcie_Set_Macro_Key)(int32_t layer, int32_t button, int32_t type, int32_t param1, int32_t param2,
                                 int32_t param3) {
    EMU_ENTRY();
    if (!InRange(button, 1, static_cast<int>(vdq::kButtons))) return kFail;
    if (!IsByte(type) || !IsByte(param1) || !IsByte(param2) || !IsByte(param3)) return kFail;
    return Host().Modify([&](Image& im, Variant v) {
        // The layer bound depends on the variant, so it is checked here, before the four bytes are
        // written.
        if (!InRange(layer, 1, ProfileCount(kFamily, v))) return kFail;
        const std::size_t at = KeyEntryAt(kFamily, layer - 1, button - 1);
        im[at] = Lo(type);
        im[at + 1] = Lo(param1);
        im[at + 2] = Lo(param2);
        im[at + 3] = Lo(param3);
        return kOk;
    });
}

int32_t EP(Device_Get_Macro_Data)(int32_t slot, uint8_t* name, uint8_t* data, int32_t* macroId, int32_t* length) {
    EMU_ENTRY();
    if (!name || !data || !macroId || !length) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // Slots index the list that VdqMacros builds from the image; with no macros stored the
        // range is 0..-1 and every slot fails.
        const auto macros = VdqMacros(kFamily, im);
        if (!InRange(slot, 0, static_cast<int>(macros.size()) - 1)) return kFail;
        const StoredMacro& m = macros[static_cast<std::size_t>(slot)];
        // The name buffer must hold at least kMacroReadName bytes and the stored name; zeroing
        // first leaves no stale bytes after a shorter name.
        std::memset(name, 0, kMacroReadName);
        std::memcpy(name, m.name.data(), m.name.size());
        // Zeroing the whole kMacroReadBuffer clears the caller's buffer past the macro, whose true
        // size comes back through length.
        std::memset(data, 0, kMacroReadBuffer);
        std::memcpy(data, m.data.data(), m.data.size());
        *macroId = m.id;
        *length = static_cast<int32_t>(m.data.size());
        return kOk;
    });
}

// Slot -1 appends a macro; a stored slot with no name, no data and length 0 removes it.
int32_t EP(Device_Set_Macro_Data)(int32_t slot, uint8_t* name, uint8_t* data, int32_t length) {
    EMU_ENTRY();
    if (slot == -1) {
        // An append needs both buffers and a length from 1 to the family's macroDataMax.
        if (name == nullptr || data == nullptr || !InRange(length, 1, static_cast<int>(Info(kFamily).macroDataMax))) {
            return kFail;
        }
        // The name is always taken as kMacroName bytes and the data as exactly length bytes; both
        // are copied out before Modify runs.
        const Bytes nameBytes(name, name + vdq::kMacroName);
        const Bytes dataBytes(data, data + length);
        return Host().Modify([&](Image& im, Variant) {
            // Any refusal by VdqAppendMacro becomes kFail.
            return VdqAppendMacro(kFamily, im, nameBytes, dataBytes) ? kOk : kFail;
        });
    }
    // Deleting needs a null name, null data and length 0 together; slot 0 with a name and length 5
    // falls through to kFail, so a stored macro cannot be rewritten in place.
    if (slot >= 0 && length == 0 && name == nullptr && data == nullptr) {
        return Host().Modify([&](Image& im, Variant) { return VdqDeleteMacro(kFamily, im, slot) ? kOk : kFail; });
    }
    return kFail;
}

int32_t EP(Device_Check_Change_Macro_Length)(int32_t slot, int32_t newLength) {
    EMU_ENTRY();
    return Host().Read([&](const Image& im, Variant) {
        // No argument is checked here; VdqLengthFits alone decides whether the slot and new length
        // are acceptable against the stored macros.
        return VdqLengthFits(kFamily, im, slot, newLength) ? kOk : kFail;
    });
}

int32_t EP(Device_Set_Macro_Name)(int32_t macroId, uint8_t* name) {
    EMU_ENTRY();
    if (name == nullptr) return kFail;
    // The macro is found by its id, not its slot, and the name is always taken as kMacroName
    // bytes.
    const Bytes nameBytes(name, name + vdq::kMacroName);
    return Host().Modify([&](Image& im, Variant) {
        return VdqRenameMacro(kFamily, im, macroId, nameBytes) ? kOk : kFail;
    });
}

#if EMU_FAMILY != EMU_QUILL
int32_t EP(EEPROM_Save_Configuration)(uint8_t* image) {
    EMU_ENTRY();
    if (image == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // The whole image is copied, so the buffer must hold im.size() bytes; unlike the Quill
        // call, no length is given to check.
        std::memcpy(image, im.data(), im.size());
        return kOk;
    });
}
#else
int32_t Devcie_Get_Device_Data_Quill(uint8_t* image, int32_t length) {
    EMU_ENTRY();
    // The length must reach the family's imageSize before the image is copied.
    if (image == nullptr || length < static_cast<int32_t>(Info(kFamily).imageSize)) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        std::memcpy(image, im.data(), im.size());
        return kOk;
    });
}
#endif

// Selector 0: an image the user chose; 1: a default profile image. Both replace the whole memory.
int32_t EP(EEPROM_Write_Configuration)(uint8_t* image, int32_t selector) {
    EMU_ENTRY();
    if (image == nullptr || !InRange(selector, 0, 1)) return kFail;
    // The selector is only range-checked: both values pass the same imageSize bytes and the same
    // true flag to WriteImage.
    return Host().WriteImage(Image(image, image + Info(kFamily).imageSize), true);
}

int32_t EP(Device_SetCallBack)(halvren::device::ChangeCallback callback, void* context) {
    EMU_ENTRY();
    // The callback is stored and kOk returned; nothing here checks the callback or context for
    // null.
    Host().SetChangeCallback(callback, context);
    return kOk;
}

#if EMU_FAMILY == EMU_VELK
int32_t Device_SetResetCallBack_Velk(halvren::device::ResetCallback callback, void* context) {
    EMU_ENTRY();
    // Only the Velk library offers a reset callback.
    Host().SetResetCallback(callback, context);
    return kOk;
}

// The strip's LEDs, power switch and sound control exist on the strip variant only.
int32_t Devcie_Get_Uart_Led_Data_Velk(int32_t led, uint8_t* b0, uint8_t* b1, uint8_t* b2) {
    EMU_ENTRY();
    if (!InRange(led, 0, kStripLeds - 1) || !b0 || !b1 || !b2) return kFail;
    return Host().Read([&](const Image& im, Variant v) {
        // On the basic variant every strip call fails with kFail, even when its arguments are
        // valid.
        if (v != Variant::Strip) return kFail;
        // Each LED has three bytes, so LED 4 starts at kStrip + 12.
        const std::size_t at = vdq::kStrip + 3 * static_cast<std::size_t>(led);
        *b0 = im[at];
        *b1 = im[at + 1];
        *b2 = im[at + 2];
        return kOk;
    });
}

int32_t Devcie_Set_Uart_Led_Data_Velk(int32_t led, int32_t b0, int32_t b1, int32_t b2) {
    EMU_ENTRY();
    if (!InRange(led, 0, kStripLeds - 1) || !IsByte(b0) || !IsByte(b1) || !IsByte(b2)) return kFail;
    return Host().Modify([&](Image& im, Variant v) {
        if (v != Variant::Strip) return kFail;
        const std::size_t at = vdq::kStrip + 3 * static_cast<std::size_t>(led);
        im[at] = Lo(b0);
        im[at + 1] = Lo(b1);
        im[at + 2] = Lo(b2);
        return kOk;
    });
}

int32_t Devcie_Get_Led_Mode_Data_Velk(uint8_t* table) {
    EMU_ENTRY();
    if (table == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // The eight-byte switch table has no variant check, unlike the strip LED, power and sound
        // calls.
        std::memcpy(table, im.data() + vdq::kSwitchTable, 8);
        return kOk;
    });
}

int32_t Devcie_Set_Led_Mode_Data_Velk(uint8_t* table) {
    EMU_ENTRY();
    if (table == nullptr) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        std::memcpy(im.data() + vdq::kSwitchTable, table, 8);
        return kOk;
    });
}

int32_t Devcie_Get_LED_Power_Velk(int32_t* power) {
    EMU_ENTRY();
    if (power == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant v) {
        if (v != Variant::Strip) return kFail;
        *power = im[vdq::kLedPower];
        return kOk;
    });
}

int32_t Devcie_Set_LED_Power_Velk(int32_t power) {
    EMU_ENTRY();
    // Power must be 0 or 1 before the variant is checked inside Modify.
    if (!InRange(power, 0, 1)) return kFail;
    return Host().Modify([&](Image& im, Variant v) {
        if (v != Variant::Strip) return kFail;
        im[vdq::kLedPower] = Lo(power);
        return kOk;
    });
}

int32_t Device_Get_Uart_Led_Voice_Control_Velk(uint8_t* level, uint8_t* enabled, uint8_t* test) {
    EMU_ENTRY();
    if (!level || !enabled || !test) return kFail;
    // Level, enabled and test are three consecutive bytes starting at kSound.
    return Host().Read([&](const Image& im, Variant v) {
        if (v != Variant::Strip) return kFail;
        *level = im[vdq::kSound];
        *enabled = im[vdq::kSound + 1];
        *test = im[vdq::kSound + 2];
        return kOk;
    });
}

int32_t Device_Set_Uart_Led_Voice_Control_Velk(int32_t level, int32_t enabled, int32_t test) {
    EMU_ENTRY();
    // Level may be any byte; enabled and test may only be 0 or 1.
    if (!IsByte(level) || !InRange(enabled, 0, 1) || !InRange(test, 0, 1)) return kFail;
    return Host().Modify([&](Image& im, Variant v) {
        if (v != Variant::Strip) return kFail;
        im[vdq::kSound] = Lo(level);
        im[vdq::kSound + 1] = Lo(enabled);
        im[vdq::kSound + 2] = Lo(test);
        return kOk;
    });
}
#endif

#if EMU_FAMILY == EMU_QUILL
int32_t Devcie_Get_Combo_Key_Quill(int32_t group, uint8_t* b0, uint8_t* b1, uint8_t* b2, uint8_t* b3) {
    EMU_ENTRY();
    // Only groups 2 and 4 exist, and each has its own four-byte record.
    if ((group != 2 && group != 4) || !b0 || !b1 || !b2 || !b3) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        const std::size_t at = group == 2 ? vdq::kCombo2 : vdq::kCombo4;
        *b0 = im[at];
        *b1 = im[at + 1];
        *b2 = im[at + 2];
        *b3 = im[at + 3];
        return kOk;
    });
}

int32_t Devcie_Set_Combo_Key_Quill(int32_t group, int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    EMU_ENTRY();
    if ((group != 2 && group != 4) || !IsByte(b0) || !IsByte(b1) || !IsByte(b2) || !IsByte(b3)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        const std::size_t at = group == 2 ? vdq::kCombo2 : vdq::kCombo4;
        im[at] = Lo(b0);
        im[at + 1] = Lo(b1);
        im[at + 2] = Lo(b2);
        im[at + 3] = Lo(b3);
        return kOk;
    });
}

int32_t Device_Get_Increased_Random_Time(int32_t* time) {
    EMU_ENTRY();
    // The random time is one byte, returned as stored and set from 0 to 255.
    return GetByte(vdq::kRandomTime, time); }
int32_t Device_Set_Increased_Random_Time(int32_t time) {
    EMU_ENTRY();
    return SetByte(vdq::kRandomTime, time, 0, 255); }
#endif
