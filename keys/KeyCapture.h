// The key capture of the button assignment dialogs: keys pressed anywhere on the desktop become
// the keys of a keyboard-key assignment, with the modifiers chosen by check boxes.
//
// Plain C++ over virtual-key codes and millisecond times; the dialog feeds it the presses its
// keyboard hook hears.
#pragma once

#include <cstdint>
#include <string>

#include "keys/KeyCodes.h"
#include "keys/TextLookup.h"

namespace halvren::keys {

// Two presses closer than this make a two-key capture (four-byte families).
inline constexpr std::uint64_t kTwoKeyWindowMs = 500;

// The modifier check boxes of the dialog.
struct ModifierBoxes {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool win = false;

  // Ctrl bit 0, Shift bit 1, Alt bit 2, Win bit 3.
  ModifierBits Bits() const;
};

// True for the left and right Shift, Control and Alt keys, the generic ones and both Windows
// keys: the capture ignores them (modifiers come from the check boxes).
bool IsModifierVirtualKey(unsigned virtualKey);

class KeyCapture {
 public:
  // `twoKeys`: a second key within kTwoKeyWindowMs joins the first (Velk, Dorn, Quill); otherwise
  // every key replaces the captured one (Brisa, Brisa_Driver).
  explicit KeyCapture(bool twoKeys) : twoKeys_(twoKeys) {}

  // A key press at `timeMs`. Modifier keys are ignored (false). Otherwise the capture changes and
  // the answer is true. A key the device cannot store (no usage, or a usage without a key name)
  // is remembered as refused: the capture is not usable until another key replaces it.
  bool OnKeyDown(unsigned virtualKey, std::uint64_t timeMs, const TextLookup& texts);

  // The last usage in the low byte and, after two quick presses, the first in the next byte.
  std::uint32_t Captured() const { return captured_; }
  bool Refused() const { return refused_; }
  // The keys as text ("A", "A+B"), without modifier prefixes.
  const std::wstring& KeysText() const { return keysText_; }

  void Clear();

 private:
  bool twoKeys_;
  std::uint32_t captured_ = 0;
  std::uint64_t lastTime_ = 0;
  bool refused_ = false;
  std::wstring keysText_;
};

// The preview of a capture: the prefix of each checked box put in front in the order Ctrl, Alt,
// Shift, Win (so all four read "Win+Shift+Alt+Ctrl+" then the keys).
std::wstring CapturePreview(const std::wstring& keysText, const ModifierBoxes& boxes);

// The three-byte families' preview: prefixes in the order Ctrl, Alt, Shift, Win, then the key
// name, or, without a key, the prefixes without their last "+".
std::wstring ThreeBytePreview(const std::wstring& keyName, const ModifierBoxes& boxes);

// A click on a modifier box edits the preview at once. `name` is "Ctrl", "Alt", "Shift" or
// "Win"; `wasChecked` the box's state before the click. Checked before: the first "Name+" is
// removed, or when there is none the first "Name". Unchecked before: "Name" on an empty preview,
// else "Name+" in front.
std::wstring ToggleModifierInPreview(const std::wstring& preview, const std::wstring& name, bool wasChecked);

}  // namespace halvren::keys
