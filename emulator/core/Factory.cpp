/*
 * Builds the factory configuration image of each device family and the default files cut from
 * those images. FactoryImage clamps the preset and picks one of three builders by Info(f).kind.
 * Each builder starts from a zero-filled image of the family's size and writes fields at offsets
 * from the vdq, brisa or tarn namespaces. It then stores a "Copy" and a "Triple click" macro and
 * calls Seal last. The preset number selects a row of the shared stage tables. DefaultFiles runs
 * every family through FactoryImage and names each result after the family's default-image stem.
 */
#include "emulator/core/Factory.h"

#include <algorithm>

#include "emulator/core/DeviceMemory.h"
#include "macro/BrisaChecksum.h"

namespace halvren::emu {

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};
// Rows are the three presets and columns the seven DPI stages. Row 0 is also reused, cycling by
// index modulo kStages, for recoil record colours and the LED strip.
constexpr Rgb kStageColors[3][kStages] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}},
    {{255, 64, 0}, {255, 160, 0}, {255, 255, 0}, {128, 255, 0}, {0, 255, 128}, {0, 128, 255}, {128, 0, 255}},
    {{0, 160, 255}, {0, 255, 64}, {255, 32, 32}, {255, 255, 255}, {255, 128, 0}, {160, 0, 255}, {0, 255, 255}},
};
// Device step numbers of the seven stages; stage 1 of the first preset is the "04" that the
// Brisa_Driver host bytes carry by default.
constexpr std::uint16_t kStageSteps[3][kStages] = {
    {8, 16, 32, 48, 64, 96, 128}, {4, 8, 12, 16, 24, 32, 48}, {16, 24, 32, 40, 48, 56, 64}};
// How many of the seven stages each preset enables; all seven values and colours are still
// written. The current stage in kCurrentStage stays within this count, e.g. preset 0 has stage 2
// of 5.
constexpr int kStageCount[3] = {5, 4, 6};
// Brisa stores this less one, so preset 0 is written as 1 there.
constexpr int kCurrentStage[3] = {2, 1, 3};  // counted from 1

// Velk, Dorn and Quill: type, param1, param2, param3 of each physical button in table order.
constexpr std::uint8_t kVdqButtons[9][4] = {
    {1, 1, 0, 0},    // left
    {1, 2, 0, 0},    // right
    {1, 4, 0, 0},    // middle
    {1, 8, 0, 0},    // back
    {1, 16, 0, 0},   // forward
    {9, 0, 0, 0},    // DPI cycle
    {9, 1, 0, 0},    // DPI up
    {9, 2, 0, 0},    // DPI down
    {14, 0, 0, 0},   // lighting switch
};
// Three bytes per entry, copied in the same button order as kVdqButtons; the first five entries
// carry the same type and first parameter as there.
constexpr std::uint8_t kBrisaButtons[9][3] = {
    {1, 1, 0}, {1, 2, 0}, {1, 4, 0}, {1, 8, 0}, {1, 16, 0}, {5, 0, 0}, {7, 0, 0}, {8, 0, 0}, {16, 0, 0}};

// Frames an event list as 0xFD, the loop byte, the events, then 0xFC 0x00. The reserve of size + 4
// matches those four added bytes, so the 11 bytes of kCopyEvents become 15 bytes of macro data.
Bytes VdqMacro(int loop, const Bytes& events) {
    Bytes d;
    d.reserve(events.size() + 4);
    d.push_back(0xFD);
    d.push_back(static_cast<std::uint8_t>(loop));
    for (std::uint8_t b : events) d.push_back(b);
    d.push_back(0xFC);
    d.push_back(0x00);
    return d;
}

const Bytes kCopyEvents = {0x81, 0x01, 0x82, 0x06, 0xFE, 0x00, 0x32, 0x02, 0x06, 0x01, 0x01};
const Bytes kTripleClickEvents = {0xA1, 0xFE, 0x00, 0x1E, 0x21, 0xFE, 0x00, 0x1E, 0xA1, 0xFE, 0x00,
                                  0x1E, 0x21, 0xFE, 0x00, 0x1E, 0xA1, 0xFE, 0x00, 0x1E, 0x21};

// Copies without a bounds check: the caller keeps at + b.size() within the image.
void PutBytes(Image& im, std::size_t at, const Bytes& b) { std::copy(b.begin(), b.end(), im.begin() + at); }

// Writes all kStages entries whatever the preset's stage count. Values are 16-bit words 2 bytes
// apart and colours RGB triples 3 bytes apart, so stage 3 of preset 1 puts step 16 at values + 6
// and its colour at colors + 9.
void FillStages(Image& im, std::size_t values, std::size_t colors, int preset) {
    for (int s = 0; s < kStages; ++s) {
        Put16(im, values + 2 * s, kStageSteps[preset][s]);
        const Rgb& c = kStageColors[preset][s];
        im[colors + 3 * s] = c.r;
        im[colors + 3 * s + 1] = c.g;
        im[colors + 3 * s + 2] = c.b;
    }
}

// p is 0 to 2, because FactoryImage clamps it. Every field starts at zero, so only non-zero
// defaults need writing, apart from the explicit zeros kept for clarity.
Image FactoryVdq(Family f, int p) {
    Image im(Info(f).imageSize, 0);
    using namespace vdq;
    im[kProfile] = 0;
    im[kCpiCount] = static_cast<std::uint8_t>(kStageCount[p]);
    im[kCpiGear] = static_cast<std::uint8_t>(kCurrentStage[p]);
    im[kRate] = 3;  // 1000 Hz
    // LED mode by family and preset: preset 0 gives Dorn 5, Quill 2 and Velk 0; preset 1 gives
    // Dorn 2 and the others 1; preset 2 gives Dorn 3 and the others 2.
    im[kLedMode] = f == Family::Dorn ? 5 : f == Family::Quill ? 2 : 0;
    if (p == 1) im[kLedMode] = f == Family::Dorn ? 2 : 1;
    if (p == 2) im[kLedMode] = f == Family::Dorn ? 3 : 2;
    im[kLedSpeed] = static_cast<std::uint8_t>(3 + p);
    im[kLedBright] = 1;
    im[kLedPower] = 0;
    im[kSound] = 5;
    im[kLedKind] = 0;
    // Eight switch-table entries counting up in fours: 0, 4, 8 ... 28.
    for (int m = 0; m < 8; ++m) im[kSwitchTable + m] = static_cast<std::uint8_t>(m * 4);
    im[kRandomTime] = 0;
    FillStages(im, kStageValue, kStageColor, p);
    // Each rapid-fire slot is three bytes, a count followed by a 16-bit interval. The interval
    // grows by 10 per preset, so slot 1 of preset 2 gets 80 + 20 = 100.
    const std::uint8_t counts[3] = {2, 4, 9};
    const std::uint16_t intervals[3] = {50, 80, 120};
    for (int s = 0; s < kFireSlots; ++s) {
        im[kFireKeys + 3 * s] = counts[s];
        Put16(im, kFireKeys + 3 * s + 1, static_cast<unsigned>(intervals[s] + 10 * p));
    }
    // All three tables first get the same physical-button defaults; the overrides below then
    // replace single entries.
    for (int t = 0; t < 3; ++t) {
        for (int b = 0; b < 9; ++b) {
            std::copy(kVdqButtons[b], kVdqButtons[b] + 4, im.begin() + KeyEntryAt(f, t, b));
        }
    }
    // The second and third profiles put the first rapid-fire slot and the first macro on buttons.
    const std::size_t fireButton = KeyEntryAt(f, 1, 4);
    // Type 6 with 0x10 ORed into the first slot's count (0x12) and that slot's interval, e.g. 60
    // for preset 1. It is written only into table 1, button index 4.
    im[fireButton] = 6;
    im[fireButton + 1] = static_cast<std::uint8_t>(0x10 | counts[0]);
    Put16(im, fireButton + 2, static_cast<unsigned>(intervals[0] + 10 * p));
    // Records are kRecoilBytes apart, and their number is the basic-variant count from Info.
    // Record 3, for example, begins FD 17 04 00 05 FE 00 69 FC. Bytes 24 and 25 are zero, and
    // bytes 26 to 31 hold the colour as three 16-bit words.
    for (int r = 0; r < Info(f).recoilPresets; ++r) {
        const std::size_t at = kRecoil + kRecoilBytes * r;
        const Bytes pattern = {0xFD, static_cast<std::uint8_t>(20 + r), 0x04, 0x00,
                               static_cast<std::uint8_t>(2 + r % 4), 0xFE, 0x00, static_cast<std::uint8_t>(90 + 5 * r),
                               0xFC};
        PutBytes(im, at, pattern);
        im[at + 24] = 0;
        im[at + 25] = 0;
        const Rgb& c = kStageColors[0][r % kStages];
        Put16(im, at + 26, c.r);
        Put16(im, at + 28, c.g);
        Put16(im, at + 30, c.b);
    }
    // The 32 strip LEDs cycle through the seven row-0 colours, so LED 9 takes index 2 (blue). This
    // is written for every VDQ family.
    for (int l = 0; l < kStripLeds; ++l) {
        const Rgb& c = kStageColors[0][l % kStages];
        im[kStrip + 3 * l] = c.r;
        im[kStrip + 3 * l + 1] = c.g;
        im[kStrip + 3 * l + 2] = c.b;
    }
    // Two stored macros; the third profile's fifth button plays the first.
    int loop = 1;
    // Appended in order, so "Copy" holds slot 0. The return values are not checked.
    VdqAppendMacro(f, im, NameBytes("Copy", kMacroName), VdqMacro(loop, kCopyEvents));
    VdqAppendMacro(f, im, NameBytes("Triple click", kMacroName), VdqMacro(loop, kTripleClickEvents));
    // Read back after appending, because a macro's id derives from its record offset in the area.
    int id = VdqMacroId(f, im, 0);
    const std::size_t macroButton = KeyEntryAt(f, 2, 4);
    // Type 16 with the macro id as a 16-bit word at +1 and a zero at +3, written into table 2,
    // button index 4.
    im[macroButton] = 16;
    Put16(im, macroButton + 1, static_cast<unsigned>(id));
    im[macroButton + 3] = 0;
    // Runs after every other write, so it sees the finished bytes.
    Seal(f, im);
    return im;
}

// Two key tables. Brisa additionally gets a recoil button and recoil records, while Brisa_Driver
// gets the host-kept bytes instead.
Image FactoryBrisa(Family f, int p) {
    Image im(Info(f).imageSize, 0);
    using namespace brisa;
    im[kLedOff] = 0;
    im[kLedBright] = 1;
    // LED mode falls with the preset, 5, 4, 3, while the speed rises, 3, 4, 5.
    im[kLedMode] = static_cast<std::uint8_t>(5 - p);
    im[kLedSpeed] = static_cast<std::uint8_t>(3 + p);
    const std::uint8_t special[4] = {1, 1, 0, 1};
    std::copy(special, special + 4, im.begin() + kSpecialKeys);
    im[kKeyMode] = 0;
    im[kFireCount] = static_cast<std::uint8_t>(2 + p);
    im[kFireTime] = static_cast<std::uint8_t>(40 + 10 * p);
    // Brisa_Driver uses the presets in another order, so that its three images differ from Brisa's.
    const int preset = f == Family::Brisa_Driver ? (p + 1) % 3 : p;
    // Preset 0 of Brisa_Driver maps to row 1, preset 1 to row 2, and preset 2 to row 0.
    im[kCpiCount] = static_cast<std::uint8_t>(kStageCount[preset]);
    im[kCpiCurrent] = static_cast<std::uint8_t>(kCurrentStage[preset] - 1);
    FillStages(im, kStageValue, kStageColor, preset);
    for (int t = 0; t < 2; ++t) {
        for (int b = 0; b < 9; ++b) std::copy(kBrisaButtons[b], kBrisaButtons[b] + 3, im.begin() + KeyEntryAt(f, t, b));
    }
    if (f == Family::Brisa) {
        // Table 1, button index 4, becomes type 12 with parameter 1.
        const std::size_t recoilButton = KeyEntryAt(f, 1, 4);
        im[recoilButton] = 12;
        im[recoilButton + 1] = 1;
        im[recoilButton + 2] = 0;
        // Each slot is kFireBytes long. Byte 7 stays zero. Of the 24 bytes from +8, the first 12
        // hold 2 + s % 3 and the rest stay zero, so slot 4 gets twelve 3s.
        for (int s = 0; s < kRecoilSlots; ++s) {
            const std::size_t at = kFire + kFireBytes * s;
            im[at] = 0;                                    // stop
            im[at + 1] = static_cast<std::uint8_t>(29);    // count - 1
            im[at + 2] = static_cast<std::uint8_t>(12);    // delay / 8
            const Rgb& c = kStageColors[0][s % kStages];
            im[at + 3] = c.r;
            im[at + 4] = c.g;
            im[at + 5] = c.b;
            im[at + 6] = static_cast<std::uint8_t>(3 + s % 4);  // vertical movement
            for (int i = 0; i < 24; ++i) im[at + 8 + i] = static_cast<std::uint8_t>(i < 12 ? 2 + s % 3 : 0);
        }
    } else {
        // The host-kept bytes agree with the device: b0 its current stage (from 0), b1 the lighting
        // effect "random leisure" with lighting on, b2 as the host leaves it, b3 the current stage's step.
        const int current = kCurrentStage[preset] - 1;
        // For preset 0, row 1 is used and its current stage 1 becomes 0, so b3 takes
        // kStageSteps[1][0] = 4, the default 04.
        im[kHostBytes] = static_cast<std::uint8_t>(current);
        im[kHostBytes + 1] = 0x02;
        im[kHostBytes + 2] = 0xFF;
        im[kHostBytes + 3] = static_cast<std::uint8_t>(kStageSteps[preset][current] & 0xFF);
    }
    const bool driver = f == Family::Brisa_Driver;
    const Bytes copy = {0x81, 0x01, 0x82, 0x06, 0xFE, 0x06, 0x02, 0x06, 0x01, 0x01};
    const Bytes click = {0xA1, 0xFE, 0x04, 0x21, 0xFE, 0x04, 0xA1, 0xFE, 0x04, 0x21, 0xFE, 0x04, 0xA1, 0xFE, 0x04, 0x21};
    // The id of the first record: its area start plus the id offset inside a record.
    const int first = static_cast<int>(kMacros + kMacroIdOffset);
    const Bytes m1 = BrisaMacroBytes(driver, false, 1, copy);
    BrisaWriteMacro(f, im, first, NameBytes("Copy", kMacroName), m1);
    // Each record is the name followed by the macro bytes, and ids sit at the same offset in every
    // record. The next id is therefore the previous one plus kMacroName plus the first macro's
    // length.
    const int second = first + static_cast<int>(kMacroName + m1.size());
    // This macro is built with the stop-style byte set to 1, where "Copy" uses 0. Neither write's
    // result is checked.
    BrisaWriteMacro(f, im, second, NameBytes("Triple click", kMacroName), BrisaMacroBytes(driver, true, 1, click));
    // Table 1, button index 5, becomes type 6 and plays the first macro by its id.
    const std::size_t macroButton = KeyEntryAt(f, 1, 5);
    im[macroButton] = 6;
    Put16(im, macroButton + 1, static_cast<unsigned>(first));
    Seal(f, im);
    return im;
}

// Tarn: a full-size keyboard in key order, as HID usages and the keyboard's own codes.
constexpr std::uint8_t kTarnKeys[] = {
    0x29, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2D, 0x2E, 0x2A, 0x49, 0x4A, 0x4B,
    0x53, 0x54, 0x55, 0x56,
    0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30, 0x31, 0x4C, 0x4D, 0x4E,
    0x5F, 0x60, 0x61, 0x57,
    0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34, 0x28, 0x5C, 0x5D, 0x5E,
    0x82, 0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38, 0x92, 0x52, 0x59, 0x5A, 0x5B, 0x58,
    0x81, 0x88, 0x84, 0x2C, 0x94, 0x7E, 0x65, 0x91, 0x50, 0x51, 0x4F, 0x62, 0x63,
};
constexpr std::uint8_t kTarnFn[12] = {0xA3, 0xA2, 0xA1, 0xA0, 0xA4, 0xA8, 0xA7, 0xAE, 0xAF, 0xB0, 0xB2, 0xB1};

// Tarn takes no preset. Its two profiles each get four LED bytes and a block holding the key list,
// the two combos and the 12 Fn codes at the block's own offsets.
Image FactoryTarn() {
    Image im(Info(Family::Tarn).imageSize, 0);
    using namespace tarn;
    im[kProfile] = 0;
    for (int p = 0; p < 2; ++p) {
        const std::uint8_t led[4] = {1, 3, 4, 0};
        std::copy(led, led + 4, im.begin() + kLed + 4 * p);
        const std::size_t block = p == 0 ? kBlock0 : kBlock1;
        std::copy(std::begin(kTarnKeys), std::end(kTarnKeys), im.begin() + block);
        const std::uint8_t combos[4] = {0x81, 0x06, 0x81, 0x19};  // Ctrl+C, Ctrl+V
        std::copy(combos, combos + 4, im.begin() + block + kCombos);
        std::copy(kTarnFn, kTarnFn + 12, im.begin() + block + kFnKeys);
    }
    const Bytes copy = {0x05, 0x00, 0x81, 0x81, 0x81, 0x06, 0x04, 0x00, 0x32, 0x01, 0x06, 0x01, 0x81, 0x06};
    const Bytes click = {0x05, 0x02, 0x82, 0x01, 0x04, 0x00, 0x1E, 0x02, 0x01, 0x04, 0x00, 0x1E, 0x06};
    // Macro slots are a kTarnMacroName-byte name followed by kTarnMacroData bytes of data, 176
    // bytes per slot. The second name starts at kMacros + 176 and its data at kMacros + 208. Data
    // shorter than 144 bytes leaves the rest of its slot zero.
    PutBytes(im, kMacros, NameBytes("Copy", kTarnMacroName));
    PutBytes(im, kMacros + kTarnMacroName, copy);
    PutBytes(im, kMacros + kTarnMacroName + kTarnMacroData, NameBytes("Triple click", kTarnMacroName));
    PutBytes(im, kMacros + 2 * kTarnMacroName + kTarnMacroData, click);
    Seal(Family::Tarn, im);
    return im;
}

}  // namespace

// Each ASCII character becomes a 0x00 byte followed by the character, and the loop stops before a
// unit that would not fit whole. For example, "Copy" in 32 bytes gives 00 43 00 6F 00 70 00 79 and
// 24 zeros; an odd size leaves its last byte zero.
Bytes NameBytes(const std::string& ascii, std::size_t bytes) {
    Bytes out(bytes, 0);
    for (std::size_t i = 0; i < ascii.size() && 2 * i + 1 < bytes; ++i) {
        out[2 * i] = 0;
        out[2 * i + 1] = static_cast<std::uint8_t>(ascii[i]);
    }
    return out;
}

// Layout: a stop-style byte, a length field (one byte, or two high-first for the driver), 0xFD,
// count − 1 (0xFF when count ≤ 0), the events, 0xFC, then a checksum over every byte after the
// style byte. The length covers 0xFD through the checksum. For the 10 Brisa copy events that is
// 14, in a 16-byte macro, or 17 bytes for the driver.
Bytes BrisaMacroBytes(bool driver, bool stopStyle, int count, const Bytes& events) {
    Bytes d;
    d.reserve(events.size() + 7);
    d.push_back(static_cast<std::uint8_t>(stopStyle ? 1 : 0));
    d.push_back(0);
    if (driver) d.push_back(0);
    d.push_back(0xFD);
    d.push_back(count <= 0 ? 0xFF : static_cast<std::uint8_t>(count - 1));
    for (std::uint8_t b : events) d.push_back(b);
    d.push_back(0xFC);
    // Index just past the length field. d.size() minus this index counts from 0xFD through 0xFC,
    // and the + 1 reserves the checksum byte.
    const std::size_t lengthEnd = driver ? 3 : 2;
    const std::size_t length = d.size() - lengthEnd + 1;  // with the checksum still to come
    if (driver) {
        d[1] = static_cast<std::uint8_t>(length >> 8);
        d[2] = static_cast<std::uint8_t>(length);
    } else {
        d[1] = static_cast<std::uint8_t>(length);
    }
    d.push_back(BrisaChecksum(d.data() + 1, d.size() - 1));
    return d;
}

Image FactoryImage(Family f, int preset) {
    // Out-of-range presets are pulled in, so 5 becomes 2 and −1 becomes 0. The keyboard builder
    // ignores the preset.
    preset = std::clamp(preset, 0, 2);
    switch (Info(f).kind) {
        case Kind::Keyboard: return FactoryTarn();
        case Kind::BrisaMouse: return FactoryBrisa(f, preset);
        case Kind::VdqMouse: break;
    }
    return FactoryVdq(f, preset);
}

// Gives one Tarn file, three per mouse family named stem + (p + 1) + ".bin" (e.g.
// "VLDXVelkBData_Cfg2.bin"), and one host-bytes file: 17 files for the six families.
std::vector<DefaultFile> DefaultFiles() {
    std::vector<DefaultFile> files;
    for (Family f : kFamilies) {
        if (f == Family::Tarn) {
            files.push_back({"DefaultData_1.bin", FactoryImage(f, 0)});
            continue;
        }
        for (int p = 0; p < 3; ++p) {
            files.push_back({std::string(Info(f).defaultImage) + std::to_string(p + 1) + ".bin", FactoryImage(f, p)});
        }
    }
    // The four host bytes are cut from the same preset-0 image, so this file agrees with that
    // image's kHostBytes.
    const Image driver = FactoryImage(Family::Brisa_Driver, 0);
    files.push_back({"DriverTempCPIAndLedData.bin",
                     Bytes(driver.begin() + brisa::kHostBytes, driver.begin() + brisa::kHostBytes + 4)});
    return files;
}

}  // namespace halvren::emu
