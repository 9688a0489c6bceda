// The language texts the keyboard page and its key dialog show (ids of the skin's language files).
#pragma once

namespace halvren::keyboard::text {

inline constexpr const wchar_t* kNoMacroSlot = L"*080";         // a seventh macro
inline constexpr const wchar_t* kNothingChosen = L"*862";       // OK with no item chosen
inline constexpr const wchar_t* kKeyNotStorable = L"*973";      // a captured key the keyboard cannot store
inline constexpr const wchar_t* kNoKeyCaptured = L"*974";       // OK before any key was pressed
inline constexpr const wchar_t* kNoCombinationSlot = L"*975";   // a seventeenth combination
inline constexpr const wchar_t* kMacroRefused = L"*976";        // %1: the macro slot the keyboard refused
inline constexpr const wchar_t* kWriteRefused = L"*977";        // a profile block refused after the macros
inline constexpr const wchar_t* kMacroRefusedMixed = L"*978";   // a refused macro that could not be put back
inline constexpr const wchar_t* kNotConnected = L"*081";
inline constexpr const wchar_t* kResetQuestion = L"*411";       // before the default image replaces the keyboard's settings

}  // namespace halvren::keyboard::text
