// Recording of real input into the rows of the macro being edited.
//
// While a recording runs, every key press and release and every press and release of the five
// mouse buttons becomes a content row, with a delay row between consecutive events. The caller
// (a macro page) feeds the events it hears from the system-wide hooks; this class decides what
// becomes a row and keeps the state of the recording:
//
//   idle --Start--> armed --first captured event--> recording --Stop--> idle
//
// Delays are measured between the events' own time stamps, fixed (the delay edit's number), or
// left out. Keys and buttons the family cannot store are skipped. An event that would take the
// macro past the family's space ends the recording (Full): the caller stops and tells the user.
// At Stop, a key or button pressed during the recording and still held (or held before it and
// released during it, for buttons) leaves no unmatched press behind.
//
// The family differences are one record per family (RecorderTraitsOf). Plain C++, UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "keys/KeyCodes.h"
#include "macro/MacroModel.h"
#include "macro/MacroPageModel.h"

namespace halvren::macro {

enum class RecordState { Idle = 0, Armed = 1, Recording = 2 };

// The option chosen for delays: "delay_record", "delay_setting", "delay_no".
enum class DelayMode { Measured = 0, Fixed = 1, None = 2 };

// How a family records.
struct RecorderTraits {
  bool keyboardRows = false;  // every key (modifiers too) a key-usage row, buttons 0x82/0x02 rows
  int delayType = 0xFE;       // type byte of a delay row
  int delayStep = 1;          // delays are kept in steps of this many milliseconds
  int maxDelay = 0xFFFF;      // longest delay a row holds
  int fixedDelayScale = 1;    // milliseconds per unit of the delay edit
  int minDelayEdit = 0;       // what the delay edit accepts
  int maxDelayEdit = 65534;
};

const RecorderTraits& RecorderTraitsOf(MacroFamily family);

// The delay edit's text as a number the family accepts: digits up to the first other character,
// kept within the family's range (an empty or non-numeric text gives the lowest value).
int DelayEditValue(MacroFamily family, std::wstring_view text);

// The five mouse buttons, in the order the hooks name them.
enum class RecordedButton { Left = 0, Right, Middle, Back, Forward };

struct KeyInput {
  unsigned virtualKey = 0;
  bool down = true;     // press (false: release)
  bool system = false;  // a system key message (Alt held)
  std::uint64_t timeMs = 0;
};

struct ButtonInput {
  RecordedButton button = RecordedButton::Left;
  bool down = true;
  std::uint64_t timeMs = 0;
};

enum class CaptureResult {
  Captured,  // a row (with its delay row) was added
  Ignored,   // not recording, a repeat, a key the family cannot store, a click on the record button
  Full,      // the event does not fit: the recording is to end
};

class MacroRecorder {
 public:
  explicit MacroRecorder(MacroEditor& editor) : editor_(editor) {}

  RecordState State() const { return state_; }
  bool Active() const { return state_ != RecordState::Idle; }

  DelayMode Mode() const { return mode_; }
  void SetDelayMode(DelayMode mode) { mode_ = mode; }
  // The delay edit's number (in the edit's units; see RecorderTraits::fixedDelayScale).
  void SetFixedDelay(int editValue) { fixedDelay_ = editValue; }
  // The key names and the virtual-key map follow this layout.
  void SetKeyLayout(keys::KeyLayout layout) { layout_ = layout; }

  // While the pointer is over the record button its clicks are not recorded.
  void SetPointerOverRecordButton(bool over) { pointerOverButton_ = over; }
  bool PointerOverRecordButton() const { return pointerOverButton_; }

  // Clears the editor's rows and arms. The pointer counts as over the record button (the click
  // that started the recording came from it).
  void Start();
  // Ends the recording and balances the rows. True when nothing had to be removed.
  bool Stop();
  // Ends the recording and leaves the rows as they are (nothing is kept of it by the caller).
  void Abandon() { state_ = RecordState::Idle; }

  CaptureResult OnKey(const KeyInput& key);
  CaptureResult OnButton(const ButtonInput& button);

 private:
  // What an event becomes: its row and the counter it counts in.
  struct Pending {
    MacroRow row;
    int counterKey = 0;  // key: (modifier ? 0x100 : 0) | value; button: the button index
  };
  CaptureResult Capture(const Pending& event, std::uint64_t timeMs);
  int DelayBefore(std::uint64_t timeMs) const;
  bool Balance();

  MacroEditor& editor_;
  RecordState state_ = RecordState::Idle;
  DelayMode mode_ = DelayMode::Measured;
  int fixedDelay_ = 0;
  keys::KeyLayout layout_ = keys::KeyLayout::Standard;
  bool pointerOverButton_ = false;
  std::uint64_t lastEventTime_ = 0;
  bool haveLastKey_ = false;
  bool lastKeyDown_ = false;
  bool lastKeySystem_ = false;
  unsigned lastVirtualKey_ = 0;
  std::map<int, int> keyPresses_, keyReleases_, buttonPresses_, buttonReleases_;
};

}  // namespace halvren::macro
