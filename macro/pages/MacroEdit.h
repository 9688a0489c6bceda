// The small modal dialog of the macro pages: a name, a confirmation, a key, a delay, a pointer
// move or a mouse button, by its mode. Every family's dialog is built from the one layout
// "XML\MacroEdit.xml": for a mouse family each control name gets the family's suffix as the
// dialog is built ("result_value" -> "result_value_Velk"), so the controls are the family's own;
// the keyboard window's dialog keeps the names as written. The window class names the family
// ("MacroEdit_Velk"; "MacroEdit" for the keyboard).
//
// A key is captured while the dialog has the keyboard: each key release writes the key into the
// two edits ("Shift" / "Special" for a modifier, the key name and an empty second edit otherwise;
// the keyboard keeps modifier keys as keys of their own).
//
// Editing and renaming open with the current value (MacroEditStart); a new delay starts at 50 ms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/Kit.h"
#include "macro/MacroFormat.h"

namespace halvren::macro::pages {

enum MacroEditMode : int {
  kEditNewName = 0,
  kEditRename = 1,
  kEditConfirm = 2,
  kEditKey = 3,
  kEditMove = 5,
  kEditDelay = 6,
  kEditButton = 9,
};

// What the dialog answered (filled when it closes with OK).
struct MacroEditAnswer {
  std::wstring first;   // "result_value": a name, a key name, the delay or X
  std::wstring second;  // "result_value2": "Special" for a modifier key, or Y
  std::int32_t number = 0;  // mode 3: the captured key usage or modifier bit; 5: X; 6: the delay
  std::int32_t number2 = 0; // mode 5: Y
  int button = -1;          // mode 9: 0 left, 1 right, 2 middle
  bool captured = false;    // mode 3: a key was pressed
};

// What the dialog shows when it opens (editing a row, renaming a macro).
struct MacroEditStart {
  std::wstring text;          // modes 0 and 1: the name
  std::int32_t number = 0;    // 3: the key usage (or modifier bit); 5: X; 6: the delay
  std::int32_t number2 = 0;   // 5: Y
  bool modifier = false;      // 3: `number` is a modifier bit
  int button = 0;             // 9: 0 left, 1 right, 2 middle
};

// The one layout of every family's dialog.
inline constexpr wchar_t kMacroEditLayout[] = L"XML\\MacroEdit.xml";

class MacroEdit : public kit::Window {
 public:
  // `family`: whose suffix and name length; Tarn (the keyboard window) has no suffix. `start`:
  // the value the dialog opens with (nullptr: empty, a delay of 50 ms, a move of 0, 0).
  MacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer* answer,
            const MacroEditStart* start = nullptr);

  std::wstring GetWindowClassName() const override;
  kit::Control* CreateRoot() override;
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;
  void OnKey(const kit::KeyInput& input) override;
  void OnFinalMessage() override { delete this; }

  // Shows the dialog modally (it deletes itself); true for OK.
  bool Run();

  std::wstring Suffix() const;
  kit::Control* Part(std::wstring_view base) const;

 private:
  void KeepNumber(kit::Control* edit, int low, int high);
  void ShowKey(std::int32_t value, bool modifier);

  kit::Window* owner_;
  MacroFamily family_;
  int mode_;
  MacroEditAnswer* answer_;
  std::optional<MacroEditStart> start_;
  std::int32_t capturedValue_ = 0;
  bool captured_ = false;
};

// The family dialogs (the names the skin's scripts and layouts know them by).
class MacroEdit_Velk final : public MacroEdit {
 public:
  MacroEdit_Velk(kit::Window* owner, int mode, MacroEditAnswer* a, const MacroEditStart* s = nullptr)
      : MacroEdit(owner, MacroFamily::Velk, mode, a, s) {}
};
class MacroEdit_Dorn final : public MacroEdit {
 public:
  MacroEdit_Dorn(kit::Window* owner, int mode, MacroEditAnswer* a, const MacroEditStart* s = nullptr)
      : MacroEdit(owner, MacroFamily::Dorn, mode, a, s) {}
};
class MacroEdit_Quill final : public MacroEdit {
 public:
  MacroEdit_Quill(kit::Window* owner, int mode, MacroEditAnswer* a, const MacroEditStart* s = nullptr)
      : MacroEdit(owner, MacroFamily::Quill, mode, a, s) {}
};
class MacroEdit_Brisa final : public MacroEdit {
 public:
  MacroEdit_Brisa(kit::Window* owner, int mode, MacroEditAnswer* a, const MacroEditStart* s = nullptr)
      : MacroEdit(owner, MacroFamily::Brisa, mode, a, s) {}
};
class MacroEdit_Brisa_Driver final : public MacroEdit {
 public:
  MacroEdit_Brisa_Driver(kit::Window* owner, int mode, MacroEditAnswer* a, const MacroEditStart* s = nullptr)
      : MacroEdit(owner, MacroFamily::Brisa_Driver, mode, a, s) {}
};

// Shows the family's dialog in `mode` (opening with `start` when given); true for OK with
// `answer` filled.
bool AskMacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer& answer,
                  const MacroEditStart* start = nullptr);

}  // namespace halvren::macro::pages
