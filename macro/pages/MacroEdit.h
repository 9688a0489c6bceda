// The small modal dialog of the macro pages: a name, a confirmation, a key, a delay, a pointer
// move or a mouse button, by its mode. Layout "XML\MacroEdit<suffix>.xml" with controls carrying
// the family suffix ("result_value_Velk"); the keyboard window uses the base class without suffix.
//
// A key is captured while the dialog has the keyboard: each key release writes the key into the
// two edits ("Shift" / "Special" for a modifier, the key name and an empty second edit otherwise).
#pragma once

#include <cstdint>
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

class MacroEdit : public kit::Window {
 public:
  // `family`: whose suffix and name length; Tarn (the keyboard window) has no suffix.
  MacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer* answer);

  std::wstring GetWindowClassName() const override;
  std::wstring GetSkinFile() override;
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

  kit::Window* owner_;
  MacroFamily family_;
  int mode_;
  MacroEditAnswer* answer_;
  std::int32_t capturedValue_ = 0;
  bool captured_ = false;
};

// The family dialogs (the names the skin's scripts and layouts know them by).
class MacroEdit_Velk final : public MacroEdit {
 public:
  MacroEdit_Velk(kit::Window* owner, int mode, MacroEditAnswer* a) : MacroEdit(owner, MacroFamily::Velk, mode, a) {}
};
class MacroEdit_Dorn final : public MacroEdit {
 public:
  MacroEdit_Dorn(kit::Window* owner, int mode, MacroEditAnswer* a) : MacroEdit(owner, MacroFamily::Dorn, mode, a) {}
};
class MacroEdit_Quill final : public MacroEdit {
 public:
  MacroEdit_Quill(kit::Window* owner, int mode, MacroEditAnswer* a) : MacroEdit(owner, MacroFamily::Quill, mode, a) {}
};
class MacroEdit_Brisa final : public MacroEdit {
 public:
  MacroEdit_Brisa(kit::Window* owner, int mode, MacroEditAnswer* a) : MacroEdit(owner, MacroFamily::Brisa, mode, a) {}
};
class MacroEdit_Brisa_Driver final : public MacroEdit {
 public:
  MacroEdit_Brisa_Driver(kit::Window* owner, int mode, MacroEditAnswer* a)
      : MacroEdit(owner, MacroFamily::Brisa_Driver, mode, a) {}
};

// Shows the family's dialog in `mode`; true for OK with `answer` filled.
bool AskMacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer& answer);

}  // namespace halvren::macro::pages
