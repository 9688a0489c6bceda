// The Windows pointer settings of the current user: the text values under the keys
// "Control Panel\Mouse" and "Control Panel\Desktop" of the current user, and the live system
// parameters (pointer speed, acceleration, double-click time, wheel scroll lines).
//
// The real calls live in platform/win32/PointerSystem.cpp. Natively the process's pointer system
// is an InMemoryPointerSystem.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class PointerKey { Mouse, Desktop };  // Control Panel\Mouse, Control Panel\Desktop

// The result of reading one text value: whether the key could be opened, and the value when it
// could be read.
struct RegistryText {
  bool keyOpened = false;
  std::optional<std::wstring> value;
};

using RegistryValues = std::vector<std::pair<std::wstring, std::wstring>>;

class PointerSystem {
 public:
  virtual ~PointerSystem() = default;

  // Current user's registry. A text value is read with at most 512 bytes.
  virtual RegistryText ReadText(PointerKey key, std::wstring_view name) = 0;
  // Opens the key for writing and writes the text values in order (each with its terminating
  // null). False, with nothing written, when the key cannot be opened; false also when a value
  // could not be written.
  virtual bool WriteTexts(PointerKey key, const RegistryValues& values) = 0;

  // Live settings. The setters announce the change to other applications.
  virtual bool GetAcceleration(std::array<int, 3>& thresholdsAndAcceleration) = 0;
  virtual bool GetSpeed(int& speed) = 0;  // 1 to 20
  virtual bool SetSpeed(int speed) = 0;
  virtual bool SetAcceleration(const std::array<int, 3>& thresholdsAndAcceleration) = 0;
  virtual bool SetDoubleClickTime(int milliseconds) = 0;
  // -1 scrolls one screen per notch. Also saved to the user profile.
  virtual bool SetWheelScrollLines(int lines) = 0;
  virtual bool GetDoubleClickTime(int& milliseconds) = 0;
  virtual bool GetWheelScrollLines(int& lines) = 0;  // -1 for one screen
};

// The pointer settings of this process: the system's on Windows, an InMemoryPointerSystem
// elsewhere.
PointerSystem& SystemPointer();

// Keeps everything in memory and records the live calls in order ("speed 10", "accel 6 10 1",
// "double-click 480", "wheel 6"), for tests and systems without pointer settings.
class InMemoryPointerSystem final : public PointerSystem {
 public:
  struct Key {
    bool present = true;
    std::map<std::wstring, std::wstring> values;
    std::vector<std::wstring> writeOrder;  // names as they were written
  };

  Key mouse;
  Key desktop;
  std::array<int, 3> acceleration{6, 10, 1};
  int speed = 10;
  int doubleClickTime = 500;
  int wheelLines = 3;
  bool liveReadsFail = false;
  std::vector<std::wstring> liveLog;

  RegistryText ReadText(PointerKey key, std::wstring_view name) override;
  bool WriteTexts(PointerKey key, const RegistryValues& values) override;
  bool GetAcceleration(std::array<int, 3>& out) override;
  bool GetSpeed(int& out) override;
  bool SetSpeed(int value) override;
  bool SetAcceleration(const std::array<int, 3>& value) override;
  bool SetDoubleClickTime(int milliseconds) override;
  bool SetWheelScrollLines(int lines) override;
  bool GetDoubleClickTime(int& milliseconds) override;
  bool GetWheelScrollLines(int& lines) override;

 private:
  Key& Of(PointerKey key) { return key == PointerKey::Mouse ? mouse : desktop; }
};

}  // namespace platform
