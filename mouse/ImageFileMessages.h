// What the user is told when an image transfer (save, import, restore) fails: a text id of the
// skin's language files and the values that fill its "%1", "%2" parts. Plain data; the page hands
// it to the UI thread, which shows it in the message box.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mouse/ProfileFiles.h"

namespace halvren::mouse {

// The texts of the image transfers.
namespace image_text {
inline constexpr const wchar_t* kNotConnected = L"*081";    // the device did not open
inline constexpr const wchar_t* kWrongSize = L"*770";       // %1 bytes found, %2 bytes taken
inline constexpr const wchar_t* kUnreadable = L"*771";      // the chosen file cannot be read
inline constexpr const wchar_t* kFolder = L"*772";          // a folder was chosen
inline constexpr const wchar_t* kNoPermission = L"*773";    // save: access denied
inline constexpr const wchar_t* kDiskFull = L"*774";        // save: no space left
inline constexpr const wchar_t* kReadOnly = L"*775";        // save: read-only medium
inline constexpr const wchar_t* kNotWritten = L"*776";      // save: any other failure to write
inline constexpr const wchar_t* kDefaultMissing = L"*777";  // restore: %1 is not beside the program
inline constexpr const wchar_t* kDefaultDamaged = L"*778";  // restore: %1 cannot be read or has the wrong size
inline constexpr const wchar_t* kRefused = L"*779";         // the device did not take the image
inline constexpr const wchar_t* kDeviceLost = L"*780";      // the device went during the transfer
inline constexpr const wchar_t* kNotTaken = L"*781";        // save: the device did not hand out its image
inline constexpr const wchar_t* kRestoreQuestion = L"*410"; // before default profile %1 replaces the mouse's settings
}  // namespace image_text

struct UserMessage {
  std::wstring textId;
  std::vector<std::wstring> values;  // "%1", "%2", ... in the text
  friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

// The message for a failed transfer; nothing for success and for a cancelled file choice.
std::optional<UserMessage> MessageFor(const ImageResult& result);

}  // namespace halvren::mouse
