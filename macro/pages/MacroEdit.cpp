#include "macro/pages/MacroEdit.h"

#include <algorithm>

#include "app/Localisation.h"
#include "keys/KeyCodes.h"
#include "macro/MacroPageModel.h"

namespace halvren::macro::pages {

namespace {

// Modifier keys by virtual-key code: shown name and modifier bit.
struct ModifierKey {
  std::uint32_t vk;
  const wchar_t* name;
  std::int32_t bit;
};
constexpr ModifierKey kModifierKeys[] = {
    {0x5B, L"LWin", 8},    {0x5C, L"RWin", 0x80},   {0x10, L"Shift", 2}, {0xA0, L"Shift", 2},
    {0xA1, L"Shift", 2},   {0x11, L"Control", 1},   {0xA2, L"Control", 1}, {0xA3, L"Control", 1},
    {0x12, L"Alt", 4},     {0xA4, L"Alt", 4},       {0xA5, L"Alt", 4},
};

std::wstring TextOf(kit::Control* c) { return c != nullptr ? c->GetText() : std::wstring(); }

std::int32_t ParseNumber(const std::wstring& text) {
  long long n = 0;
  bool negative = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 0 && text[i] == L'-') {
      negative = true;
    } else if (text[i] >= L'0' && text[i] <= L'9') {
      n = std::min<long long>(n * 10 + (text[i] - L'0'), 1000000);
    } else {
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -n : n);
}

}  // namespace

MacroEdit::MacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer* answer)
    : owner_(owner), family_(family), mode_(mode), answer_(answer) {}

std::wstring MacroEdit::Suffix() const {
  return family_ == MacroFamily::Tarn ? std::wstring() : L"_" + std::wstring(FormatOf(family_).tag);
}

std::wstring MacroEdit::GetWindowClassName() const { return L"MacroEdit" + Suffix(); }
std::wstring MacroEdit::GetSkinFile() { return L"XML\\MacroEdit" + Suffix() + L".xml"; }

kit::Control* MacroEdit::Part(std::wstring_view base) const { return FindControl(std::wstring(base) + Suffix()); }

void MacroEdit::InitWindow() {
  CenterWindow();
  auto show = [&](std::wstring_view base, bool on) {
    if (kit::Control* c = Part(base)) c->SetVisible(on);
  };
  const bool name = mode_ == kEditNewName || mode_ == kEditRename;
  show(L"result_value", name || mode_ == kEditKey || mode_ == kEditMove || mode_ == kEditDelay);
  show(L"result_value2", mode_ == kEditKey || mode_ == kEditMove);
  show(L"result_mouse_combo", mode_ == kEditButton);
  show(L"waring_messgae", mode_ == kEditConfirm);
  show(L"x_value_message", mode_ == kEditMove);
  show(L"y_value_message", mode_ == kEditMove);
  show(L"key_value_message", mode_ == kEditKey);
  show(L"delay_value_message", mode_ == kEditDelay);
  show(L"name_value_message", name);
  if (auto* edit = dynamic_cast<kit::Edit*>(Part(L"result_value"))) {
    if (name) edit->SetMaxChar(static_cast<int>(MaxNameLength(family_)));
    if (mode_ == kEditKey) edit->SetReadOnly(true);
    if (mode_ == kEditDelay) edit->SetText(L"50");
    if (mode_ == kEditMove) edit->SetText(L"0");
  }
  if (auto* edit = dynamic_cast<kit::Edit*>(Part(L"result_value2"))) {
    if (mode_ == kEditKey) edit->SetReadOnly(true);
    if (mode_ == kEditMove) edit->SetText(L"0");
  }
  if (auto* combo = dynamic_cast<kit::Combo*>(Part(L"result_mouse_combo"))) combo->SelectItem(0, false);
}

void MacroEdit::KeepNumber(kit::Control* edit, int low, int high) {
  if (edit == nullptr) return;
  const std::wstring text = edit->GetText();
  std::wstring kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if ((c >= L'0' && c <= L'9') || (c == L'-' && kept.empty() && low < 0)) kept += c;
  }
  if (kept.empty() || kept == L"-") {
    if (kept != text) edit->SetText(kept);
    return;
  }
  long long n = 0;
  for (wchar_t c : kept) {
    if (c == L'-') continue;
    n = std::min<long long>(n * 10 + (c - L'0'), 1000000);
  }
  if (kept[0] == L'-') n = -n;
  const long long clamped = std::clamp<long long>(n, low, high);
  if (clamped != n) kept = std::to_wstring(clamped);
  if (kept != text) edit->SetText(kept);
}

void MacroEdit::Notify(kit::Notification& msg) {
  if (msg.Is(kit::notify::kTextChanged) && msg.sender != nullptr) {
    if (mode_ == kEditMove && (msg.sender == Part(L"result_value") || msg.sender == Part(L"result_value2"))) {
      KeepNumber(msg.sender, -128, 127);
    } else if (mode_ == kEditDelay && msg.sender == Part(L"result_value")) {
      KeepNumber(msg.sender, 0, 65534);
    }
    return;
  }
  if (!msg.Is(kit::notify::kClick) || msg.sender == nullptr) return;
  if (msg.sender == Part(L"btn_ok")) {
    if (mode_ == kEditKey && !captured_) return;  // no key yet: nothing to insert
    if (answer_ != nullptr) {
      MacroEditAnswer& a = *answer_;
      a.first = TextOf(Part(L"result_value"));
      a.second = TextOf(Part(L"result_value2"));
      a.captured = captured_;
      a.number = mode_ == kEditKey ? capturedValue_ : ParseNumber(a.first);
      a.number2 = ParseNumber(a.second);
      if (auto* combo = dynamic_cast<kit::Combo*>(Part(L"result_mouse_combo"))) a.button = combo->GetCurSel();
    }
    Close(kit::msg::kIdOk);
  } else if (msg.sender == Part(L"btn_cancel") || msg.sender == Part(L"btn_colse")) {
    Close(kit::msg::kIdCancel);
  }
}

void MacroEdit::OnKey(const kit::KeyInput& input) {
  // While a key is being captured every key belongs to the capture: Tab, Escape and Enter too.
  if (mode_ == kEditKey && input.action == kit::KeyAction::kDown) return;
  if (mode_ != kEditKey || input.action != kit::KeyAction::kUp) {
    kit::Window::OnKey(input);
    return;
  }
  std::wstring name, second;
  std::int32_t value = 0;
  const auto* modifier = std::find_if(std::begin(kModifierKeys), std::end(kModifierKeys),
                                      [&](const ModifierKey& m) { return m.vk == input.key; });
  if (modifier != std::end(kModifierKeys)) {
    name = modifier->name;
    second = L"Special";
    value = modifier->bit;
  } else {
    const auto usage = keys::UsageFromVirtualKey(input.key, app::ProgramTexts());
    if (usage == 0) return;  // a key without a usage: nothing to capture
    name = keys::UsageName(usage, keys::CurrentKeyLayout(app::ProgramTexts()));
    value = usage;
  }
  capturedValue_ = value;
  captured_ = true;
  if (kit::Control* c = Part(L"result_value")) c->SetText(name);
  if (kit::Control* c = Part(L"result_value2")) c->SetText(second);
}

// The window deletes this object on its final message: the answers are copied out before.
bool MacroEdit::Run() { return RunSelfDeletingPopup(owner_); }

bool AskMacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer& answer) {
  MacroEdit* dialog = nullptr;
  switch (family) {
    case MacroFamily::Velk: dialog = new MacroEdit_Velk(owner, mode, &answer); break;
    case MacroFamily::Dorn: dialog = new MacroEdit_Dorn(owner, mode, &answer); break;
    case MacroFamily::Quill: dialog = new MacroEdit_Quill(owner, mode, &answer); break;
    case MacroFamily::Brisa: dialog = new MacroEdit_Brisa(owner, mode, &answer); break;
    case MacroFamily::Brisa_Driver: dialog = new MacroEdit_Brisa_Driver(owner, mode, &answer); break;
    case MacroFamily::Tarn: dialog = new MacroEdit(owner, family, mode, &answer); break;
  }
  return dialog->Run();
}

}  // namespace halvren::macro::pages
