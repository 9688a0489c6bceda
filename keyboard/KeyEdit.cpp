/*
 * Runs the keyboard's key dialog. RunModal sets whether the FN list is shown, creates the popup
 * and waits in ShowModal until the window closes, then returns whether a confirm changed the
 * page's model. InitWindow fills the macro list, shows the key's present function and chooses the
 * category whose radio box the layout starts checked. In the keys category DesktopKeyPresses hands
 * each desktop key to OnCapturedKey, which feeds the shared KeyCapture and redraws the preview;
 * the modifier boxes add bits to both the preview and the choice. On OK, BuildChoice turns the
 * category's controls into a KeyChoice and ApplyChoice puts it into the model, or a refusal text
 * is shown and the dialog stays open.
 */
#include "keyboard/KeyEdit.h"

#include <array>

#include "app/Localisation.h"
#include "app/MessageBoxes.h"
#include "keyboard/KeyboardTexts.h"
#include "macro/MacroModel.h"

namespace halvren::keyboard {

namespace {

// Box names and bits pair by index, and Modifiers walks both arrays together, so the two arrays
// must be reordered together or a box gets another modifier's bit.
constexpr std::array<const wchar_t*, 4> kModifierBoxes = {L"ctrl_check", L"alt_check", L"shift_check", L"win_check"};
// Ctrl 1, Alt 4, Shift 2, Win 8, in the order of the boxes above.
constexpr std::array<std::uint8_t, 4> kModifierBits = {keys::kModCtrl, keys::kModAlt, keys::kModShift, keys::kModWin};

// A control that is missing or is not an option counts as unchecked, so a layout without one of
// these boxes simply never selects that category or bit.
bool IsChecked(kit::Control* control) {
  auto* option = dynamic_cast<kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

// Reads a multimedia item's user data as a decimal byte: one to three digits only, with no sign or
// spaces, and at most 255. For example, "256" passes the length check but fails the range check,
// "12a" fails on its third character, and "" fails at once.
std::optional<std::uint8_t> ParseCode(const std::wstring& text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    v = v * 10 + (c - L'0');
  }
  if (v > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

std::wstring Translated(const wchar_t* id) { return kit::TextTable::Global().Translate(id); }

}  // namespace

// The hook callback is bound to this dialog; the destructor stops the capture before the members
// are destroyed.
KeyEdit::KeyEdit(kit::Window* owner, KeyboardModel& model, MapKind kind, std::wstring name)
    : owner_(owner), model_(model), kind_(kind), name_(std::move(name)),
      keys_([this](const platform::KeyEvent& event) { OnCapturedKey(event); }) {}

KeyEdit::~KeyEdit() { StopCapture(); }

bool KeyEdit::Run() { return RunModal(false); }

bool KeyEdit::RunFn() { return RunModal(true); }

// With the FN list the edited key is forced to FN_1, matching the list item InitWindow selects. A
// failed Create answers false without showing anything. StopCapture after ShowModal covers any way
// of closing that did not stop the capture itself.
bool KeyEdit::RunModal(bool fnList) {
  fnList_ = fnList;
  if (fnList_) {
    kind_ = MapKind::Fn;
    name_ = FnName(0);
  }
  kit::NativeHandle owner = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  if (Create(owner, L"", kit::WindowKind::kPopup, true) == nullptr) return false;
  ShowModal();
  StopCapture();
  return changed_;
}

// The category is chosen last, after the macro list, the FN list and the current value are set;
// choosing keys is what starts the desktop capture when the layout opens on that category.
void KeyEdit::InitWindow() {
  CenterWindow();
  FillMacros();
  if (auto* fn = dynamic_cast<kit::List*>(FindControl(L"FN_key_setting"))) {
    fn->SetVisible(fnList_);
    if (fnList_) fn->SelectItem(0, false);
  }
  if (kit::Control* label = FindControl(L"fn_key_caption")) label->SetVisible(fnList_);
  ShowCurrent();
  // After the scale changes the dialog's size differs, so it is centred a second time.
  if (kit::Window::GetScreenWidth() > 2560) {
    pm_.SetScale(150);
    CenterWindow();
  }
  // The category the layout starts with.
  if (IsChecked(FindControl(L"key_setting"))) ChooseCategory(Category::Keys);
  else if (IsChecked(FindControl(L"macro_setting"))) ChooseCategory(Category::Macro);
  else if (IsChecked(FindControl(L"multimedia_setting"))) ChooseCategory(Category::Multimedia);
}

// Lists the names of the non-null records of the Tarn library in library order.
void KeyEdit::FillMacros() {
  auto* list = dynamic_cast<kit::List*>(FindControl(L"result_macro_value"));
  if (list == nullptr) return;
  for (const auto& m : macro::ProcessMacroLibrary(macro::MacroFamily::Tarn).records) {
    if (m) list->AddItem(m->name);
  }
}

// Looks the key up in the model's displayed profile. A key missing from the map shows only the
// caption text, and a macro key gets an extra text before its macro name.
void KeyEdit::ShowCurrent() {
  kit::Control* label = FindControl(L"current_value");
  const KeyboardKeyRecord* record = model_.Find(model_.profile, kind_, name_);
  if (label == nullptr) return;
  if (record == nullptr) {
    label->SetText(L"%{9}");
    return;
  }
  // "%{n}" parts are language texts, looked up when drawn.
  if (record->kind == KeyboardKeyKind::Macro) {
    label->SetText(L"%{9} %{39}--" + record->text);
  } else {
    label->SetText(L"%{9} " + record->text);
  }
}

// Only the chosen category's controls are visible, and the desktop capture runs only while the
// keys category is shown, so keys pressed while picking a macro or multimedia function are not
// captured.
void KeyEdit::ChooseCategory(Category category) {
  category_ = category;
  const bool keysShown = category == Category::Keys;
  for (const wchar_t* name : {L"result_key_value", L"check_layout", L"key_hint"}) {
    if (kit::Control* c = FindControl(name)) c->SetVisible(keysShown);
  }
  for (const wchar_t* box : kModifierBoxes) {
    if (kit::Control* c = FindControl(box)) c->SetVisible(keysShown);
  }
  if (kit::Control* c = FindControl(L"result_macro_value")) c->SetVisible(category == Category::Macro);
  if (kit::Control* c = FindControl(L"result_mulitmedia_value")) c->SetVisible(category == Category::Multimedia);
  if (keysShown) {
    StartCapture();
  } else {
    StopCapture();
  }
}

void KeyEdit::StartCapture() { keys_.Start(pm_.Poster()); }

void KeyEdit::StopCapture() { keys_.Stop(); }

// Events that come after the category changed or the capture stopped are dropped. The preview is
// redrawn only when OnKeyDown answers true.
void KeyEdit::OnCapturedKey(const platform::KeyEvent& event) {
  if (category_ != Category::Keys || !CaptureRunning()) return;
  if (!capture_.OnKeyDown(event.virtualKey, event.timeMs, app::ProgramTexts())) return;
  ShowPreview();
}

// Builds the modifier byte from the checked boxes; for example, Ctrl and Shift checked give 1 | 2
// = 3.
std::uint8_t KeyEdit::Modifiers() const {
  std::uint8_t bits = 0;
  for (std::size_t i = 0; i < kModifierBoxes.size(); ++i) {
    if (IsChecked(FindControl(kModifierBoxes[i]))) bits |= kModifierBits[i];
  }
  return bits;
}

// The preview is the text the key will show: the key, the two keys, or the modifiers and the key.
void KeyEdit::ShowPreview() {
  // A refused capture shows the capture's own keys text. Otherwise any modifier, or two captured
  // keys, gives a combination text, and a single key shows the name of the low byte. When nothing
  // was captured the label is cleared.
  kit::Control* label = FindControl(L"result_key_value");
  if (label == nullptr) return;
  const keys::TextLookup& texts = app::ProgramTexts();
  std::wstring preview;
  if (capture_.Refused()) {
    preview = capture_.KeysText();
  } else if (std::optional<std::uint16_t> combination = CapturedCombination(capture_.Captured(), Modifiers())) {
    preview = CombinationValueText(*combination, texts);
  } else if (capture_.Captured() != 0) {
    preview = keys::UsageName(static_cast<keys::KeyUsage>(capture_.Captured() & 0xFF), texts);
  }
  label->SetText(preview);
}

// A category radio switches the category only when it becomes checked, so the selectchanged of the
// box being unchecked is ignored; a modifier box only redraws the preview. An FN item moves the
// edit to that FN key, and indexes outside the FN count are ignored.
void KeyEdit::Notify(kit::Notification& msg) {
  if (msg.sender == nullptr) return;
  const std::wstring& name = msg.sender->GetName();
  auto is = [&](std::wstring_view n) { return kit::EqualsNoCase(name, n); };
  if (msg.Is(L"selectchanged")) {
    if (is(L"key_setting") && IsChecked(msg.sender)) ChooseCategory(Category::Keys);
    else if (is(L"macro_setting") && IsChecked(msg.sender)) ChooseCategory(Category::Macro);
    else if (is(L"multimedia_setting") && IsChecked(msg.sender)) ChooseCategory(Category::Multimedia);
    else {
      for (const wchar_t* box : kModifierBoxes) {
        if (is(box)) ShowPreview();
      }
    }
    return;
  }
  if (msg.Is(L"itemselect") && is(L"FN_key_setting")) {
    auto* list = dynamic_cast<kit::List*>(msg.sender);
    const int at = list != nullptr ? list->GetCurSel() : -1;
    if (at >= 0 && at < kFnKeyCount) {
      kind_ = MapKind::Fn;
      name_ = FnName(at);
      ShowCurrent();
    }
    return;
  }
  if (!msg.Is(L"click")) return;
  // OK leaves stopping the capture to Confirm, which stops it only when it closes the dialog, so
  // after a refused choice keys are still captured; reset and cancel stop it first.
  if (is(L"btn_ok")) {
    Confirm(false);
  } else if (is(L"btn_reset")) {
    StopCapture();
    Confirm(true);
  } else if (is(L"btn_cancel") || is(L"btn_colse")) {
    StopCapture();
    // Run's answer comes from changed_, not from this close code, so cancel after nothing was
    // confirmed answers false.
    Close(2);
  }
}

void KeyEdit::Refuse(const std::wstring& text) { app::WarrningMessage::Show(this, text); }

// Keys: a refused capture is refused, a capture with any modifier or two keys becomes a
// combination before a plain key is tried, and a single key keeps only the low byte. Macro: the
// list selection indexes the Tarn library by position. Multimedia: the item's user data must parse
// as a multimedia code. Every other path, the None category included, falls through to the
// nothing-chosen refusal.
std::optional<KeyChoice> KeyEdit::BuildChoice(std::wstring& refusal) const {
  KeyChoice choice;
  switch (category_) {
    case Category::None: break;
    case Category::Keys: {
      if (capture_.Refused()) {
        refusal = Translated(text::kKeyNotStorable);
        return std::nullopt;
      }
      const std::uint32_t captured = capture_.Captured();
      if (std::optional<std::uint16_t> combination = CapturedCombination(captured, Modifiers())) {
        choice.kind = KeyChoice::Kind::Combination;
        choice.combination = *combination;
        return choice;
      }
      if (captured == 0) {
        refusal = Translated(text::kNoKeyCaptured);
        return std::nullopt;
      }
      choice.kind = KeyChoice::Kind::Key;
      choice.code = static_cast<std::uint8_t>(captured & 0xFF);
      return choice;
    }
    case Category::Macro: {
      auto* list = dynamic_cast<kit::List*>(FindControl(L"result_macro_value"));
      const int at = list != nullptr ? list->GetCurSel() : -1;
      const macro::MacroLibrary& library = macro::ProcessMacroLibrary(macro::MacroFamily::Tarn);
      // The index must fall inside the library and reach a non-null record; otherwise the code
      // breaks out to the nothing-chosen refusal.
      if (at < 0 || at >= static_cast<int>(library.records.size()) || !library.records[static_cast<std::size_t>(at)]) break;
      const macro::MacroRecord& m = *library.records[static_cast<std::size_t>(at)];
      choice.kind = KeyChoice::Kind::Macro;
      choice.macro = MacroOfLibrary(m);
      return choice;
    }
    case Category::Multimedia: {
      auto* list = dynamic_cast<kit::List*>(FindControl(L"result_mulitmedia_value"));
      kit::Control* item = list != nullptr && list->GetCurSel() >= 0 ? list->GetItemAt(list->GetCurSel()) : nullptr;
      if (item == nullptr) break;
      std::optional<std::uint8_t> code = ParseCode(item->GetUserData());
      if (!code || !keys::IsMultimediaCode(*code)) break;
      choice.kind = KeyChoice::Kind::Multimedia;
      choice.code = *code;
      return choice;
    }
  }
  refusal = Translated(text::kNothingChosen);
  return std::nullopt;
}

// Reset needs nothing from the controls. ApplyChoice works on a copy and leaves the model as it
// was on a slot shortage, so the dialog can refuse and stay open. Unchanged still closes the
// dialog but leaves changed_ as it was.
void KeyEdit::Confirm(bool reset) {
  std::optional<KeyChoice> choice;
  if (reset) {
    choice = KeyChoice{};
    choice->kind = KeyChoice::Kind::Reset;
  } else {
    std::wstring refusal;
    choice = BuildChoice(refusal);
    if (!choice) {
      Refuse(refusal);
      return;
    }
  }
  switch (ApplyChoice(model_, model_.profile, kind_, name_, *choice, app::ProgramTexts())) {
    case ApplyResult::TooManyMacros: Refuse(Translated(text::kNoMacroSlot)); return;
    case ApplyResult::TooManyCombinations: Refuse(Translated(text::kNoCombinationSlot)); return;
    case ApplyResult::Changed: changed_ = true; break;
    case ApplyResult::Unchanged: break;
  }
  StopCapture();
  Close(1);
}

}  // namespace halvren::keyboard
