/*
 * Turns key presses heard on the desktop into a captured key usage with its text, and builds
 * preview strings from the modifier check boxes. OnKeyDown maps a virtual key through the current
 * layout, then either replaces the capture or, when two-key captures are enabled, joins it to a
 * one-key capture pressed within kTwoKeyWindowMs. Clear resets every piece of state. The preview
 * functions only compose strings.
 */
#include "keys/KeyCapture.h"

namespace halvren::keys {

ModifierBits ModifierBoxes::Bits() const {
  return static_cast<ModifierBits>((ctrl ? kModCtrl : 0) | (shift ? kModShift : 0) | (alt ? kModAlt : 0) |
                                   (win ? kModWin : 0));
}

bool IsModifierVirtualKey(unsigned virtualKey) {
  switch (virtualKey) {
    case vk::kShift:
    case vk::kControl:
    case vk::kMenu:
    case vk::kLShift:
    case vk::kRShift:
    case vk::kLControl:
    case vk::kRControl:
    case vk::kLMenu:
    case vk::kRMenu:
    case vk::kLWin:
    case vk::kRWin:
      return true;
    default:
      return false;
  }
}

bool KeyCapture::OnKeyDown(unsigned virtualKey, std::uint64_t timeMs, const TextLookup& texts) {
  // The function returns before touching lastTime_, so a modifier pressed between two keys does
  // not break the two-key window.
  if (IsModifierVirtualKey(virtualKey)) return false;
  const KeyUsage usage = UsageFromVirtualKey(virtualKey, texts);
  const std::wstring name = usage != 0 ? UsageName(usage, texts) : std::wstring();
  // The window is measured from the previous accepted key press, which is read here before it is
  // overwritten.
  const std::uint64_t before = lastTime_;
  lastTime_ = timeMs;
  if (name.empty()) {
    // Nothing the device could store; the next key starts a new capture.
    captured_ = 0;
    keysText_.clear();
    refused_ = true;
    lastTime_ = 0;
    return true;
  }
  // captured_ <= 0xFF lets only a one-key capture join. If timeMs is earlier than before, the
  // unsigned difference wraps to a large value and the key does not join. Example: A at 1000 and B
  // at 1300 are 300 ms apart, so captured_ becomes 0x0405 and the text becomes "A+B".
  const bool joins = twoKeys_ && before != 0 && timeMs - before < kTwoKeyWindowMs && captured_ != 0 &&
                     captured_ <= 0xFF && !refused_;
  refused_ = false;
  if (!joins) {
    captured_ = usage;
    keysText_ = name;
    return true;
  }
  // The first key's name is looked up again from its low byte, in the current layout.
  keysText_ = UsageName(static_cast<KeyUsage>(captured_ & 0xFF), texts) + L"+" + name;
  captured_ = (captured_ & 0xFF) << 8 | usage;
  lastTime_ = 0;  // a third quick key starts a new capture
  return true;
}

void KeyCapture::Clear() {
  captured_ = 0;
  lastTime_ = 0;
  refused_ = false;
  keysText_.clear();
}

std::wstring CapturePreview(const std::wstring& keysText, const ModifierBoxes& boxes) {
  std::wstring preview = keysText;
  // Each prefix is put in front, so a later box ends up first: Ctrl and Shift with "A" give
  // "Shift+Ctrl+A".
  if (boxes.ctrl) preview = L"Ctrl+" + preview;
  if (boxes.alt) preview = L"Alt+" + preview;
  if (boxes.shift) preview = L"Shift+" + preview;
  if (boxes.win) preview = L"Win+" + preview;
  return preview;
}

// Unlike CapturePreview, this appends the prefixes. Ctrl and Shift with no key give "Ctrl+Shift".
std::wstring ThreeBytePreview(const std::wstring& keyName, const ModifierBoxes& boxes) {
  std::wstring prefixes;
  if (boxes.ctrl) prefixes += L"Ctrl+";
  if (boxes.alt) prefixes += L"Alt+";
  if (boxes.shift) prefixes += L"Shift+";
  if (boxes.win) prefixes += L"Win+";
  if (!keyName.empty()) return prefixes + keyName;
  if (!prefixes.empty()) prefixes.pop_back();
  return prefixes;
}

std::wstring ToggleModifierInPreview(const std::wstring& preview, const std::wstring& name, bool wasChecked) {
  // Adding a modifier just prepends it. Removing "Ctrl" from "Ctrl+A" gives "A".
  if (!wasChecked) return preview.empty() ? name : name + L"+" + preview;
  std::wstring result = preview;
  const std::wstring withPlus = name + L"+";
  std::size_t at = result.find(withPlus);
  if (at != std::wstring::npos) return result.erase(at, withPlus.size());
  at = result.find(name);
  if (at != std::wstring::npos) result.erase(at, name.size());
  return result;
}

}  // namespace halvren::keys
