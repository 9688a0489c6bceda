// The language texts the keyboard page and its key dialog show (ids of the skin's language files).
// Every message the page and its dialogs add is named here; keyboard/README.md lists them with
// when each shows, and res/Skin/Languages/README.md gives their wording.
#pragma once

#include <optional>

#include "mouse/ImageFileMessages.h"

namespace halvren::keyboard::text {

inline constexpr const wchar_t* kNoMacroSlot = L"*080";         // a seventh macro
inline constexpr const wchar_t* kNothingChosen = L"*862";       // OK with no item chosen
inline constexpr const wchar_t* kKeyNotStorable = L"*973";      // a captured key the keyboard cannot store
inline constexpr const wchar_t* kNoKeyCaptured = L"*974";       // OK before any key was pressed
inline constexpr const wchar_t* kNoCombinationSlot = L"*975";   // a seventeenth combination
inline constexpr const wchar_t* kMacroRefused = L"*976";        // %1: the macro slot the keyboard refused
inline constexpr const wchar_t* kWriteRefused = L"*977";        // a profile block refused after the macros
inline constexpr const wchar_t* kMacroRefusedMixed = L"*978";   // a refused macro that could not be put back
inline constexpr const wchar_t* kNotConnected = L"*081";         // the keyboard does not answer (image transfers)
inline constexpr const wchar_t* kImageFailed = L"*083";          // the keyboard did not hand out or take its image

// The message of an image transfer (save, import, reset): the keyboard's own failures read "*083";
// the file's problems (none chosen, unreadable, wrong size, not written) and an absent keyboard
// ("*081") are told as on the mouse pages.
inline std::optional<mouse::UserMessage> ImageMessageFor(const mouse::ImageResult& result) {
  if (result.status == mouse::ImageStatus::DeviceFailed || result.status == mouse::ImageStatus::DeviceLost) {
    return mouse::UserMessage{kImageFailed, {}};
  }
  return mouse::MessageFor(result);
}
inline constexpr const wchar_t* kKeyboardMacrosNotSaved = L"*251";  // its macros could not join the library file
inline constexpr const wchar_t* kResetQuestion = L"*411";       // before the default image replaces the keyboard's settings

}  // namespace halvren::keyboard::text
