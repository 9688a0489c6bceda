// Key usage codes, modifier and mouse-button bits, consumer codes, the button assignment record
// with its function types, and the key names.
//
// Plain C++: no kit, no platform, no Win32 header. Virtual-key codes are plain integers; the few
// this library and its callers name are defined below.
//
// All user-visible strings are std::wstring. Key names and multimedia names are fixed ASCII
// strings, so they read the same whether wchar_t has 16 bits (Windows) or 32 bits (Linux).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/Families.h"
#include "keys/TextLookup.h"

namespace halvren::keys {

// ---------------------------------------------------------------------------------------------
// Key usage codes
// ---------------------------------------------------------------------------------------------

// One byte: a USB HID keyboard usage id (0x04 to 0x9C) or one of our own codes (Fn, LED and the
// modifier keys). 0 means no key.
using KeyUsage = std::uint8_t;

inline constexpr KeyUsage kUsageNone = 0x00;
inline constexpr KeyUsage kUsageA = 0x04;
inline constexpr KeyUsage kUsageZ = 0x1D;
inline constexpr KeyUsage kUsageEnter = 0x28;
inline constexpr KeyUsage kUsageSpace = 0x2C;
inline constexpr KeyUsage kUsageClear = 0x9C;

// Own codes.
inline constexpr KeyUsage kUsageFn = 0x7E;
inline constexpr KeyUsage kUsageLed = 0x7F;
// Modifier keys: high nibble 8 = left, 9 = right; low nibble = the modifier bit.
inline constexpr KeyUsage kUsageLeftCtrl = 0x81;
inline constexpr KeyUsage kUsageLeftShift = 0x82;
inline constexpr KeyUsage kUsageLeftAlt = 0x84;
inline constexpr KeyUsage kUsageLeftWin = 0x88;
inline constexpr KeyUsage kUsageRightCtrl = 0x91;
inline constexpr KeyUsage kUsageRightShift = 0x92;
inline constexpr KeyUsage kUsageRightAlt = 0x94;
inline constexpr KeyUsage kUsageRightWin = 0x98;

// ---------------------------------------------------------------------------------------------
// Modifier bits
// ---------------------------------------------------------------------------------------------

using ModifierBits = std::uint8_t;

inline constexpr ModifierBits kModCtrl = 0x01;
inline constexpr ModifierBits kModShift = 0x02;
inline constexpr ModifierBits kModAlt = 0x04;
inline constexpr ModifierBits kModWin = 0x08;

// True for the eight modifier key codes (0x81 ... 0x98 above).
bool IsModifierKey(KeyUsage usage);

// The modifier bit of a modifier key code (0x92 -> kModShift); 0 for any other code.
ModifierBits ModifierBitOfKey(KeyUsage usage);

// "Ctrl+", "Shift+", "Alt+", "Win+" for the set bits, in that order. Bits above 3 are ignored.
std::wstring ModifierPrefixes(ModifierBits bits);

// ---------------------------------------------------------------------------------------------
// Key names and virtual keys
// ---------------------------------------------------------------------------------------------

// The keyboard layout the key names and the virtual-key map follow.
enum class KeyLayout { Standard, French };

// The layout the selected language asks for (French while FrenchLayoutOn).
KeyLayout CurrentKeyLayout(const TextLookup& texts);

// The fixed English name of a usage code; empty when the code has none (an empty name is how
// callers tell that a byte is not a key).
std::wstring UsageName(KeyUsage usage, KeyLayout layout);
std::wstring UsageName(KeyUsage usage, const TextLookup& texts);

// The short legend printed on the key cap of a usage ("Ins", "Del", "-", "[", "Num 7"): what a key
// of the keyboard picture shows, where the whole name does not fit. A usage whose name is already
// short ("A", "F1", "Esc") shows its name; empty when the code is no key.
std::wstring KeyCapLegend(KeyUsage usage, KeyLayout layout);

// Windows virtual-key code -> usage; 0 when the virtual key has no usage.
KeyUsage UsageFromVirtualKey(unsigned virtualKey, KeyLayout layout);
KeyUsage UsageFromVirtualKey(unsigned virtualKey, const TextLookup& texts);

// Virtual-key codes named by this library and its callers (the values Windows uses).
namespace vk {
inline constexpr unsigned kBack = 0x08;
inline constexpr unsigned kTab = 0x09;
inline constexpr unsigned kReturn = 0x0D;
inline constexpr unsigned kShift = 0x10;
inline constexpr unsigned kControl = 0x11;
inline constexpr unsigned kMenu = 0x12;
inline constexpr unsigned kEscape = 0x1B;
inline constexpr unsigned kSpace = 0x20;
inline constexpr unsigned kLWin = 0x5B;
inline constexpr unsigned kRWin = 0x5C;
inline constexpr unsigned kLShift = 0xA0;
inline constexpr unsigned kRShift = 0xA1;
inline constexpr unsigned kLControl = 0xA2;
inline constexpr unsigned kRControl = 0xA3;
inline constexpr unsigned kLMenu = 0xA4;
inline constexpr unsigned kRMenu = 0xA5;
inline constexpr unsigned kOemComma = 0xBC;
inline constexpr unsigned kOemPeriod = 0xBE;
inline constexpr unsigned kOem2 = 0xBF;
inline constexpr unsigned kOem3 = 0xC0;
inline constexpr unsigned kOem8 = 0xDF;
}  // namespace vk

// ---------------------------------------------------------------------------------------------
// Mouse button bits and consumer codes
// ---------------------------------------------------------------------------------------------

inline constexpr std::uint8_t kMouseLeft = 0x01;
inline constexpr std::uint8_t kMouseRight = 0x02;
inline constexpr std::uint8_t kMouseMiddle = 0x04;
inline constexpr std::uint8_t kMouseBack = 0x08;
inline constexpr std::uint8_t kMouseForward = 0x10;

// The language text of one mouse button bit; empty for anything but a single known bit.
std::wstring MouseButtonText(std::uint8_t buttonBit, const TextLookup& texts);

// 16-bit HID consumer-page usage, stored on the device high byte first.
using ConsumerCode = std::uint16_t;

inline constexpr ConsumerCode kConsumerNextTrack = 0x00B5;
inline constexpr ConsumerCode kConsumerPreviousTrack = 0x00B6;
inline constexpr ConsumerCode kConsumerStop = 0x00B7;
inline constexpr ConsumerCode kConsumerPlayPause = 0x00CD;
inline constexpr ConsumerCode kConsumerMute = 0x00E2;
inline constexpr ConsumerCode kConsumerVolumeUp = 0x00E9;
inline constexpr ConsumerCode kConsumerVolumeDown = 0x00EA;
inline constexpr ConsumerCode kConsumerEmail = 0x018A;
inline constexpr ConsumerCode kConsumerCalculator = 0x0192;
inline constexpr ConsumerCode kConsumerMyComputer = 0x0194;
inline constexpr ConsumerCode kConsumerSearch = 0x0221;
inline constexpr ConsumerCode kConsumerHome = 0x0223;
inline constexpr ConsumerCode kConsumerBack = 0x0224;
inline constexpr ConsumerCode kConsumerForward = 0x0225;
inline constexpr ConsumerCode kConsumerBrowserStop = 0x0226;
inline constexpr ConsumerCode kConsumerRefresh = 0x0227;
inline constexpr ConsumerCode kConsumerBookmarks = 0x022A;

// The language text of a consumer code; empty for codes without one.
std::wstring ConsumerText(ConsumerCode code, const TextLookup& texts);

// ---------------------------------------------------------------------------------------------
// Button assignments
// ---------------------------------------------------------------------------------------------

// The families whose buttons carry a ButtonAssignment: the five mice (the product's one family
// enum; the keyboard's keys have their own records).
using MouseFamily = device::Family;

// Brisa and Brisa_Driver store three bytes per button (type, param1, param2); the others four.
constexpr bool IsThreeByteFamily(MouseFamily f) {
    return f == MouseFamily::Brisa || f == MouseFamily::Brisa_Driver;
}

// The function of one mouse button as the device stores it. In the three-byte families param3
// is not stored and stays 0. buttonIndex is the button's position in its key table.
struct ButtonAssignment {
    std::uint8_t type = 0;
    std::uint8_t param1 = 0;
    std::uint8_t param2 = 0;
    std::uint8_t param3 = 0;
    std::uint32_t buttonIndex = 0;

    // Equality of the stored bytes (buttonIndex is where it sits, not what it is).
    bool SameFunction(const ButtonAssignment& o) const {
        return type == o.type && param1 == o.param1 && param2 == o.param2 && param3 == o.param3;
    }
};

// Function types of Velk, Dorn and Quill. Types without a name here (13, 15, 17 and above) have
// no function and show as empty. The firmware functions known only by number keep their number.
namespace fn4 {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kMouseButton = 1;
inline constexpr std::uint8_t kKeys = 2;
inline constexpr std::uint8_t kConsumer = 3;
inline constexpr std::uint8_t kFunction4 = 4;
inline constexpr std::uint8_t kFunction5 = 5;
inline constexpr std::uint8_t kRapidFire = 6;
inline constexpr std::uint8_t kFunction7 = 7;
inline constexpr std::uint8_t kFunction8 = 8;
inline constexpr std::uint8_t kSensitivity = 9;
inline constexpr std::uint8_t kFunction10 = 10;
inline constexpr std::uint8_t kRecoilPreset = 11;
inline constexpr std::uint8_t kFunction12 = 12;
inline constexpr std::uint8_t kLightingSwitch = 14;
inline constexpr std::uint8_t kMacro = 16;

// Rapid-fire param1: low nibble = countIndex of the slot, bit 4 always set, bit 7 = continuous.
inline constexpr std::uint8_t kRapidFireMarker = 0x10;
inline constexpr std::uint8_t kRapidFireContinuous = 0x80;
// Recoil param1: low nibble = first record of the preset, bit 4 = keep-left flag.
inline constexpr std::uint8_t kRecoilKeepLeft = 0x10;
}  // namespace fn4

// Function types of Brisa and Brisa_Driver.
namespace fn3 {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kMouseButton = 1;
inline constexpr std::uint8_t kKey = 2;
inline constexpr std::uint8_t kConsumer = 3;
inline constexpr std::uint8_t kSensitivityCycle = 5;
inline constexpr std::uint8_t kMacro = 6;
inline constexpr std::uint8_t kSensitivityUp = 7;
inline constexpr std::uint8_t kSensitivityDown = 8;
inline constexpr std::uint8_t kFunction9 = 9;
inline constexpr std::uint8_t kFunction10 = 10;
inline constexpr std::uint8_t kRecoilPreset = 12;
inline constexpr std::uint8_t kFunction13 = 13;
inline constexpr std::uint8_t kMacroSecondKind = 14;
inline constexpr std::uint8_t kFunction15 = 15;
inline constexpr std::uint8_t kLightingSwitch = 16;
}  // namespace fn3

// The macro type a three-byte family uses for a macro whose data starts with `firstDataByte`:
// 14 when that byte is 1, otherwise 6.
constexpr std::uint8_t ThreeByteMacroType(std::uint8_t firstDataByte) {
    return firstDataByte == 1 ? fn3::kMacroSecondKind : fn3::kMacro;
}

// Packed integer form of an assignment (the user data of a list item): big-endian,
// type << 24 | param1 << 16 | param2 << 8 | param3 in the four-byte families,
// type << 16 | param1 << 8 | param2 in the three-byte families.
std::uint32_t PackAssignment(MouseFamily family, const ButtonAssignment& a);
// The inverse; bits above the family's width are ignored. buttonIndex comes back 0.
ButtonAssignment UnpackAssignment(MouseFamily family, std::uint32_t packed);
// The packed form as decimal text.
std::wstring PackedAssignmentText(MouseFamily family, const ButtonAssignment& a);
// Decimal text -> assignment; nullopt for anything but plain decimal digits (surrounding blanks
// allowed) whose value fits the family's width.
std::optional<ButtonAssignment> ParsePackedAssignment(MouseFamily family, std::wstring_view text);

// ---------------------------------------------------------------------------------------------
// Recoil presets and records
// ---------------------------------------------------------------------------------------------

// Presets in order: AKM, M16, M4, UMP9, SCAR-L, 556mm, 762mm.
inline constexpr int kRecoilPresetCount = 7;

// The records of one preset: a device with 7 records keeps one per preset; a device with 10
// keeps one for each of the first five, 5 and 6 for 556mm and 7, 8 and 9 for 762mm.
struct RecoilRecordSpan {
    int first = 0;
    int count = 0;
};

// The records of `preset` (0 to 6) on a device with `recordCount` records (7 or 10). An
// unknown preset or record count gives {0, 0}.
RecoilRecordSpan RecoilRecordsOf(int preset, int recordCount);

// The preset a record belongs to, or -1.
int RecoilPresetOfRecord(int record, int recordCount);

}  // namespace halvren::keys
