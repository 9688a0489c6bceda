// The Windows pointer settings of the current user, as every mouse page shows and changes them:
// pointer acceleration, pointer speed, double-click speed and wheel scroll amount.
#pragma once

#include <cstdint>

#include "platform/PointerSystem.h"

namespace halvren::mouse {

inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 11;
inline constexpr int kDefaultLevel = 6;
inline constexpr int kDefaultWheelLines = 6;

struct PointerSettings {
  std::uint8_t enhancePrecision = 0;
  std::uint8_t scrollScreen = 0;
  std::int32_t doubleClickLevel = kDefaultLevel;  // 1 to 11
  std::int32_t speedLevel = kDefaultLevel;        // 1 to 11
  std::int32_t wheelLines = kDefaultWheelLines;   // -1 = one screen
  friend bool operator==(const PointerSettings&, const PointerSettings&) = default;
};

// The one record of the process, shared by every mouse page.
PointerSettings& ProcessPointerSettings();

// A level brought into 1 to 11.
int ClampLevel(int level);
// Level -> Windows pointer speed (1 to 20) and double-click time in ms; levels are clamped first.
int PointerSpeedOfLevel(int level);
int DoubleClickTimeOfLevel(int level);
// Windows pointer speed 0 to 20 -> level speed / 2 + 1; any other speed keeps `currentLevel`.
int LevelOfPointerSpeed(int speed, int currentLevel);
// The first level whose time is at most `milliseconds`, from level 1 down; 11 below 200 ms.
int LevelOfDoubleClickTime(int milliseconds);

// Fills the record from Windows. A value that cannot be read keeps what was set so far.
void ReadPointerSettings(PointerSettings& settings, platform::PointerSystem& system);
// Writes the record to the registry and to the live settings. True when everything was written.
bool ApplyPointerSettings(const PointerSettings& settings, platform::PointerSystem& system);
// Defaults (flags off, levels 6, 6 wheel lines), then ApplyPointerSettings.
bool ResetPointerSettings(PointerSettings& settings, platform::PointerSystem& system);

// What a page's pointer controls show for a record.
struct PointerControlsView {
  bool accelerationChecked = false;
  int speedSlider = kDefaultLevel;
  int doubleClickSlider = kDefaultLevel;
  bool screenChecked = false;
  bool wheelSliderEnabled = true;
  bool setWheelSlider = true;  // false: the wheel slider keeps its position
  int wheelSlider = kDefaultWheelLines;
  friend bool operator==(const PointerControlsView&, const PointerControlsView&) = default;
};
PointerControlsView PointerView(const PointerSettings& settings);

}  // namespace halvren::mouse
