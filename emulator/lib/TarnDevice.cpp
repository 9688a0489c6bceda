// Norvela_Tarn: the emulated keyboard.
#include "device/DeviceIds.h"
#include "device/EntryPoints.h"
#include "emulator/lib/ExportHelpers.h"

// The keyboard's entry-point list is expanded twice: once with the declaring macro and once with
// the listing check.
HALVREN_TARN_ENTRY_POINTS(HALVREN_DECLARE_ENTRY_POINT)
HALVREN_TARN_ENTRY_POINTS(HALVREN_CHECK_LISTED)

using namespace halvren::emu;
namespace ids = halvren::device;

namespace {

// EMU_ENTRY calls Host() unqualified, so this source must define it; every call reaches the
// keyboard device that HostOf makes on first use.
DeviceHost& Host() { return HostOf<Family::Tarn>(); }

// Any profile other than 0 selects block 1, so callers check that the profile is 0 or 1 before
// calling.
std::size_t BlockAt(int profile) { return profile == 0 ? tarn::kBlock0 : tarn::kBlock1; }
// Macro slots lie back to back, each a name followed by its data, so slot 2 starts at kMacros + 2
// * (kTarnMacroName + kTarnMacroData) and its data starts kTarnMacroName bytes later.
std::size_t MacroAt(int slot) { return tarn::kMacros + static_cast<std::size_t>(slot) * (kTarnMacroName + kTarnMacroData); }

}  // namespace

int32_t InitMCUDevice(int32_t vendor, int32_t product) {
    EMU_ENTRY();
    // Only the common vendor id paired with the keyboard product id is accepted; even the right
    // pair fails when the device is not present.
    if (vendor != ids::kCommonVendorId || product != ids::kKeyboardProductId) return kFail;
    return Host().Present() ? kOk : kFail;
}

int32_t Device_GetProFileData(int32_t profile, uint8_t* block) {
    EMU_ENTRY();
    // Bad arguments fail before the device is touched; the buffer must hold kTarnBlockBytes, which
    // are copied whole.
    if (!InRange(profile, 0, 1) || block == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        std::memcpy(block, im.data() + BlockAt(profile), kTarnBlockBytes);
        return kOk;
    });
}

int32_t Device_WriteProFileData(int32_t profile, uint8_t* block) {
    EMU_ENTRY();
    if (!InRange(profile, 0, 1) || block == nullptr) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        std::memcpy(im.data() + BlockAt(profile), block, kTarnBlockBytes);
        return kOk;
    });
}

int32_t Device_GetMacroData(int32_t slot, uint8_t* name, uint8_t* data) {
    EMU_ENTRY();
    // Slots run from 0 to kTarnMacroSlots - 1; the name and data buffers must hold kTarnMacroName
    // and kTarnMacroData bytes.
    if (!InRange(slot, 0, kTarnMacroSlots - 1) || name == nullptr || data == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        std::memcpy(name, im.data() + MacroAt(slot), kTarnMacroName);
        std::memcpy(data, im.data() + MacroAt(slot) + kTarnMacroName, kTarnMacroData);
        return kOk;
    });
}

int32_t Device_WriteMacroData(int32_t slot, uint8_t* name, uint8_t* data) {
    EMU_ENTRY();
    if (!InRange(slot, 0, kTarnMacroSlots - 1) || name == nullptr || data == nullptr) return kFail;
    const int rc = Host().Modify([&](Image& im, Variant) {
        std::memcpy(im.data() + MacroAt(slot), name, kTarnMacroName);
        std::memcpy(im.data() + MacroAt(slot) + kTarnMacroName, data, kTarnMacroData);
        return kOk;
    });
    // Only a failure from Modify becomes -1; bad arguments above still return kFail, and an
    // injected fault returns its own value.
    return rc == kOk ? kOk : -1;  // the keyboard reports a failed macro write as -1
}

int32_t Device_GetProFileIndex(int32_t* profile) {
    EMU_ENTRY();
    if (profile == nullptr) return kFail;
    // The stored index byte is handed back as it stands, with no check that it is 0 or 1.
    return Host().Read([&](const Image& im, Variant) {
        *profile = im[tarn::kProfile];
        return kOk;
    });
}

int32_t Device_WriteProFileIndex(int32_t profile) {
    EMU_ENTRY();
    if (!InRange(profile, 0, 1)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        im[tarn::kProfile] = Lo(profile);
        return kOk;
    });
}

// The keyboard restarts with what it stores; that takes no noticeable time, so it stays present.
int32_t Device_ReloadDevice() {
    EMU_ENTRY();
    return Host().Present() ? kOk : kFail; }

int32_t Device_WriteEEpromData(uint8_t* image) {
    EMU_ENTRY();
    if (image == nullptr) return kFail;
    // Exactly imageSize bytes of the keyboard family are taken from the caller's buffer, which
    // must be at least that long.
    return Host().WriteImage(Image(image, image + Info(Family::Tarn).imageSize), false);
}

int32_t Device_ReadEEPromData(uint8_t* image) {
    EMU_ENTRY();
    if (image == nullptr) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // The whole image is copied, so the caller's buffer must hold im.size() bytes.
        std::memcpy(image, im.data(), im.size());
        return kOk;
    });
}

int32_t Device_GetLedData(int32_t profile, uint8_t* b0, uint8_t* b1, uint8_t* b2, uint8_t* b3) {
    EMU_ENTRY();
    if (!InRange(profile, 0, 1) || !b0 || !b1 || !b2 || !b3) return kFail;
    return Host().Read([&](const Image& im, Variant) {
        // Each profile has four LED bytes in a row, so profile 1 starts at kLed + 4.
        const std::size_t at = tarn::kLed + 4 * static_cast<std::size_t>(profile);
        *b0 = im[at];
        *b1 = im[at + 1];
        *b2 = im[at + 2];
        *b3 = im[at + 3];
        return kOk;
    });
}

int32_t Device_WriteLedData(int32_t profile, int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    EMU_ENTRY();
    // Each value must fit a byte, so 256 or -1 fails instead of being cut down by Lo.
    if (!InRange(profile, 0, 1) || !IsByte(b0) || !IsByte(b1) || !IsByte(b2) || !IsByte(b3)) return kFail;
    return Host().Modify([&](Image& im, Variant) {
        const std::size_t at = tarn::kLed + 4 * static_cast<std::size_t>(profile);
        im[at] = Lo(b0);
        im[at + 1] = Lo(b1);
        im[at + 2] = Lo(b2);
        im[at + 3] = Lo(b3);
        return kOk;
    });
}
