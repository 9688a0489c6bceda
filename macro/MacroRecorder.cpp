/*
 * Records key and mouse-button input as rows of a MacroEditor, for the mouse, Brisa and Tarn
 * families, with row codes and delay limits chosen by RecorderTraitsOf. Start clears the rows and
 * counters and arms the recorder. The first captured event moves it to Recording, and from then on
 * each event is preceded by a delay row unless the delay mode is None. Each captured press and
 * release is counted per key or button. Stop then calls Balance, which uses those counts to drop
 * presses left without a release.
 */
#include "macro/MacroRecorder.h"

#include <algorithm>
#include <vector>

#include "macro/MacroCodec.h"

namespace halvren::macro {

namespace {

// Fields are positional; the code reads keyboardRows, delayType, delayStep, maxDelay,
// fixedDelayScale, minDelayEdit and maxDelayEdit from these traits.
constexpr RecorderTraits kMouseTraits{false, 0xFE, 1, 0xFFFF, 1, 0, 65534};
constexpr RecorderTraits kBrisaTraits{false, 0xFE, 8, 2040, 8, 1, 255};
constexpr RecorderTraits kKeyboardTraits{true, 0x04, 1, 0xFFFF, 1, 0, 65534};

// The button bit of each RecordedButton.
constexpr int kButtonBits[] = {0x01, 0x02, 0x04, 0x08, 0x10};

// Counter keys of modifier rows are kept apart from key usages with the same number (Alt is bit
// 4, and so is the usage of A).
constexpr int kModifierCounter = 0x100;

// The modifier bit of a modifier's virtual key in the mouse families' rows; 0 for other keys.
int ModifierBitOfVirtualKey(unsigned vk) {
  switch (vk) {
    // Only the Windows keys have a bit per side (0x08 left, 0x80 right); both Shift, both Ctrl and
    // both Alt keys share one bit.
    case keys::vk::kLWin: return 0x08;
    case keys::vk::kRWin: return 0x80;
    case keys::vk::kLShift:
    case keys::vk::kRShift: return 0x02;
    case keys::vk::kLControl:
    case keys::vk::kRControl: return 0x01;
    case keys::vk::kLMenu:
    case keys::vk::kRMenu: return 0x04;
    default: return 0;
  }
}

// A program may send the side-less Shift, Ctrl and Alt keys; they count as the left ones.
unsigned SidedVirtualKey(unsigned vk) {
  switch (vk) {
    case keys::vk::kShift: return keys::vk::kLShift;
    case keys::vk::kControl: return keys::vk::kLControl;
    case keys::vk::kMenu: return keys::vk::kLMenu;
    default: return vk;
  }
}

}  // namespace

const RecorderTraits& RecorderTraitsOf(MacroFamily family) {
  switch (family) {
    case MacroFamily::Brisa:
    case MacroFamily::Brisa_Driver: return kBrisaTraits;
    case MacroFamily::Tarn: return kKeyboardTraits;
    default: return kMouseTraits;
  }
}

// Reads the leading digits and stops at the first other character, so "12ab" gives 12. Text with
// no leading digit gives 0, which the clamp then raises to the family's minimum.
int DelayEditValue(MacroFamily family, std::wstring_view text) {
  const RecorderTraits& t = RecorderTraitsOf(family);
  long long n = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    // The cap of 1000000 stops a long run of digits from overflowing before the clamp.
    n = std::min<long long>(n * 10 + (c - L'0'), 1000000);
  }
  return static_cast<int>(std::clamp<long long>(n, t.minDelayEdit, t.maxDelayEdit));
}

void MacroRecorder::Start() {
  editor_.Rows().clear();
  keyPresses_.clear();
  keyReleases_.clear();
  buttonPresses_.clear();
  buttonReleases_.clear();
  haveLastKey_ = false;
  pointerOverButton_ = true;
  state_ = RecordState::Armed;
}

bool MacroRecorder::Stop() {
  if (state_ == RecordState::Idle) return true;
  state_ = RecordState::Idle;
  return Balance();
}

// Returns the milliseconds of the delay row placed before an event at `timeMs`.
int MacroRecorder::DelayBefore(std::uint64_t timeMs) const {
  const RecorderTraits& t = RecorderTraitsOf(editor_.Family());
  long long ms = 0;
  if (mode_ == DelayMode::Fixed) {
    // Fixed mode ignores time: the user's value is clamped to the edit range, then scaled.
    ms = static_cast<long long>(std::clamp(fixedDelay_, t.minDelayEdit, t.maxDelayEdit)) * t.fixedDelayScale;
  } else {
    // A clock that runs backwards gives a zero gap rather than an unsigned wraparound.
    const std::uint64_t gap = timeMs > lastEventTime_ ? timeMs - lastEventTime_ : 0;
    ms = static_cast<long long>(std::min<std::uint64_t>(gap, static_cast<std::uint64_t>(t.maxDelay)));
  }
  ms = std::min<long long>(ms, t.maxDelay);
  // Rounds down to a multiple of the step: with a step of 8, 1237 ms becomes 1232.
  return static_cast<int>(ms - ms % t.delayStep);
}

CaptureResult MacroRecorder::Capture(const Pending& event, std::uint64_t timeMs) {
  std::vector<MacroRow> add;
  if (state_ == RecordState::Recording && mode_ != DelayMode::None) {
    // No delay goes before the first event, because the state is still Armed then.
    add.push_back(MacroRow{L"", RecorderTraitsOf(editor_.Family()).delayType, DelayBefore(timeMs)});
  }
  add.push_back(event.row);
  // The space check before every event, and the event with its delay must fit as a whole.
  std::vector<MacroRow> after = editor_.Rows();
  after.insert(after.end(), add.begin(), add.end());
  // Both checks must pass; on Full nothing changes, so lastEventTime_ and the rows stay as they
  // were.
  if (!editor_.HasRoom() || !EncodedSizeFits(editor_.Family(), after, editor_.Loop().mode, 0)) {
    return CaptureResult::Full;
  }
  lastEventTime_ = timeMs;
  editor_.Rows() = std::move(after);
  state_ = RecordState::Recording;
  return CaptureResult::Captured;
}

CaptureResult MacroRecorder::OnKey(const KeyInput& key) {
  if (state_ == RecordState::Idle) return CaptureResult::Ignored;
  const unsigned vk = SidedVirtualKey(key.virtualKey);
  // A held key repeats its press; a message may also come twice.
  if (haveLastKey_ && lastKeyDown_ == key.down && lastKeySystem_ == key.system && lastVirtualKey_ == vk) {
    return CaptureResult::Ignored;
  }
  const bool keyboard = RecorderTraitsOf(editor_.Family()).keyboardRows;
  Pending event;
  const int modifierBit = keyboard ? 0 : ModifierBitOfVirtualKey(vk);
  if (modifierBit != 0) {
    event.row = MacroRow{L"", key.down ? 0x81 : 0x01, modifierBit};
    // Setting bit 0x100 keeps Alt's counter (0x104) apart from usage 4.
    event.counterKey = kModifierCounter | modifierBit;
  } else {
    const keys::KeyUsage usage = keys::UsageFromVirtualKey(vk, layout_);
    // No usage, or one without a key name (media keys): nothing the macro could replay.
    if (usage == keys::kUsageNone || keys::UsageName(usage, layout_).empty()) return CaptureResult::Ignored;
    // A modifier code in a key row would be read back as another key by the mouse families.
    if (!keyboard && keys::IsModifierKey(usage)) return CaptureResult::Ignored;
    const int press = keyboard ? 0x81 : 0x82;
    // A release is the press code without its top bit: 0x82 becomes 0x02.
    event.row = MacroRow{L"", key.down ? press : press & 0x7F, usage};
    event.counterKey = usage;
  }
  const CaptureResult result = Capture(event, key.timeMs);
  if (result != CaptureResult::Captured) return result;
  ++(key.down ? keyPresses_ : keyReleases_)[event.counterKey];
  haveLastKey_ = true;
  lastKeyDown_ = key.down;
  lastKeySystem_ = key.system;
  lastVirtualKey_ = vk;
  return result;
}

CaptureResult MacroRecorder::OnButton(const ButtonInput& input) {
  // pointerOverButton_ is set by Start, so button input is ignored until other code clears it.
  if (state_ == RecordState::Idle || pointerOverButton_) return CaptureResult::Ignored;
  const int index = static_cast<int>(input.button);
  if (index < 0 || index >= static_cast<int>(std::size(kButtonBits))) return CaptureResult::Ignored;
  const int bit = kButtonBits[index];
  Pending event;
  if (RecorderTraitsOf(editor_.Family()).keyboardRows) {
    event.row = MacroRow{L"", input.down ? 0x82 : 0x02, bit};
  } else {
    const int code = (input.down ? 0xA0 : 0x20) | bit;
    // Mouse families put the same code in both type and value. For example, a right-button press
    // gives 0xA0|0x02 = 0xA2.
    event.row = MacroRow{L"", code, code};
  }
  event.counterKey = index;
  const CaptureResult result = Capture(event, input.timeMs);
  if (result == CaptureResult::Captured) ++(input.down ? buttonPresses_ : buttonReleases_)[index];
  return result;
}

// Returns false if any key or button has unequal press and release counts.
bool MacroRecorder::Balance() {
  std::vector<MacroRow>& rows = editor_.Rows();
  const bool keyboard = RecorderTraitsOf(editor_.Family()).keyboardRows;
  bool balanced = true;
  auto surplusOf = [](const std::map<int, int>& releases, int key, int presses) {
    const auto it = releases.find(key);
    return presses - (it == releases.end() ? 0 : it->second);
  };
  // Removes the last `count` rows that `match`.
  auto removeLast = [&rows](int count, auto match) {
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0 && count > 0; --i) {
      if (!match(rows[static_cast<std::size_t>(i)])) continue;
      rows.erase(rows.begin() + i);
      --count;
    }
  };
  // Extra presses are removed from the end, latest first, but the delay rows before them stay.
  // Extra releases (surplus below zero) only make the result false and are left in place.
  for (const auto& [key, presses] : keyPresses_) {
    const int surplus = surplusOf(keyReleases_, key, presses);
    if (surplus != 0) balanced = false;
    if (surplus <= 0) continue;
    const bool modifier = (key & kModifierCounter) != 0;
    // For modifier counters the low byte is the modifier bit matched by row value.
    const int value = key & 0xFF;
    const int pressType = keyboard || modifier ? 0x81 : 0x82;
    removeLast(surplus, [&](const MacroRow& r) { return r.type == pressType && r.value == value; });
  }
  for (const auto& [index, presses] : buttonPresses_) {
    const int surplus = surplusOf(buttonReleases_, index, presses);
    if (surplus != 0) balanced = false;
    if (surplus <= 0) continue;
    const int bit = kButtonBits[index];
    removeLast(surplus, [&](const MacroRow& r) {
      if (keyboard) return (r.type == 0x82 || r.type == 0x02) && r.value == bit;
      return r.type == (0xA0 | bit) || r.type == (0x20 | bit);
    });
  }
  return balanced;
}

}  // namespace halvren::macro
