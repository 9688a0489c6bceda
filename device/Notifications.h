// The names of the notifications through which pages and the main window ask for and report
// device work, and the private window messages that workers post to the main window.
// Names compare without regard to case (kit::Notification::Is).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/Families.h"

namespace halvren::device {

// Write requests: second parameter = the page's command number. Sent by the family's page.
inline constexpr wchar_t kWriteTarnData[] = L"WRITE_TARNDATA";
inline constexpr wchar_t kWriteBrisaData[] = L"WRITE_BRISADATA";
inline constexpr wchar_t kWriteBrisaDriverData[] = L"WRITE_BRISA_DRIVER_DATA";
inline constexpr wchar_t kWriteVelkData[] = L"WRITE_VELKDATA";
inline constexpr wchar_t kWriteDornData[] = L"WRITE_DORNDATA";
inline constexpr wchar_t kWriteQuillData[] = L"WRITE_QUILLDATA";

// The device was read: the family's page marks itself connected and refreshes.
inline constexpr wchar_t kReadTarnData[] = L"READ_TARNDATA";
inline constexpr wchar_t kReadBrisaData[] = L"READ_BRISADATA";
inline constexpr wchar_t kReadBrisaDriverData[] = L"READ_BRISA_DRIVER_DATA";
inline constexpr wchar_t kReadVelkData[] = L"READ_VELKDATA";
inline constexpr wchar_t kReadDornData[] = L"READ_DORNDATA";
inline constexpr wchar_t kReadQuillData[] = L"READ_QUILLDATA";

// The device was lost: the family's page marks itself not connected and refreshes.
inline constexpr wchar_t kTarnConnectError[] = L"Tarn_Connet_Error";
inline constexpr wchar_t kBrisaConnectError[] = L"Brisa_Connet_Error";
inline constexpr wchar_t kBrisaDriverConnectError[] = L"Brisa_DRIVER_Connet_Error";
inline constexpr wchar_t kVelkConnectError[] = L"Velk_Connet_Error";
inline constexpr wchar_t kDornConnectError[] = L"Dorn_Connet_Error";
inline constexpr wchar_t kQuillConnectError[] = L"Quill_Connet_Error";

// Every connected mouse page redraws from its model (after each device job).
inline constexpr wchar_t kUpdateProfile[] = L"Update_Profile";
// Every connected mouse page shows its profile again in the new language.
inline constexpr wchar_t kChangeLanguageProfile[] = L"Change_Language_Profile";
// The Velk page's current DPI stage changed (second parameter 2); the LED strip editor follows.
inline constexpr wchar_t kChangeDpiColorVelkData[] = L"Change_DPIColor_Velk_Data";

// Private messages to the main window: plain numbers, not offsets from WM_USER.
inline constexpr std::uint32_t UM_JOB_END = 1002;
inline constexpr std::uint32_t UM_READ_TARN = 1003;
inline constexpr std::uint32_t UM_READ_BRISA = 1004;
inline constexpr std::uint32_t UM_READ_VELK = 1005;
inline constexpr std::uint32_t UM_READ_DORN = 1006;
inline constexpr std::uint32_t UM_READ_QUILL = 1007;
inline constexpr std::uint32_t UM_READ_BRISA_DRIVER = 1008;
inline constexpr std::uint32_t UM_LOST_TARN = 2000;
inline constexpr std::uint32_t UM_LOST_BRISA = 2001;
inline constexpr std::uint32_t UM_LOST_VELK = 2002;
inline constexpr std::uint32_t UM_LOST_DORN = 2003;
inline constexpr std::uint32_t UM_LOST_QUILL = 2004;
inline constexpr std::uint32_t UM_LOST_BRISA_DRIVER = 2005;

// The names and messages of one family.
struct FamilyNotifications {
  Family family;
  std::wstring_view write;
  std::wstring_view read;
  std::wstring_view connectError;
  std::uint32_t readMessage;
  std::uint32_t lostMessage;
};

inline constexpr std::array<FamilyNotifications, kFamilyCount> kFamilyNotifications = {{
    {Family::Tarn, kWriteTarnData, kReadTarnData, kTarnConnectError, UM_READ_TARN, UM_LOST_TARN},
    {Family::Brisa, kWriteBrisaData, kReadBrisaData, kBrisaConnectError, UM_READ_BRISA,
     UM_LOST_BRISA},
    {Family::Brisa_Driver, kWriteBrisaDriverData, kReadBrisaDriverData, kBrisaDriverConnectError,
     UM_READ_BRISA_DRIVER, UM_LOST_BRISA_DRIVER},
    {Family::Velk, kWriteVelkData, kReadVelkData, kVelkConnectError, UM_READ_VELK, UM_LOST_VELK},
    {Family::Dorn, kWriteDornData, kReadDornData, kDornConnectError, UM_READ_DORN, UM_LOST_DORN},
    {Family::Quill, kWriteQuillData, kReadQuillData, kQuillConnectError, UM_READ_QUILL,
     UM_LOST_QUILL},
}};

constexpr const FamilyNotifications& NotificationsOf(Family family) {
  return kFamilyNotifications[FamilyIndex(family)];
}

// What the main window sends (no sender, both parameters 0) when one of its private messages
// arrives. UM_JOB_END also closes the progress box first; that is the window's own business.
struct MessageNotification {
  std::uint32_t message;
  std::wstring_view notification;
};

inline constexpr std::array<MessageNotification, 13> kMessageNotifications = {{
    {UM_JOB_END, kUpdateProfile},
    {UM_READ_TARN, kReadTarnData},
    {UM_READ_BRISA, kReadBrisaData},
    {UM_READ_VELK, kReadVelkData},
    {UM_READ_DORN, kReadDornData},
    {UM_READ_QUILL, kReadQuillData},
    {UM_READ_BRISA_DRIVER, kReadBrisaDriverData},
    {UM_LOST_TARN, kTarnConnectError},
    {UM_LOST_BRISA, kBrisaConnectError},
    {UM_LOST_VELK, kVelkConnectError},
    {UM_LOST_DORN, kDornConnectError},
    {UM_LOST_QUILL, kQuillConnectError},
    {UM_LOST_BRISA_DRIVER, kBrisaDriverConnectError},
}};

// The notification for a private message, or nullopt for any other message number.
constexpr std::optional<std::wstring_view> NotificationForMessage(std::uint32_t message) {
  for (const MessageNotification& entry : kMessageNotifications)
    if (entry.message == message) return entry.notification;
  return std::nullopt;
}

}  // namespace halvren::device
