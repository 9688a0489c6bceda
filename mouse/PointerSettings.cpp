/*
 * Maps the system's pointer speed, double-click time, wheel lines and acceleration to and from
 * 1-based slider levels kept in one process-wide PointerSettings. ReadPointerSettings fills it
 * from system calls and stored text values. ApplyPointerSettings writes it back both as stored
 * text and through the live setter calls. PointerView derives what the controls show. The two
 * level tables convert in both directions, and ClampLevel keeps each table index in range.
 */
#include "mouse/PointerSettings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwchar>
#include <limits>
#include <optional>
#include <string>

namespace halvren::mouse {
namespace {

// Level n gives kSpeeds[n-1]. From level 2 up that is 2*(n-1), which LevelOfPointerSpeed inverts.
constexpr std::array<int, kMaxLevel> kSpeeds = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
// The time drops 70 ms per level, so a higher level means a shorter double-click time.
constexpr std::array<int, kMaxLevel> kDoubleClickTimes = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};

// A decimal integer with optional sign and surrounding blanks; nothing for any other text.
std::optional<long long> ParseDecimal(const std::wstring& text) {
  const wchar_t* begin = text.c_str();
  wchar_t* end = nullptr;
  // errno is reset so that a stale ERANGE from an earlier call is not taken as overflow.
  errno = 0;
  const long long value = std::wcstoll(begin, &end, 10);
  // Text with no digits, or a value outside the long long range, is rejected. wcstoll itself skips
  // leading blanks.
  if (end == begin || errno == ERANGE) return std::nullopt;
  while (*end == L' ' || *end == L'\t') ++end;
  // Trailing blanks are allowed but nothing else: "12 " parses, "12x" does not.
  if (*end != L'\0') return std::nullopt;
  return value;
}

std::optional<int> ParseInt(const std::wstring& text) {
  const auto value = ParseDecimal(text);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

// Wheel lines as stored: the system may store "one screen" as the unsigned 4294967295.
std::optional<int> ParseWheelLines(const std::wstring& text) {
  const auto value = ParseDecimal(text);
  // This check comes before ParseInt, which would reject 4294967295 as outside the int range. The
  // value becomes -1, the same value ApplyPointerSettings writes for scrolling by screen.
  if (value && *value == 0xFFFFFFFFll) return -1;
  return ParseInt(text);
}

}  // namespace

PointerSettings& ProcessPointerSettings() {
  static PointerSettings settings;
  return settings;
}

int ClampLevel(int level) { return std::clamp(level, kMinLevel, kMaxLevel); }

int PointerSpeedOfLevel(int level) { return kSpeeds[static_cast<std::size_t>(ClampLevel(level) - 1)]; }

int DoubleClickTimeOfLevel(int level) {
  return kDoubleClickTimes[static_cast<std::size_t>(ClampLevel(level) - 1)];
}

int LevelOfPointerSpeed(int speed, int currentLevel) {
  // Speeds 0 to 20 map to speed/2+1: 0 or 1 gives level 1, 10 gives 6, 20 gives 11. Odd speeds
  // round down, so 7 gives level 4, whose table speed is 6. Out-of-range speeds keep the current
  // level.
  if (speed < 0 || speed > 20) return currentLevel;
  return speed / 2 + 1;
}

int LevelOfDoubleClickTime(int milliseconds) {
  // Returns the first level whose time is at or below the value. For example, 700 ms passes over
  // 900, 830 and 760 and lands on level 4 (690). Anything under 200 ends the loop and gets level
  // 11.
  for (int level = kMinLevel; level <= kMaxLevel; ++level) {
    if (kDoubleClickTimes[static_cast<std::size_t>(level - 1)] <= milliseconds) return level;
  }
  return kMaxLevel;
}

void ReadPointerSettings(PointerSettings& settings, platform::PointerSystem& system) {
  std::array<int, 3> acceleration{};
  if (system.GetAcceleration(acceleration)) {
    // Any nonzero acceleration value turns precision on. A failed call leaves both precision and
    // speed at their earlier values.
    settings.enhancePrecision = std::any_of(acceleration.begin(), acceleration.end(), [](int v) { return v != 0; }) ? 1 : 0;
  }
  int speed = 0;
  if (system.GetSpeed(speed)) settings.speedLevel = LevelOfPointerSpeed(speed, settings.speedLevel);
  // Double-click and wheel lines are reset before reading, so a missing or unparsable value falls
  // back to the default instead of keeping the earlier one.
  settings.doubleClickLevel = kDefaultLevel;
  settings.wheelLines = kDefaultWheelLines;

  const platform::RegistryText doubleClick = system.ReadText(platform::PointerKey::Mouse, L"DoubleClickSpeed");
  if (doubleClick.value) {
    if (const auto ms = ParseInt(*doubleClick.value)) settings.doubleClickLevel = LevelOfDoubleClickTime(*ms);
  }

  const platform::RegistryText wheel = system.ReadText(platform::PointerKey::Desktop, L"WheelScrollLines");
  if (wheel.value) {
    // A stored 0 is read as 3 lines.
    if (const auto lines = ParseWheelLines(*wheel.value)) settings.wheelLines = *lines == 0 ? 3 : *lines;
  }
  // scrollScreen changes only when the key could be opened, and it is set only by the one-screen
  // value -1.
  if (wheel.keyOpened) settings.scrollScreen = settings.wheelLines == -1 ? 1 : 0;
}

bool ApplyPointerSettings(const PointerSettings& settings, platform::PointerSystem& system) {
  const bool on = settings.enhancePrecision != 0;
  const int speed = PointerSpeedOfLevel(settings.speedLevel);
  const int doubleClick = DoubleClickTimeOfLevel(settings.doubleClickLevel);
  // Scrolling by screen overrides the line count and is written as -1.
  const int wheel = settings.scrollScreen != 0 ? -1 : settings.wheelLines;

  // Each write runs even after an earlier failure because its call comes before && ok. The on
  // values 6, 10 and 1 match the array later passed to SetAcceleration.
  bool ok = system.WriteTexts(platform::PointerKey::Mouse, {
                                                               {L"MouseSpeed", on ? L"1" : L"0"},
                                                               {L"MouseThreshold1", on ? L"6" : L"0"},
                                                               {L"MouseThreshold2", on ? L"10" : L"0"},
                                                               {L"DoubleClickSpeed", std::to_wstring(doubleClick)},
                                                               {L"MouseSensitivity", std::to_wstring(speed)},
                                                           });
  ok = system.WriteTexts(platform::PointerKey::Desktop, {{L"WheelScrollLines", std::to_wstring(wheel)}}) && ok;

  ok = system.SetSpeed(speed) && ok;
  ok = system.SetAcceleration(on ? std::array<int, 3>{6, 10, 1} : std::array<int, 3>{0, 0, 0}) && ok;
  ok = system.SetDoubleClickTime(doubleClick) && ok;
  ok = system.SetWheelScrollLines(wheel) && ok;
  return ok;
}

bool ResetPointerSettings(PointerSettings& settings, platform::PointerSystem& system) {
  // The settings are reset to their member defaults before applying, so they stay reset even when
  // the apply fails.
  settings = PointerSettings{};
  return ApplyPointerSettings(settings, system);
}

PointerControlsView PointerView(const PointerSettings& settings) {
  PointerControlsView view;
  view.accelerationChecked = settings.enhancePrecision != 0;
  view.speedSlider = ClampLevel(settings.speedLevel);
  view.doubleClickSlider = ClampLevel(settings.doubleClickLevel);
  view.screenChecked = settings.scrollScreen != 0;
  // While scrolling by screen, the wheel slider is disabled and left unset, and its view value is
  // 0.
  view.wheelSliderEnabled = !view.screenChecked;
  view.setWheelSlider = !view.screenChecked;
  view.wheelSlider = view.screenChecked ? 0 : settings.wheelLines;
  return view;
}

}  // namespace halvren::mouse
