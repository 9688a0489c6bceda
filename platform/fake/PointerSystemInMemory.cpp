/*
 * Plays the registry keys and the live pointer settings in memory. Of picks the mouse or desktop
 * key, and a key marked not present refuses both reads and writes. When liveReadsFail is set,
 * every live read fails. Each setter stores its value and logs one line, even while reads are
 * failing.
 */
#include "platform/PointerSystem.h"

namespace platform {

RegistryText InMemoryPointerSystem::ReadText(PointerKey key, std::wstring_view name) {
  RegistryText result;
  const Key& k = Of(key);
  // An absent key answers with keyOpened false and no value, like a key that cannot be opened.
  if (!k.present) return result;
  result.keyOpened = true;
  const auto found = k.values.find(std::wstring(name));
  // A missing name leaves value empty while keyOpened stays true.
  if (found != k.values.end()) result.value = found->second;
  return result;
}

bool InMemoryPointerSystem::WriteTexts(PointerKey key, const RegistryValues& values) {
  Key& k = Of(key);
  if (!k.present) return false;
  for (const auto& [name, text] : values) {
    k.values[name] = text;
    // Duplicates are appended again: writing Speed twice leaves it twice in writeOrder but once in
    // values.
    k.writeOrder.push_back(name);
  }
  return true;
}

bool InMemoryPointerSystem::GetAcceleration(std::array<int, 3>& out) {
  if (liveReadsFail) return false;
  out = acceleration;
  return true;
}

bool InMemoryPointerSystem::GetSpeed(int& out) {
  if (liveReadsFail) return false;
  out = speed;
  return true;
}

bool InMemoryPointerSystem::SetSpeed(int value) {
  speed = value;
  liveLog.push_back(L"speed " + std::to_wstring(value));
  return true;
}

bool InMemoryPointerSystem::SetAcceleration(const std::array<int, 3>& value) {
  acceleration = value;
  liveLog.push_back(L"accel " + std::to_wstring(value[0]) + L" " + std::to_wstring(value[1]) + L" " +
                    std::to_wstring(value[2]));
  return true;
}

bool InMemoryPointerSystem::SetDoubleClickTime(int milliseconds) {
  doubleClickTime = milliseconds;
  liveLog.push_back(L"double-click " + std::to_wstring(milliseconds));
  return true;
}

bool InMemoryPointerSystem::SetWheelScrollLines(int lines) {
  wheelLines = lines;
  liveLog.push_back(L"wheel " + std::to_wstring(lines));
  return true;
}

bool InMemoryPointerSystem::GetDoubleClickTime(int& milliseconds) {
  if (liveReadsFail) return false;
  milliseconds = doubleClickTime;
  return true;
}

bool InMemoryPointerSystem::GetWheelScrollLines(int& lines) {
  if (liveReadsFail) return false;
  lines = wheelLines;
  return true;
}

}  // namespace platform
