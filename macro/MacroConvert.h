// Moving macros between families: what each row means as an input event, and the rows, loop
// setting and data of the same macro in another family, with everything that family cannot
// express reported rather than changed behind the user's back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "keys/TextLookup.h"
#include "macro/MacroCodec.h"

namespace halvren::macro {

enum class MacroEventKind { ModifierDown, ModifierUp, KeyDown, KeyUp, ButtonDown, ButtonUp, Move, Delay };

// One input event. Modifier: `a` = modifier bit in the mouse families' form (1 Ctrl, 2 Shift,
// 4 Alt, 8 left Win, 0x10 right Ctrl, 0x20 right Shift, 0x40 right Alt, 0x80 right Win). Key:
// `a` = key usage. Button: `a` = mouse button bit. Move: `a` = x, `b` = y. Delay: `a` = ms.
struct MacroEvent {
    MacroEventKind kind = MacroEventKind::Delay;
    int a = 0;
    int b = 0;
    friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};

std::vector<MacroEvent> EventsOfRows(MacroFamily family, std::span<const MacroRow> rows);

// The option control that selects a loop mode in a family ("circle_setting", "circle_all", ...);
// "none" for the families' mode without loop header; empty for a mode the family lacks.
std::wstring LoopControlName(MacroFamily family, int mode);

struct ConversionIssue {
    bool refused = false;  // true: the macro cannot be expressed and was not converted
    std::wstring text;
};

struct ConvertedMacro {
    std::wstring name;  // as the target's name field keeps it
    std::vector<MacroRow> rows;
    MacroLoop loop;
    int stopStyle = kBrisaStopContinue;
    std::vector<std::uint8_t> data;  // empty when refused
    std::vector<ConversionIssue> issues;
    bool refused() const;
};

// The macro `name` with decoded content `source` of family `from`, in family `to`. The Brisa
// stop style is kept from a Brisa source, else `stopStyle` is used.
ConvertedMacro ConvertMacro(std::wstring_view name, MacroFamily from, const DecodedMacro& source, MacroFamily to,
                            int stopStyle, const keys::TextLookup& texts);

// A row as plain text: "press A", "release Left", "delay 50 ms", "move X: 5  Y: -3".
std::wstring PlainRowText(const MacroRow& row);

}  // namespace halvren::macro
