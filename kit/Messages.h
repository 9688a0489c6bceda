// Window message numbers the kit itself knows. They are the Win32 values, so the Win32 backend passes
// messages through unchanged and the headless backend speaks the same numbers.
#pragma once

#include <cstdint>

namespace kit::msg {

constexpr std::uint32_t kDestroy = 0x0002;
constexpr std::uint32_t kClose = 0x0010;        // wParam: the close result the kit asked for
constexpr std::uint32_t kTimer = 0x0113;
constexpr std::uint32_t kSysCommand = 0x0112;
constexpr std::uint32_t kNcLButtonDblClk = 0x00A3;
constexpr std::uint32_t kDeviceChange = 0x0219;
constexpr std::uint32_t kUser = 0x0400;

constexpr std::uintptr_t kScMinimize = 0xF020;
constexpr std::uintptr_t kScMaximize = 0xF030;
constexpr std::uintptr_t kScRestore = 0xF120;
constexpr std::uintptr_t kScClose = 0xF060;

// Modal results.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

}  // namespace kit::msg
