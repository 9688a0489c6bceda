/*
 * Converts macros between families through a family-neutral list of input events. EventsOfRows
 * reads the source family's rows as MacroEvents. ConvertMacro then builds target rows with MakeRow
 * and MakeMoveRows, matches the loop mode by the name of the option control that selects it, fits
 * the name to the target's name field and encodes the result with EncodeMacro. Anything the target
 * cannot hold becomes a ConversionIssue, and any refused issue leaves the data empty. PlainRowText
 * turns a row's display markup back into readable text.
 */
#include "macro/MacroConvert.h"

#include <algorithm>

#include "keys/KeyCodes.h"
#include "macro/MacroText.h"

namespace halvren::macro {

namespace {

bool IsBrisaFamily(MacroFamily f) { return f == MacroFamily::Brisa || f == MacroFamily::Brisa_Driver; }
bool IsVelkFamily(MacroFamily f) { return f == MacroFamily::Velk || f == MacroFamily::Dorn || f == MacroFamily::Quill; }

// Reads the low byte as two's complement: 0xFB gives -5 and 0x05 gives 5; higher bits are dropped.
int Signed8(int v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }

// True only for 1, 2, 4 … 0x80. Zero, negatives, values above 0xFF and combined bits such as 3 (3
// & 2 = 2) give false.
bool SingleBit(int v) { return v > 0 && v <= 0xFF && (v & (v - 1)) == 0; }

// Keyboard modifier key code (0x81 ... 0x98) <-> modifier bit.
int ModifierBitOfTarnKey(int usage) {
    const int low = usage & 0x0F;
    // Gives 0 for any code keys::IsModifierKey rejects, which EventsOfRows takes as a plain key.
    if (!keys::IsModifierKey(static_cast<keys::KeyUsage>(usage))) return 0;
    // Codes with high nibble 8 give the low nibble directly (0x81 → 1). The others shift it up by
    // four (0x92 → 0x20), with low nibble 8 mapped to 0x80 (0x98 → 0x80).
    if ((usage & 0xF0) == 0x80) return low;
    return low == 0x08 ? 0x80 : low << 4;
}
// Inverse for single bits only. Combined bits such as 0x03 give 0, which ConvertMacro reports as a
// refusal.
int TarnKeyOfModifierBit(int bit) {
    switch (bit) {
        case 0x01: return keys::kUsageLeftCtrl;
        case 0x02: return keys::kUsageLeftShift;
        case 0x04: return keys::kUsageLeftAlt;
        case 0x08: return keys::kUsageLeftWin;
        case 0x10: return keys::kUsageRightCtrl;
        case 0x20: return keys::kUsageRightShift;
        case 0x40: return keys::kUsageRightAlt;
        case 0x80: return keys::kUsageRightWin;
        default: return 0;
    }
}

std::wstring Num(int v) { return std::to_wstring(v); }

}  // namespace

std::vector<MacroEvent> EventsOfRows(MacroFamily family, std::span<const MacroRow> rows) {
    std::vector<MacroEvent> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int type = rows[i].type;
        const int value = rows[i].value;
        // Tarn uses 0x81/0x01 for both keys and modifiers, told apart by whether the key code maps
        // to a modifier bit. The other families use 0x81/0x01 only for modifier bits and 0x82/0x02
        // for keys.
        if (family == MacroFamily::Tarn) {
            if (type == 0x81 || type == 0x01) {
                const int bit = ModifierBitOfTarnKey(value & 0xFF);
                if (bit != 0) {
                    out.push_back({type == 0x81 ? MacroEventKind::ModifierDown : MacroEventKind::ModifierUp, bit, 0});
                } else {
                    out.push_back({type == 0x81 ? MacroEventKind::KeyDown : MacroEventKind::KeyUp, value & 0xFF, 0});
                }
            } else if (type == 0x82 || type == 0x02) {
                out.push_back({type == 0x82 ? MacroEventKind::ButtonDown : MacroEventKind::ButtonUp, value & 0xFF, 0});
            } else if (type == 0x03) {
                int y = 0;
                // A Tarn move is an X row followed by a Y row, both of type 3. The index skips the
                // consumed Y row so it is not read as a new move. A lone type-3 row gives y = 0,
                // and with three in a row the third stands alone.
                if (i + 1 < rows.size() && rows[i + 1].type == 0x03) y = rows[++i].value;
                out.push_back({MacroEventKind::Move, Signed8(value), Signed8(y)});
            } else if (type == 0x04) {
                out.push_back({MacroEventKind::Delay, value, 0});
            }
            continue;
        }
        if (type == 0x81 || type == 0x01) {
            out.push_back({type == 0x81 ? MacroEventKind::ModifierDown : MacroEventKind::ModifierUp, value & 0xFF, 0});
        } else if (type == 0x82 || type == 0x02) {
            out.push_back({type == 0x82 ? MacroEventKind::KeyDown : MacroEventKind::KeyUp, value & 0xFF, 0});
        } else if (IsButtonCode(type)) {
            // The high bit marks a press and the low five bits the button: 0xA1 gives ButtonDown 1
            // and 0x21 gives ButtonUp 1.
            out.push_back({(type & 0x80) ? MacroEventKind::ButtonDown : MacroEventKind::ButtonUp, type & 0x1F, 0});
        } else if (type == 0xFE) {
            out.push_back({MacroEventKind::Delay, value, 0});
        } else if (IsVelkFamily(family) && type == 0x04) {
            // X is in the high byte and Y in the low byte: 0x05FD gives x 5, y -3.
            out.push_back({MacroEventKind::Move, Signed8(value >> 8), Signed8(value)});
        } else if (IsBrisaFamily(family) && type == 0xFB) {
            int y = 0;
            // An X row (0xFB) takes a directly following Y row (0xFA). A Y row without an X row
            // before it is read as a move with x = 0.
            if (i + 1 < rows.size() && rows[i + 1].type == 0xFA) y = rows[++i].value;
            out.push_back({MacroEventKind::Move, Signed8(value), Signed8(y)});
        } else if (IsBrisaFamily(family) && type == 0xFA) {
            out.push_back({MacroEventKind::Move, 0, Signed8(value)});
        }
    }
    return out;
}

std::wstring LoopControlName(MacroFamily family, int mode) {
    if (mode == kLoopCount) return L"circle_setting";
    // Quill and Tarn are checked before the shared switch because they give modes 1 and 2 other
    // meanings. Tarn's 2 is "circle_continue" where the others' 2 is "none".
    if (family == MacroFamily::Quill) {
        switch (mode) {
            case kQuillLoopStopAnyKey: return L"circle_stop_any_key";
            case kQuillLoopStop: return L"circle_stop";
            case kQuillLoopContinue: return L"circle_continue";
            default: return L"";
        }
    }
    if (family == MacroFamily::Tarn) {
        switch (mode) {
            case kTarnLoopStop: return L"circle_stop";
            case kTarnLoopContinue: return L"circle_continue";
            default: return L"";
        }
    }
    switch (mode) {
        case kLoopAll: return L"circle_all";
        case kLoopNone: return L"none";
        default: return L"";
    }
}

// Notes alone never refuse a conversion; one refused issue does.
bool ConvertedMacro::refused() const {
    for (const ConversionIssue& i : issues) {
        if (i.refused) return true;
    }
    return false;
}

ConvertedMacro ConvertMacro(std::wstring_view name, MacroFamily from, const DecodedMacro& source, MacroFamily to,
                            int stopStyle, const keys::TextLookup& texts) {
    ConvertedMacro out;
    const MacroFormat& target = FormatOf(to);
    const std::wstring toTag(target.tag);
    auto refuse = [&](std::wstring text) { out.issues.push_back({true, std::move(text)}); };
    auto note = [&](std::wstring text) { out.issues.push_back({false, std::move(text)}); };

    // Name: what the target's field keeps.
    std::vector<std::uint8_t> field(target.nameBytes);
    // Encoding into the target's field and decoding back yields exactly what that field keeps. Any
    // difference means the name was shortened. The message counts two bytes per character.
    EncodeNameField(name, field.data(), field.size());
    out.name = DecodeNameField(field.data(), field.size());
    if (out.name != name) note(L"name shortened to \"" + out.name + L"\" (" + toTag + L" names hold " + Num(static_cast<int>(target.nameBytes / 2)) + L" characters)");

    // Loop setting, matched by the option that selects it.
    const MacroLoop sourceLoop = source.loopSet ? source.loop : MacroLoop{kLoopNone, 1};
    const std::wstring loopName = source.loopSet ? LoopControlName(from, sourceLoop.mode) : L"none";
    int targetMode = -1;
    // The last matching mode among 0..3 wins. An empty name never matches, so it is refused as
    // "?". Neither Quill nor Tarn has "none", so a source without a loop header is refused for
    // them. Example: Quill "circle_stop" (2) becomes Tarn mode 1.
    for (int mode = 0; mode <= 3; ++mode) {
        if (!loopName.empty() && LoopControlName(to, mode) == loopName) targetMode = mode;
    }
    if (targetMode < 0) {
        refuse(L"loop setting \"" + (loopName.empty() ? std::wstring(L"?") : loopName) + L"\" has no counterpart in " + toTag);
    } else {
        out.loop = {targetMode, 1};
        if (targetMode == kLoopCount) {
            // The count is copied unchanged and refused when out of range, rather than brought
            // into range as EncodeMacro would do.
            out.loop.count = sourceLoop.count;
            if (sourceLoop.count < 1 || sourceLoop.count > MaxLoopCount(to))
                refuse(L"repeat count " + Num(sourceLoop.count) + L" is outside 1 to " + Num(MaxLoopCount(to)) + L" of " + toTag);
        }
    }
    out.stopStyle = IsBrisaFamily(from) ? source.stopStyle : stopStyle;

    // Events.
    const std::vector<MacroEvent> events = EventsOfRows(from, source.rows);
    for (std::size_t n = 0; n < events.size(); ++n) {
        const MacroEvent& e = events[n];
        const std::wstring where = L"event " + Num(static_cast<int>(n + 1)) + L": ";
        auto row = [&](int type, int value) { out.rows.push_back(MakeRow(to, type, value, texts)); };
        const bool down = e.kind == MacroEventKind::ModifierDown || e.kind == MacroEventKind::KeyDown ||
                          e.kind == MacroEventKind::ButtonDown;
        switch (e.kind) {
            case MacroEventKind::ModifierDown:
            case MacroEventKind::ModifierUp:
                if (to == MacroFamily::Tarn) {
                    // Tarn stores modifiers as key codes under the same 0x81/0x01 types as keys.
                    const int key = TarnKeyOfModifierBit(e.a);
                    if (key == 0) {
                        refuse(where + L"modifier bits " + Num(e.a) + L" are no single modifier key");
                    } else {
                        row(down ? 0x81 : 0x01, key);
                    }
                } else {
                    row(down ? 0x81 : 0x01, e.a);
                }
                break;
            case MacroEventKind::KeyDown:
            case MacroEventKind::KeyUp:
                if (to == MacroFamily::Tarn) {
                    row(down ? 0x81 : 0x01, e.a);
                } else {
                    row(down ? 0x82 : 0x02, e.a);
                }
                break;
            case MacroEventKind::ButtonDown:
            case MacroEventKind::ButtonUp:
                // Only the bits 1, 2, 4, 8 and 0x10 pass.
                if (!SingleBit(e.a) || e.a > 0x10) {
                    refuse(where + L"mouse button " + Num(e.a) + L" does not exist in " + toTag);
                } else if (to == MacroFamily::Tarn) {
                    row(down ? 0x82 : 0x02, e.a);
                } else {
                    // The mouse families write the button code as both type and value: button 4
                    // pressed gives 0xA4.
                    row((down ? 0xA0 : 0x20) | e.a, (down ? 0xA0 : 0x20) | e.a);
                }
                break;
            case MacroEventKind::Move:
                for (MacroRow& r : MakeMoveRows(to, e.a, e.b)) out.rows.push_back(std::move(r));
                break;
            case MacroEventKind::Delay:
                if (IsBrisaFamily(to)) {
                    // Brisa delays go in 8 ms steps up to 2040 ms. A shorter delay is rounded down
                    // with a note (50 → 48), and a longer one is refused.
                    if (e.a < 0 || e.a > 2040) {
                        refuse(where + L"delay of " + Num(e.a) + L" ms is longer than the 2040 ms " + toTag + L" holds");
                    } else {
                        const int kept = e.a / 8 * 8;
                        if (kept != e.a) note(where + L"delay of " + Num(e.a) + L" ms kept as " + Num(kept) + L" ms (steps of 8 ms)");
                        row(0xFE, kept);
                    }
                } else if (e.a < 0 || e.a > 0xFFFF) {
                    refuse(where + L"delay of " + Num(e.a) + L" ms is longer than the 65535 ms " + toTag + L" holds");
                } else {
                    row(to == MacroFamily::Tarn ? 0x04 : 0xFE, e.a);
                }
                break;
        }
    }

    // Data is built only when nothing was refused so far. It must then fit the smaller of the
    // space limit and the data size, or the conversion is refused too.
    if (!out.refused()) {
        out.data = EncodeMacro(to, out.rows, out.loop, out.stopStyle);
        const std::size_t limit = std::min(target.spaceLimit, target.dataBytes);
        if (out.data.size() > limit) {
            refuse(L"needs " + Num(static_cast<int>(out.data.size())) + L" bytes, " + toTag + L" holds " + Num(static_cast<int>(limit)));
        }
    }
    // Rows, loop and issues stay even when refused; only the data is emptied.
    if (out.refused()) out.data.clear();
    return out;
}

std::wstring PlainRowText(const MacroRow& row) {
    const std::size_t close = row.text.rfind(L'}');
    // The body is the text after the last '}', or the whole text when there is none.
    const std::wstring body = close == std::wstring::npos ? row.text : row.text.substr(close + 1);
    // The icon frame sits just before the "}" that closes the icon markup: "... 18 2}{x 4}".
    const std::size_t icon = row.text.find(L"macroicons.png 18 ");
    int frame = -1;
    if (icon != std::wstring::npos) {
        const std::size_t digit = icon + std::wstring_view(L"macroicons.png 18 ").size();
        // Only one character is read, so an icon frame above 9 gives the wrong frame. A non-digit
        // gives a value outside 0..3, which falls to the default of the body alone.
        if (digit < row.text.size()) frame = row.text[digit] - L'0';
    }
    switch (frame) {
        case kIconDelay: return L"delay " + body;
        case kIconRelease: return L"release " + body;
        case kIconPress: return L"press " + body;
        case kIconMove: return L"move " + body;
        default: return body;
    }
}

}  // namespace halvren::macro
