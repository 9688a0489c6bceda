// Pointer settings of the current user: HKCU\Control Panel\Mouse and \Desktop, and
// SystemParametersInfo for the live values.
#include "platform/PointerSystem.h"

#include <windows.h>

#include <array>

namespace platform {
namespace {

const wchar_t* KeyPath(PointerKey key) {
  return key == PointerKey::Mouse ? L"Control Panel\\Mouse" : L"Control Panel\\Desktop";
}

constexpr UINT kAnnounce = SPIF_SENDCHANGE;

class Win32PointerSystem final : public PointerSystem {
 public:
  RegistryText ReadText(PointerKey key, std::wstring_view name) override {
    RegistryText result;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(key), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return result;
    }
    result.keyOpened = true;
    std::array<wchar_t, 256> buffer{};  // 512 bytes
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    DWORD type = 0;
    const std::wstring valueName(name);
    if (RegQueryValueExW(handle, valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      // The stored text need not end with a null: take what was read, up to the first null.
      std::size_t count = bytes / sizeof(wchar_t);
      if (count > buffer.size()) count = buffer.size();
      std::wstring text(buffer.data(), count);
      const std::size_t end = text.find(L'\0');
      if (end != std::wstring::npos) text.resize(end);
      result.value = std::move(text);
    }
    RegCloseKey(handle);
    return result;
  }

  bool WriteTexts(PointerKey key, const RegistryValues& values) override {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(key), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) {
      return false;
    }
    bool all = true;
    for (const auto& [name, text] : values) {
      const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
      if (RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         bytes) != ERROR_SUCCESS) {
        all = false;
      }
    }
    RegCloseKey(handle);
    return all;
  }

  bool GetAcceleration(std::array<int, 3>& out) override {
    int values[3] = {0, 0, 0};
    if (!SystemParametersInfoW(SPI_GETMOUSE, 0, values, 0)) return false;
    out = {values[0], values[1], values[2]};
    return true;
  }

  bool GetSpeed(int& out) override {
    int speed = 0;
    if (!SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0)) return false;
    out = speed;
    return true;
  }

  bool SetSpeed(int speed) override {
    // The speed goes in pvParam; Wine takes it from uiParam, so it is passed in both.
    return SystemParametersInfoW(SPI_SETMOUSESPEED, static_cast<UINT>(speed),
                                 reinterpret_cast<void*>(static_cast<INT_PTR>(speed)), kAnnounce) != FALSE;
  }

  bool SetAcceleration(const std::array<int, 3>& value) override {
    int values[3] = {value[0], value[1], value[2]};
    return SystemParametersInfoW(SPI_SETMOUSE, 0, values, kAnnounce) != FALSE;
  }

  bool SetDoubleClickTime(int milliseconds) override {
    return SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, static_cast<UINT>(milliseconds), nullptr,
                                 kAnnounce) != FALSE;
  }

  bool SetWheelScrollLines(int lines) override {
    // -1 becomes WHEEL_PAGESCROLL (UINT_MAX): one screen per notch.
    return SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, static_cast<UINT>(lines), nullptr,
                                 SPIF_UPDATEINIFILE | kAnnounce) != FALSE;
  }

  bool GetDoubleClickTime(int& milliseconds) override {
    milliseconds = static_cast<int>(::GetDoubleClickTime());
    return true;
  }

  bool GetWheelScrollLines(int& lines) override {
    UINT value = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &value, 0)) return false;
    lines = value == WHEEL_PAGESCROLL ? -1 : static_cast<int>(value);
    return true;
  }
};

}  // namespace

PointerSystem& SystemPointer() {
  static Win32PointerSystem system;
  return system;
}

}  // namespace platform
