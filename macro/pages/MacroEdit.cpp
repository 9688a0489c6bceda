/*
 * Runs the macro pages' small modal question dialog. AskMacroEdit creates the family's dialog
 * class and runs it. CreateRoot loads the shared layout and, for every family but Tarn, appends
 * the family suffix to the control names before any control is built, so Part must add the same
 * suffix on every lookup. InitWindow shows the controls the mode needs and fills them from the
 * start value. Notify keeps the move and delay edits numeric and, on OK, copies the edits into the
 * caller's answer before closing, while OnKey captures key releases through ShowKey, which records
 * the value that OK hands back.
 */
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
// Looked up both ways: OnKey finds an entry by vk and ShowKey by bit. Several entries share a bit,
// and find_if returns the first one, so bit 2 always shows as "Shift" whichever Shift key was
// released.
constexpr ModifierKey kModifierKeys[] = {
    {0x5B, L"LWin", 8},    {0x5C, L"RWin", 0x80},   {0x10, L"Shift", 2}, {0xA0, L"Shift", 2},
    {0xA1, L"Shift", 2},   {0x11, L"Control", 1},   {0xA2, L"Control", 1}, {0xA3, L"Control", 1},
    {0x12, L"Alt", 4},     {0xA4, L"Alt", 4},       {0xA5, L"Alt", 4},
};

std::wstring TextOf(kit::Control* c) { return c != nullptr ? c->GetText() : std::wstring(); }

// Reads an optional leading minus and then digits, stopping at the first other character. The
// magnitude is capped at 1000000 so the result fits an int32. Examples: "-42px" gives -42, "abc"
// gives 0, and "-" gives 0.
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

// Gives every control of a layout tree the suffix (the window element's button names too); font,
// style and image definitions keep their names.
void AddSuffix(kit::XmlElement& element, const std::wstring& suffix, bool window) {
  // On the root (window true) only the defaultbutton and cancelbutton values get the suffix, so
  // they still name the renamed buttons. Below the root only name attributes get it. Empty values
  // stay empty.
  for (auto& [name, value] : element.attributes) {
    const bool control = !window && kit::EqualsNoCase(name, L"name");
    const bool button = window && (kit::EqualsNoCase(name, L"defaultbutton") || kit::EqualsNoCase(name, L"cancelbutton"));
    if ((control || button) && !value.empty()) value += suffix;
  }
  // A Font, Default, Style or Image child is skipped together with its whole subtree, not just the
  // element itself.
  for (kit::XmlElement& child : element.children) {
    if (kit::EqualsNoCase(child.name, L"Font") || kit::EqualsNoCase(child.name, L"Default") ||
        kit::EqualsNoCase(child.name, L"Style") || kit::EqualsNoCase(child.name, L"Image")) {
      continue;
    }
    AddSuffix(child, suffix, false);
  }
}

}  // namespace

MacroEdit::MacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer* answer,
                     const MacroEditStart* start)
    : owner_(owner), family_(family), mode_(mode), answer_(answer) {
  // start_ stays empty without a start value. InitWindow then uses its own defaults, and key mode
  // shows nothing until a key is captured.
  if (start != nullptr) start_ = *start;
}

std::wstring MacroEdit::Suffix() const {
  // A family tag T gives "_T". Tarn gives an empty suffix, so its window class and control names
  // stay exactly as the layout writes them.
  return family_ == MacroFamily::Tarn ? std::wstring() : L"_" + std::wstring(FormatOf(family_).tag);
}

std::wstring MacroEdit::GetWindowClassName() const { return L"MacroEdit" + Suffix(); }

kit::Control* MacroEdit::CreateRoot() {
  // On a read failure the error is reported and null is returned. The window then has no "btn_ok"
  // part, and InitWindow closes it as cancelled.
  kit::XmlResult layout = kit::ParseXmlFile(kit::JoinPath(kit::PaintManager::GetResourcePath(), kMacroEditLayout));
  if (!layout) {
    kit::ReportError(L"Layout not loaded: " + layout.error.Describe());
    return nullptr;
  }
  // The suffix must go into the parsed document before CreateFromDocument, because the builder
  // takes the control names from the document.
  if (!Suffix().empty()) AddSuffix(layout.document.root, Suffix(), true);
  kit::DialogBuilder builder;
  kit::Control* root = builder.CreateFromDocument(layout.document, this, &pm_);
  if (root == nullptr) kit::ReportError(builder.GetError());
  return root;
}

kit::Control* MacroEdit::Part(std::wstring_view base) const { return FindControl(std::wstring(base) + Suffix()); }

void MacroEdit::InitWindow() {
  if (Part(L"btn_ok") == nullptr) {  // no layout: nothing to ask with
    Close(kit::msg::kIdCancel);
    return;
  }
  CenterWindow();
  auto show = [&](std::wstring_view base, bool on) {
    if (kit::Control* c = Part(base)) c->SetVisible(on);
  };
  // name covers both new name and rename. The flags below pick what each mode shows: move shows
  // both edits with their X and Y messages, key shows both edits read-only, button shows only the
  // combo, and confirm shows only the message.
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
  // The edits are named by what they ask for (screen readers and automation find them so).
  if (kit::Control* c = Part(L"result_value")) {
    c->SetAccessibleName(name ? L"*839" : mode_ == kEditKey ? L"*840" : mode_ == kEditDelay ? L"*841" : L"X");
  }
  if (kit::Control* c = Part(L"result_value2")) c->SetAccessibleName(mode_ == kEditMove ? L"Y" : L"");
  // Without a start value the text is empty, a delay starts at 50, and everything else is 0. Start
  // values are clamped to the same ranges that KeepNumber enforces while typing: delay 0..65534
  // and move -128..127.
  const MacroEditStart start = start_.value_or(MacroEditStart{L"", mode_ == kEditDelay ? 50 : 0, 0, false, 0});
  if (auto* edit = dynamic_cast<kit::Edit*>(Part(L"result_value"))) {
    if (name) {
      edit->SetMaxChar(static_cast<int>(MaxNameLength(family_)));
      edit->SetText(start.text);
    }
    if (mode_ == kEditKey) edit->SetReadOnly(true);
    if (mode_ == kEditDelay) edit->SetText(std::to_wstring(std::clamp(start.number, 0, 65534)));
    if (mode_ == kEditMove) edit->SetText(std::to_wstring(std::clamp(start.number, -128, 127)));
  }
  if (auto* edit = dynamic_cast<kit::Edit*>(Part(L"result_value2"))) {
    if (mode_ == kEditKey) edit->SetReadOnly(true);
    if (mode_ == kEditMove) edit->SetText(std::to_wstring(std::clamp(start.number2, -128, 127)));
  }
  // A key is shown only when the caller gave a start value. Otherwise the edits stay empty, and OK
  // does nothing until a key is captured.
  if (mode_ == kEditKey && start_) ShowKey(start.number, start.modifier);
  if (auto* combo = dynamic_cast<kit::Combo*>(Part(L"result_mouse_combo"))) {
    // The start button is clamped into the combo's item range. With no items the index becomes 0.
    combo->SelectItem(std::clamp(start.button, 0, std::max(0, combo->GetCount() - 1)), false);
  }
}

// Keeps only digits, plus one leading minus when low is negative. The magnitude is capped while
// reading and then clamped into [low, high]. With -128..127, "1a5" becomes "15", "300" becomes
// "127" and "--5" becomes "-5". An empty text or a lone "-" is left as it is so typing can go on.
// SetText runs only when the text differs, so a second pass over text that was already kept
// changes nothing.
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
  // Text changes end here. Only the two move edits and the delay edit are filtered, each with its
  // mode's range.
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
      // In key mode number is the captured usage or modifier bit, not the name shown in the edit.
      // In the other modes the first edit is parsed, which gives 0 for a name.
      a.number = mode_ == kEditKey ? capturedValue_ : ParseNumber(a.first);
      a.number2 = ParseNumber(a.second);
      // button keeps its initial -1 when the layout has no combo.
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
  // Outside key mode every key goes to the base window. In key mode only releases get this far,
  // because presses were swallowed above.
  if (mode_ != kEditKey || input.action != kit::KeyAction::kUp) {
    kit::Window::OnKey(input);
    return;
  }
  const auto* modifier = std::find_if(std::begin(kModifierKeys), std::end(kModifierKeys),
                                      [&](const ModifierKey& m) { return m.vk == input.key; });
  // The keyboard keeps its modifier keys as keys; the mice have modifier rows of their own.
  if (modifier != std::end(kModifierKeys) && family_ != MacroFamily::Tarn) {
    ShowKey(modifier->bit, true);
    return;
  }
  // A side-less Shift, Ctrl or Alt counts as the left one.
  namespace vk = keys::vk;
  const unsigned key = input.key == vk::kShift     ? vk::kLShift
                       : input.key == vk::kControl ? vk::kLControl
                       : input.key == vk::kMenu    ? vk::kLMenu
                                                   : input.key;
  // A key with no usage, or whose usage has no name in the current layout, is ignored and the
  // previous capture stays.
  const auto usage = keys::UsageFromVirtualKey(key, app::ProgramTexts());
  if (usage == 0) return;  // a key without a usage: nothing to capture
  if (keys::UsageName(usage, keys::CurrentKeyLayout(app::ProgramTexts())).empty()) return;
  ShowKey(usage, false);
}

// For a modifier, the first table entry with that bit names it, and the second edit gets
// "Special", which InsertEvent reads back as the modifier flag. For any other key only the low
// byte names the key and the second edit is emptied. capturedValue_ always keeps the full value.
void MacroEdit::ShowKey(std::int32_t value, bool modifier) {
  std::wstring name, second;
  if (modifier) {
    const auto* m = std::find_if(std::begin(kModifierKeys), std::end(kModifierKeys),
                                 [&](const ModifierKey& k) { return k.bit == value; });
    name = m != std::end(kModifierKeys) ? m->name : L"";
    second = L"Special";
  } else {
    name = keys::UsageName(static_cast<keys::KeyUsage>(value & 0xFF), keys::CurrentKeyLayout(app::ProgramTexts()));
  }
  capturedValue_ = value;
  captured_ = true;
  if (kit::Control* c = Part(L"result_value")) c->SetText(name);
  if (kit::Control* c = Part(L"result_value2")) c->SetText(second);
}

// The window deletes this object on its final message: the answers are copied out before.
bool MacroEdit::Run() { return RunSelfDeletingPopup(owner_); }

bool AskMacroEdit(kit::Window* owner, MacroFamily family, int mode, MacroEditAnswer& answer,
                  const MacroEditStart* start) {
  MacroEdit* dialog = nullptr;
  switch (family) {
    case MacroFamily::Velk: dialog = new MacroEdit_Velk(owner, mode, &answer, start); break;
    case MacroFamily::Dorn: dialog = new MacroEdit_Dorn(owner, mode, &answer, start); break;
    case MacroFamily::Quill: dialog = new MacroEdit_Quill(owner, mode, &answer, start); break;
    case MacroFamily::Brisa: dialog = new MacroEdit_Brisa(owner, mode, &answer, start); break;
    case MacroFamily::Brisa_Driver: dialog = new MacroEdit_Brisa_Driver(owner, mode, &answer, start); break;
    case MacroFamily::Tarn: dialog = new MacroEdit(owner, family, mode, &answer, start); break;
  }
  // Run ends with the dialog deleting itself, so dialog is not touched afterwards; the results
  // live in answer.
  return dialog->Run();
}

}  // namespace halvren::macro::pages
