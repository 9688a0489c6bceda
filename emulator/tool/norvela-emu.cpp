// norvela-emu: the control tool of the emulated devices. It works on the state folder that the
// device libraries use, so a running program sees plugging, button presses and damage at once.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "emulator/core/Control.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Factory.h"
#include "emulator/core/Faults.h"
#include "emulator/core/StateFolder.h"

using namespace halvren::emu;

namespace {

const char kUsage[] =
    "usage: norvela-emu [--dir FOLDER] COMMAND\n"
    "\n"
    "  list                          every device and whether it is plugged\n"
    "  plug FAMILY | unplug FAMILY   connect or disconnect a device\n"
    "  press FAMILY profile|dpi      press the device's own profile or DPI button\n"
    "  corrupt FAMILY                damage the stored configuration\n"
    "  factory FAMILY|all            reset to factory settings\n"
    "  variant Velk basic|strip      choose the Velk hardware (strip: LED strip model)\n"
    "  show FAMILY                   print the device's settings\n"
    "  fail FAMILY ENTRY RESULT [once|N|always]\n"
    "                                the entry point ENTRY answers RESULT (once by default)\n"
    "  slow FAMILY MS                every call of the device takes MS milliseconds longer\n"
    "  drop FAMILY N                 unplug the device as its N-th call from now begins\n"
    "  hang FAMILY                   a restart of the device does not end\n"
    "  faults FAMILY                 print the faults set\n"
    "  clear FAMILY                  no more faults\n"
    "  dir                           print the state folder\n"
    "\n"
    "FAMILY: Tarn, Brisa, Brisa_Driver, Velk, Dorn, Quill (any case).\n"
    "The state folder is --dir, else NORVELA_EMULATOR_DIR, else a folder of the current user.\n";

// Prints the usage text to stderr and returns 2. Callers return this straight from main, so a bad
// command line exits with 2, while Fail's 1 marks a write or lock failure.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Returns 1 so that main can hand the result straight back as the exit code.
int Fail(const std::string& message) {
    std::fprintf(stderr, "norvela-emu: %s\n", message.c_str());
    return 1;
}

// Reads big-endian UTF-16 units in pairs and stops at the first zero unit. A trailing odd byte is
// ignored, and any unit outside printable ASCII (0x20 to 0x7F) becomes '?'. For example, bytes 00
// 41 00 E9 00 00 give "A?".
std::string Name(const Bytes& utf16be) {
    std::string out;
    for (std::size_t i = 0; i + 1 < utf16be.size(); i += 2) {
        unsigned unit = static_cast<unsigned>(utf16be[i] << 8 | utf16be[i + 1]);
        if (unit == 0) break;
        out += unit < 0x80 && unit >= 0x20 ? static_cast<char>(unit) : '?';
    }
    return out;
}

// Writes each byte as two upper-case hex digits, separated by single spaces with none at the
// front, so {0x0A, 0xFF} gives "0A FF" and n = 0 gives an empty string. buf has room for " XX" and
// its terminator.
std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
        out += buf;
    }
    return out;
}

// Takes a single-bit mask only: a combination such as 3 (left and right together) falls to the
// default text.
const char* ButtonBit(int bit) {
    switch (bit) {
        case 1: return "left button";
        case 2: return "right button";
        case 4: return "middle button";
        case 8: return "back button";
        case 16: return "forward button";
        default: return "mouse button ?";
    }
}

// Decodes a four-byte button entry whose first byte selects the function. Each snprintf result in
// buf becomes a std::string on return, before buf goes out of scope. For example, {3, 0x00, 0xE9,
// x} gives "media 00E9". Rapid fire takes the low nibble of e[1] and a big-endian millisecond
// count from e[2] and e[3]. For case 9, any e[1] other than 0 or 1 reads as DPI down.
std::string DescribeVdqKey(const std::uint8_t* e) {
    char buf[64];
    switch (e[0]) {
        case 0: return "none";
        case 1: return ButtonBit(e[1]);
        case 2: std::snprintf(buf, sizeof buf, "keys (modifiers %02X, %02X %02X)", e[1], e[2], e[3]); return buf;
        case 3: std::snprintf(buf, sizeof buf, "media %04X", e[1] << 8 | e[2]); return buf;
        case 6: std::snprintf(buf, sizeof buf, "rapid fire (count index %d, %d ms)", e[1] & 0x0F, e[2] << 8 | e[3]); return buf;
        case 9: return e[1] == 0 ? "DPI cycle" : e[1] == 1 ? "DPI up" : "DPI down";
        case 11: std::snprintf(buf, sizeof buf, "recoil preset (record %d)", e[1] & 0x0F); return buf;
        case 14: return "lighting switch";
        case 16: std::snprintf(buf, sizeof buf, "macro %04X", e[1] << 8 | e[2]); return buf;
        default: std::snprintf(buf, sizeof buf, "function %d", e[0]); return buf;
    }
}

// Decodes three-byte entries with a numbering that differs from the four-byte decoder above. Codes
// 6 and 14 both print as a macro id, and codes 5, 7 and 8 carry the DPI functions.
std::string DescribeBrisaKey(const std::uint8_t* e) {
    char buf[64];
    switch (e[0]) {
        case 0: return "none";
        case 1: return ButtonBit(e[1]);
        case 2: std::snprintf(buf, sizeof buf, "key (modifiers %02X, %02X)", e[1], e[2]); return buf;
        case 3: std::snprintf(buf, sizeof buf, "media %04X", e[1] << 8 | e[2]); return buf;
        case 5: return "DPI cycle";
        case 6:
        case 14: std::snprintf(buf, sizeof buf, "macro %04X", e[1] << 8 | e[2]); return buf;
        case 7: return "DPI up";
        case 8: return "DPI down";
        case 12: std::snprintf(buf, sizeof buf, "recoil preset %d", e[1]); return buf;
        case 16: return "lighting switch";
        default: std::snprintf(buf, sizeof buf, "function %d", e[0]); return buf;
    }
}

// Always prints all kStages stages and marks those at index count or above as not in use. Stage s
// takes its 16-bit value from values + 2s and its colour from the three bytes at colors + 3s. base
// is only printed: it tells the reader whether current counts from 1 or from 0.
void PrintStages(const Image& im, std::size_t values, std::size_t colors, int count, int current, int base) {
    std::printf("DPI stages: %d in use, current stage %d (counted from %d)\n", count, current, base);
    for (int s = 0; s < kStages; ++s) {
        const std::size_t c = colors + 3 * static_cast<std::size_t>(s);
        std::printf("  stage %d: step %u, colour #%02X%02X%02X%s\n", s + 1, Get16(im, values + 2 * static_cast<std::size_t>(s)),
                    im[c], im[c + 1], im[c + 2], s < count ? "" : " (not in use)");
    }
}

void ShowVdq(Family f, const Image& im, Variant v) {
    using namespace vdq;
    // Indexed by the stored polling level. A level of 4 or above prints 0 Hz instead of reading
    // past the table.
    const int rates[4] = {125, 250, 500, 1000};
    // The profile is stored from 0 and printed from 1.
    std::printf("Active profile: %d of %d\n", im[kProfile] + 1, ProfileCount(f, v));
    PrintStages(im, kStageValue, kStageColor, im[kCpiCount], im[kCpiGear], 1);
    std::printf("Polling rate: level %d (%d Hz)\n", im[kRate], im[kRate] < 4 ? rates[im[kRate]] : 0);
    std::printf("Lighting: effect %d, speed %d, brightness %s\n", im[kLedMode], im[kLedSpeed],
                im[kLedBright] ? "full" : "half");
    for (int s = 0; s < kFireSlots; ++s) {
        std::printf("Rapid fire %d: %d shots, interval %u\n", s + 1, im[kFireKeys + 3 * s] + 1, Get16(im, kFireKeys + 3 * s + 1));
    }
    for (int t = 0; t < ProfileCount(f, v); ++t) {
        std::printf("Profile %d buttons:\n", t + 1);
        for (int b = 0; b < static_cast<int>(kButtons); ++b) {
            const std::uint8_t* e = im.data() + KeyEntryAt(f, t, b);
            // Buttons 1 to 9 are always listed. Later buttons are skipped when all four bytes are
            // zero.
            if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0 && b >= 9) continue;
            std::printf("  button %2d: %s  [%s]\n", b + 1, DescribeVdqKey(e).c_str(), Hex(e, 4).c_str());
        }
    }
    std::printf("Recoil presets: %d\n", RecoilCount(f, v));
    for (int r = 0; r < RecoilCount(f, v); ++r) {
        // Each preset is kRecoilBytes long. The code prints its first 12 bytes as hex, two signed
        // corrections at offsets 24 and 25, and three 16-bit values at offsets 26, 28 and 30.
        const std::size_t at = kRecoil + kRecoilBytes * static_cast<std::size_t>(r);
        std::printf("  %2d: [%s] corrections %d/%d colour %u,%u,%u\n", r, Hex(im.data() + at, 12).c_str(),
                    static_cast<std::int8_t>(im[at + 24]), static_cast<std::int8_t>(im[at + 25]), Get16(im, at + 26),
                    Get16(im, at + 28), Get16(im, at + 30));
    }
    if (f == Family::Velk) {
        std::printf("Lighting switch table: %s\n", Hex(im.data() + kSwitchTable, 8).c_str());
        if (v == Variant::Strip) {
            std::printf("LED strip: power %d, sound %s\n", im[kLedPower], Hex(im.data() + kSound, 3).c_str());
            // Prints eight LEDs per row, each row starting with two spaces, and ends a row after
            // every eighth LED.
            for (int l = 0; l < kStripLeds; ++l) {
                std::printf("%s%02X%02X%02X", l % 8 ? " " : "  ", im[kStrip + 3 * l], im[kStrip + 3 * l + 1],
                            im[kStrip + 3 * l + 2]);
                if (l % 8 == 7) std::printf("\n");
            }
        }
    }
    if (f == Family::Quill) {
        std::printf("Lighting kind: %s\n", im[kLedKind] ? "other" : "RGB");
        std::printf("Combination group 2: %s, group 4: %s\n", Hex(im.data() + kCombo2, 4).c_str(),
                    Hex(im.data() + kCombo4, 4).c_str());
        std::printf("Random delay time: %d\n", im[kRandomTime]);
    }
    const auto macros = VdqMacros(f, im);
    std::printf("Macros: %zu\n", macros.size());
    for (const StoredMacro& m : macros) {
        std::printf("  id %04X \"%s\" (%zu bytes): %s\n", m.id, Name(m.name).c_str(), m.data.size(),
                    Hex(m.data.data(), m.data.size()).c_str());
    }
}

void ShowBrisa(Family f, const Image& im) {
    using namespace brisa;
    // Only two profiles exist here, and the active one comes from kKeyMode.
    std::printf("Active profile: %d of 2\n", im[kKeyMode] + 1);
    PrintStages(im, kStageValue, kStageColor, im[kCpiCount], im[kCpiCurrent], 0);
    // 0xFF means continuous fire; any other count is stored one less than the shots printed. The
    // temporary string built for c_str lives until the end of the whole printf statement.
    std::printf("Rapid fire: %s, time %d\n",
                im[kFireCount] == 0xFF ? "continuous" : (std::to_string(im[kFireCount] + 1) + " shots").c_str(),
                im[kFireTime]);
    // Plain Brisa shows lighting and recoil slots. Every other family that reaches this function
    // shows only the four host bytes.
    if (f == Family::Brisa) {
        std::printf("Lighting: %s, effect %d, speed %d, brightness %s\n", im[kLedOff] ? "off" : "on", im[kLedMode],
                    im[kLedSpeed], im[kLedBright] ? "full" : "half");
        std::printf("Special keys: %s; press types: %s\n", Hex(im.data() + kSpecialKeys, 4).c_str(),
                    Hex(im.data() + kPressTypes, 3).c_str());
        for (int s = 0; s < kRecoilSlots; ++s) {
            // Each slot is kFireBytes long. The code prints three leading bytes, a colour at
            // offsets 3 to 5, the y byte at 6 and a 24-byte pattern from offset 8; byte 7 is not
            // shown.
            const std::size_t at = kFire + kFireBytes * static_cast<std::size_t>(s);
            std::printf("  recoil %d: [%s] colour %02X%02X%02X y %d pattern %s\n", s + 1, Hex(im.data() + at, 3).c_str(),
                        im[at + 3], im[at + 4], im[at + 5], im[at + 6], Hex(im.data() + at + 8, 24).c_str());
        }
    } else {
        std::printf("Host bytes (LED and DPI): %s\n", Hex(im.data() + kHostBytes, 4).c_str());
    }
    for (int t = 0; t < 2; ++t) {
        std::printf("Profile %d buttons:\n", t + 1);
        for (int b = 0; b < static_cast<int>(kButtons); ++b) {
            const std::uint8_t* e = im.data() + KeyEntryAt(f, t, b);
            // Same rule as the four-byte entries: buttons 1 to 9 always print, and later all-zero
            // entries are skipped.
            if (e[0] == 0 && e[1] == 0 && e[2] == 0 && b >= 9) continue;
            std::printf("  button %2d: %s  [%s]\n", b + 1, DescribeBrisaKey(e).c_str(), Hex(e, 3).c_str());
        }
    }
    const auto macros = BrisaMacros(f, im);
    std::printf("Macros: %zu\n", macros.size());
    for (const StoredMacro& m : macros) {
        std::printf("  id %04X \"%s\" (%zu bytes): %s\n", m.id, Name(m.name).c_str(), m.data.size(),
                    Hex(m.data.data(), m.data.size()).c_str());
    }
}

void ShowTarn(const Image& im) {
    using namespace tarn;
    std::printf("Active profile: %d of 2\n", im[kProfile] + 1);
    for (int p = 0; p < 2; ++p) {
        // Each profile has its own block of key codes, and its four lighting bytes sit at kLed +
        // 4p.
        const std::size_t block = p == 0 ? kBlock0 : kBlock1;
        const std::uint8_t* led = im.data() + kLed + 4 * p;
        std::printf("Profile %d: lighting effect %d, speed %d, brightness %d, sync byte %d\n", p + 1, led[0], led[1],
                    led[2], led[3]);
        std::printf("  key codes:");
        for (int k = 0; k < static_cast<int>(kCombos); ++k) {
            // Starts a new indented row every 16 key codes.
            if (k % 16 == 0) std::printf("\n   ");
            std::printf(" %02X", im[block + k]);
        }
        // The 32 combination bytes and the 12 FN key bytes are read at fixed offsets inside the
        // same profile block.
        std::printf("\n  combinations: %s\n", Hex(im.data() + block + kCombos, 32).c_str());
        std::printf("  FN keys: %s\n", Hex(im.data() + block + kFnKeys, 12).c_str());
    }
    for (int s = 0; s < kTarnMacroSlots; ++s) {
        // Slots sit back to back, each a name field followed by a data field.
        const std::size_t at = kMacros + static_cast<std::size_t>(s) * (kTarnMacroName + kTarnMacroData);
        Bytes name(im.begin() + at, im.begin() + at + kTarnMacroName);
        std::size_t used = kTarnMacroData;
        while (used > 0 && im[at + kTarnMacroName + used - 1] == 0) --used;
        std::printf("Macro slot %d: \"%s\" %s\n", s + 1, Name(name).c_str(), Hex(im.data() + at + kTarnMacroName, used).c_str());
    }
}

// Presses the button through the shared state, then reloads the image to report where the device
// landed. A button name other than profile or dpi gets usage before anything is pressed.
int Press(const DeviceFiles& files, const std::string& button) {
    if (button != "profile" && button != "dpi") return Usage();
    std::string error;
    if (!PressButton(files, button == "dpi" ? Button::Dpi : Button::Profile, &error)) return Fail(error);
    Image im;
    {
        DeviceLock lock(files);
        im = files.Load();
    }
    int profile = 0, stage = 0;
    ProfileAndStage(files.family(), im, profile, stage);
    if (files.family() == Family::Tarn) {
        std::printf("Tarn: profile %d\n", profile + 1);
    } else {
        std::printf("%s: profile %d, DPI stage %d\n", std::string(Info(files.family()).tag).c_str(), profile + 1,
                    Info(files.family()).kind == Kind::BrisaMouse ? stage + 1 : stage);
    }
    return 0;
}

}  // namespace

// A whole number of at least `least`, or nothing.
std::optional<long> Number(const std::string& text, long least) {
    // Eleven characters is exactly the length of "-2147483647", the lowest value a caller asks
    // for. An empty string is rejected before strtol sees it.
    if (text.empty() || text.size() > 11) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // end must reach the terminator, so trailing text such as "5ms" fails. For example,
    // Number("0", 1) fails on least, and "2147483648" fails the upper bound.
    if (end == nullptr || *end != 0 || value < least || value > 2147483647L) return std::nullopt;
    return value;
}

// Loads the whole stored fault set, changes one part of it and stores the whole set again. args[0]
// is the command, args[1] the family and args[2] onwards the command's own values.
int Faults(const DeviceFiles& files, const std::string& tag, const std::vector<std::string>& args) {
    const std::string& cmd = args[0];
    FaultSet faults = LoadFaults(files);
    if (cmd == "faults" && args.size() == 2) {
        const std::string text = FaultsText(faults);
        std::printf("%s", text.empty() ? "no faults\n" : text.c_str());
        return 0;
    }
    if (cmd == "clear" && args.size() == 2) {
        faults = {};
    } else if (cmd == "fail" && (args.size() == 4 || args.size() == 5)) {
        // The accepted range, -2147483647 to 2147483647, fits the int32 cast below.
        const auto result = Number(args[3], -2147483647L);
        long count = 1;
        if (args.size() == 5 && args[4] != "once") {
            // "always" is stored as a count of 0. A missing count or "once" keeps 1, and any other
            // number must be at least 1. For example, "fail F E -5 3" stores entry E, result -5
            // and count 3.
            const auto n = args[4] == "always" ? std::optional<long>(0) : Number(args[4], 1);
            if (!n) return Usage();
            count = *n;
        }
        if (!result || args[2].empty()) return Usage();
        // fail appends, so repeated fail commands pile up entries, whereas slow and drop overwrite
        // their single value.
        faults.fails.push_back({args[2], static_cast<std::int32_t>(*result), count});
    } else if (cmd == "slow" && args.size() == 3) {
        const auto ms = Number(args[2], 0);
        if (!ms) return Usage();
        faults.slowMs = *ms;
    } else if (cmd == "drop" && args.size() == 3) {
        const auto n = Number(args[2], 1);
        if (!n) return Usage();
        faults.dropAfter = *n;
    } else if (cmd == "hang" && args.size() == 2) {
        faults.hangRestart = true;
    } else {
        return Usage();
    }
    // Nothing is written for the faults command or for any usage error, since those return
    // earlier.
    if (!StoreFaults(files, faults)) return Fail("cannot write the state folder");
    // After clear, Empty() holds, so the tool reports "no faults".
    std::printf("%s: %s\n", tag.c_str(), faults.Empty() ? "no faults" : "faults set");
    return 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path dir = DefaultStateDir();
    // --dir is recognised only as the first two arguments; anywhere else it is treated as a
    // command or argument.
    if (args.size() >= 2 && args[0] == "--dir") {
        dir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return Usage();
    const std::string& cmd = args[0];

    // dir and list need no family, so they are handled before the family name is parsed.
    if (cmd == "dir" && args.size() == 1) {
        std::printf("%s\n", dir.string().c_str());
        return 0;
    }
    if (cmd == "list" && args.size() == 1) {
        for (Family f : kFamilies) {
            DeviceFiles files(dir, f);
            Image im;
            {
                DeviceLock lock(files);
                im = files.Load();
            }
            std::printf("%-13s %-10s %s%s\n", std::string(Info(f).tag).c_str(), files.Plugged() ? "plugged" : "unplugged",
                        ImageUsable(f, im) ? "configuration ok" : "configuration damaged",
                        f == Family::Velk ? (files.GetVariant() == Variant::Strip ? ", strip variant" : ", basic variant") : "");
        }
        return 0;
    }
    if (args.size() < 2) return Usage();

    // Stops at the first family that cannot be written, and families earlier in kFamilies stay
    // reset.
    if (cmd == "factory" && args[1] == "all" && args.size() == 2) {
        for (Family f : kFamilies) {
            if (!ResetToFactory(DeviceFiles(dir, f))) return Fail("cannot write the state folder");
        }
        std::printf("every device is back to factory settings\n");
        return 0;
    }

    const auto family = FamilyFromName(args[1]);
    // An unrecognised family gets its own message and then the usage text, returning 2.
    if (!family) {
        std::fprintf(stderr, "norvela-emu: unknown device family \"%s\"\n", args[1].c_str());
        return Usage();
    }
    DeviceFiles files(dir, *family);
    const std::string tag(Info(*family).tag);

    if ((cmd == "plug" || cmd == "unplug") && args.size() == 2) {
        if (!files.SetPlugged(cmd == "plug")) return Fail("cannot write the state folder");
        std::printf("%s %s\n", tag.c_str(), cmd == "plug" ? "plugged" : "unplugged");
        return 0;
    }
    if (cmd == "press" && args.size() == 3) return Press(files, args[2]);
    if (cmd == "corrupt" && args.size() == 2) {
        if (!CorruptConfiguration(files)) return Fail("cannot write the state folder");
        std::printf("%s: configuration damaged\n", tag.c_str());
        return 0;
    }
    if (cmd == "factory" && args.size() == 2) {
        if (!ResetToFactory(files)) return Fail("cannot write the state folder");
        std::printf("%s: factory settings\n", tag.c_str());
        return 0;
    }
    if (cmd == "variant" && args.size() == 3) {
        // Only Velk has variants, and only basic and strip are accepted.
        if (*family != Family::Velk || (args[2] != "basic" && args[2] != "strip")) return Usage();
        DeviceLock lock(files);  // the libraries read the variant with the lock held
        // A lock that cannot be taken is reported the same way as a failed write.
        if (!lock.held() || !files.SetVariant(args[2] == "strip" ? Variant::Strip : Variant::Basic)) {
            return Fail("cannot write the state folder");
        }
        std::printf("Velk: %s variant\n", args[2].c_str());
        return 0;
    }
    // These commands are passed on with any argument count; Faults checks the count for each one
    // itself.
    if (cmd == "fail" || cmd == "slow" || cmd == "drop" || cmd == "hang" || cmd == "clear" || cmd == "faults") {
        return Faults(files, tag, args);
    }
    if (cmd == "show" && args.size() == 2) {
        Image im;
        {
            DeviceLock lock(files);
            // show refuses to read when the lock is not held, rather than loading unguarded.
            if (!lock.held()) return Fail("the state folder is locked");
            im = files.Load();
        }
        // The variant is read after the lock has been released.
        const Variant v = files.GetVariant();
        std::printf("%s: %s, configuration %s%s\n", tag.c_str(), files.Plugged() ? "plugged" : "unplugged",
                    ImageUsable(*family, im) ? "ok" : "damaged",
                    *family == Family::Velk ? (v == Variant::Strip ? ", strip variant" : ", basic variant") : "");
        switch (Info(*family).kind) {
            case Kind::Keyboard: ShowTarn(im); break;
            case Kind::BrisaMouse: ShowBrisa(*family, im); break;
            case Kind::VdqMouse: ShowVdq(*family, im, v); break;
        }
        return 0;
    }
    // Reached by unknown commands and by known commands with the wrong number of arguments.
    return Usage();
}
