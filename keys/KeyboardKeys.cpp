/*
 * Builds the display text of a keyboard key code from sources tried in turn: its usage name, a
 * two-byte combination stored in the profile block, a macro slot name and a fixed multimedia name
 * table. CombinationText renders the stored bytes either as modifier prefixes followed by a key or
 * as two usage names joined by "+".
 */
#include "keys/KeyboardKeys.h"

#include <iterator>
#include <utility>

namespace halvren::keys {
namespace {

// Multimedia names from 0xA0 on ("Play/Pause " keeps its trailing blank).
constexpr const wchar_t* kMultimediaNames[] = {
    L"Scan Next Track", L"Scan Previous Track", L"Stop", L"Play/Pause ", L"Mute",
    L"Bass Boost", L"Loudness", L"Volume Increment", L"Volume Decrement", L"Bass Increment",
    L"Bass Decrement", L"Treble Increment", L"Treble Decrement", L"Media Select", L"Mail",
    L"Calculator", L"My Computer", L"WWW Search", L"WWW Home", L"WWW Back", L"WWW Forward",
    L"WWW Stop", L"WWW Refresh", L"WWW Favorites",
};
// Ties the table length to the code range, so the index in MultimediaName cannot run past the
// table.
static_assert(std::size(kMultimediaNames) == kLastMultimediaCode - kFirstMultimediaCode + 1);

}  // namespace

std::wstring MultimediaName(KeyboardKeyCode code) {
    if (!IsMultimediaCode(code)) return {};
    // The code is offset from the first multimedia code: 0xA3 reads "Play/Pause ".
    return kMultimediaNames[code - kFirstMultimediaCode];
}

std::wstring CombinationText(std::uint8_t first, std::uint8_t second, KeyLayout layout) {
    const std::wstring key = UsageName(second, layout);
    // The low four bits of such a first byte are modifier bits; for example, bits 0x03 give
    // "Ctrl+Shift+".
    if (first > kCombinationModifierFlag && first <= (kCombinationModifierFlag | 0x0F)) {
        std::wstring text = ModifierPrefixes(static_cast<ModifierBits>(first & 0x0F));
        // Modifiers without a key read "Ctrl", as the key dialog writes them, not "Ctrl+".
        if (key.empty()) {
            // Drops the "+" the last prefix ends with, so "Ctrl+Shift+" becomes "Ctrl+Shift".
            text.pop_back();
            return text;
        }
        return text + key;
    }
    const std::wstring head = UsageName(first, layout);
    if (head.empty() && key.empty()) return {};
    // When only one byte has a name the "+" stays at one end, as in "A+".
    return head + L"+" + key;
}

KeyboardKeyLabel KeyboardKeyText(KeyboardKeyCode code, std::span<const std::uint8_t> profileBlock,
                                 const TextLookup& texts, KeyboardMacroNames* macroNames) {
    const KeyLayout layout = CurrentKeyLayout(texts);
    if (std::wstring name = UsageName(code, layout); !name.empty())
        return {std::move(name), KeyboardKeyKind::Key};
    if (IsCombinationCode(code)) {
        const std::size_t at = CombinationSlotOffset(code);
        // Both bytes must lie inside the block; a short block skips the combination and falls
        // through to the later lookups.
        if (at + 1 < profileBlock.size()) {
            std::wstring text = CombinationText(profileBlock[at], profileBlock[at + 1], layout);
            if (!text.empty()) return {std::move(text), KeyboardKeyKind::Combination};
        }
    }
    if (IsMacroSlotCode(code) && macroNames) {
        // The slot index counts from kFirstMacroSlotCode. An empty name falls through to the
        // multimedia lookup.
        std::wstring name = macroNames->MacroSlotName(code - kFirstMacroSlotCode);
        if (!name.empty()) return {std::move(name), KeyboardKeyKind::Macro};
    }
    if (std::wstring name = MultimediaName(code); !name.empty())
        return {std::move(name), KeyboardKeyKind::Multimedia};
    return {};
}

}  // namespace halvren::keys
