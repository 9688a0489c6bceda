// Notifications and the callbacks a window or page implements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/Types.h"

namespace kit {

class Control;

// Notification type names the kit sends. Names compare without case (IsNotify).
namespace notify {
inline constexpr wchar_t kClick[] = L"click";
inline constexpr wchar_t kSelectChanged[] = L"selectchanged";
inline constexpr wchar_t kItemSelect[] = L"itemselect";
inline constexpr wchar_t kItemClick[] = L"itemclick";
inline constexpr wchar_t kValueChanged[] = L"valuechanged";
inline constexpr wchar_t kValueChanging[] = L"valuechanging";
inline constexpr wchar_t kTextChanged[] = L"textchanged";
inline constexpr wchar_t kKillFocus[] = L"killfocus";
inline constexpr wchar_t kSetFocus[] = L"setfocus";
inline constexpr wchar_t kMouseEnter[] = L"mouseenter";
inline constexpr wchar_t kMouseLeave[] = L"mouseleave";
inline constexpr wchar_t kMenu[] = L"menu";
inline constexpr wchar_t kWindowInit[] = L"windowinit";
inline constexpr wchar_t kTimer[] = L"timer";
inline constexpr wchar_t kDropDown[] = L"dropdown";
inline constexpr wchar_t kItemExpand[] = L"itemexpand";
// A tab layout shows another child (queued; wParam the new index, lParam the old one).
inline constexpr wchar_t kTabSelect[] = L"tabselect";
}  // namespace notify

struct Notification {
  std::wstring type;
  Control* sender = nullptr;  // may be null (program-sent notifications)
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  Point ptMouse;              // client position of the pointer when the notification was made
  std::uint64_t timestamp = 0;

  bool Is(std::wstring_view name) const;  // type equals `name` without case
  // The sender's name, or an empty string when there is no sender.
  const std::wstring& SenderName() const;
  bool From(std::wstring_view controlName) const;  // sender's name equals `controlName` without case
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(Notification& msg) = 0;
};

// Asked by the builder for every element name it does not know itself. Returns a new control (the tree
// takes ownership) or nullptr to skip the element.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual Control* CreateControl(std::wstring_view className) = 0;
};

}  // namespace kit
