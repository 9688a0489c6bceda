/*
 * Runs the modal dialog in which one button's assignment is chosen. Run creates and shows the
 * window, InitWindow sets up the controls for the mouse family, profile and host state, and Notify
 * routes category, modifier and button clicks. Choosing a category shows its result control and
 * starts key capture only for the Keys category; captured keys feed a text preview. Confirm first
 * checks that the left button keeps a place, then BuildChoice turns the chosen category into a
 * ButtonAssignment, possibly putting a macro on the device or writing the lighting switch table.
 * Finally the caller's assignment is overwritten in place and a replaced macro released.
 */
#include "keys/dialogs/KeyEdit.h"

#include <array>

#include "app/Localisation.h"
#include "app/MessageBoxes.h"
#include "keys/AssignmentText.h"

namespace halvren::keys {

namespace {

// Ties each category option in the layout to its category and to the result control ChooseCategory
// shows for it.
struct CategoryName {
  KeyCategory category;
  const wchar_t* option;
  const wchar_t* result;  // the result control shown (macro: chosen by the library's mode)
};

// Order matters for InitWindow: the first option here that is checked and visible becomes the
// starting category.
constexpr std::array<CategoryName, 9> kCategories = {{
    {KeyCategory::Keys, L"user_defined_setting", L"result_key_value"},
    {KeyCategory::Standard, L"standard_mouse_keys_setting", L"result_standard_mouse_keys_value"},
    {KeyCategory::Special, L"special_keys_setting", L"result_special_keys_value"},
    {KeyCategory::Multimedia, L"multimedia_setting", L"result_multimedia_value"},
    {KeyCategory::Web, L"web_setting", L"result_web_value"},
    {KeyCategory::Pc, L"pc_setting", L"result_pc_value"},
    {KeyCategory::Macro, L"base_macro_setting", nullptr},
    {KeyCategory::Recoil, L"fire_macro_setting", L"result_fire_macro_value"},
    {KeyCategory::LightingSwitch, L"led_switch_setting", L"result_led_switch_layout"},
}};

// Index i of both arrays refers to the same modifier; Notify uses the name at the toggled box's
// index when updating the preview.
constexpr std::array<const wchar_t*, 4> kModifierBoxes = {L"ctrl_check", L"alt_check", L"shift_check", L"win_check"};
constexpr std::array<const wchar_t*, 4> kModifierNames = {L"Ctrl", L"Alt", L"Shift", L"Win"};

// A missing control, or one that is not an option, counts as unchecked.
bool IsChecked(kit::Control* control) {
  auto* option = dynamic_cast<kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

// Accepts only plain decimal digits, at most ten, with no sign or spaces, and rejects values above
// 0xFFFFFFFF: "4294967295" passes, while "4294967296", "" and "12a" fail; value is untouched on
// failure.
bool ParseUnsigned(const std::wstring& text, std::uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (v > 0xFFFFFFFFull) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// Language texts of the dialog's own messages.
constexpr int kTextKeyNotStorable = 860;
constexpr int kTextNoKeyCaptured = 861;
constexpr int kTextNothingChosen = 862;
constexpr int kTextMacroRefused = 80;
constexpr int kTextLeftButtonNeeded = 183;
constexpr int kTextGroupChosen = 250;

}  // namespace

// capture_ reads the family's traits itself instead of using traits_, so it does not depend on
// member initialisation order; the key source's callback holds this.
KeyEdit::KeyEdit(MouseFamily family, kit::Window* owner, KeyEditHost& host, ButtonAssignment& assignment)
    : family_(family),
      traits_(KeyEditTraitsOf(family)),
      owner_(owner),
      host_(host),
      assignment_(assignment),
      capture_(KeyEditTraitsOf(family).twoKeyCapture),
      keys_([this](const platform::KeyEvent& event) { OnCapturedKey(event); }) {}

// Stops capture so the key source's callback, which holds this, is stopped before the dialog is
// destroyed.
KeyEdit::~KeyEdit() { StopCapture(); }

std::wstring KeyEdit::GetWindowClassName() const { return std::wstring(L"KeyEdit_") + traits_.suffix; }

// For a family whose suffix is X the layout is "XML\KeyEdit_X.xml", matching the window class name
// above.
std::wstring KeyEditLayout(MouseFamily family) {
  return std::wstring(L"XML\\KeyEdit_") + KeyEditTraitsOf(family).suffix + L".xml";
}

std::wstring KeyEdit::GetSkinFile() { return KeyEditLayout(family_); }

// With suffix X, "btn_ok" becomes "btn_ok_X"; controls looked up with FindControl directly carry
// no suffix.
std::wstring KeyEdit::N(std::wstring_view base) const { return std::wstring(base) + L"_" + traits_.suffix; }

kit::Control* KeyEdit::Ctl(std::wstring_view base) const { return FindControl(N(base)); }

bool KeyEdit::Run() {
  // Without an owner window the dialog is created with no owner handle.
  kit::NativeHandle owner = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  if (Create(owner, L"", kit::WindowKind::kPopup, true) == nullptr) return false;
  // Capture is stopped again after ShowModal returns, whichever way the window was closed.
  ShowModal();
  StopCapture();
  // Only Confirm sets changed_, so cancel, close or a refused choice report false.
  return changed_;
}

void KeyEdit::InitWindow() {
  CenterWindow();
  // The look of the macro tree's nodes comes from the layout's sample node.
  if (auto* sample = dynamic_cast<kit::TreeNode*>(Ctl(L"result_macro_value_sample"))) {
    macroTextColor_ = sample->GetItemTextColor();
    macroHotTextColor_ = sample->GetItemHotTextColor();
    macroSelTextColor_ = sample->GetSelItemTextColor();
    sample->SetVisible(false);
  }
  if (kit::Control* current = FindControl(L"current_value")) current->SetText(host_.TextOf(assignment_));
  // The office and game mode elements and the recoil category are only offered on the profile with
  // index 1.
  const bool secondProfile = host_.ProfileIndex() == 1;
  for (const wchar_t* name : {L"key_office_mode_element", L"key_game_mode_element"}) {
    kit::Control* element = FindControl(name);
    // Only elements the layout already shows are touched, so one it hides stays hidden.
    if (element != nullptr && element->IsVisible()) element->SetVisible(secondProfile);
  }
  if (kit::Control* recoil = Ctl(L"fire_macro_setting")) recoil->SetVisible(secondProfile && host_.FireMacroSupported());
  // Families without the lighting switch category lose its option; the others get their switch
  // table shown.
  if (!traits_.lightingSwitchCategory) {
    if (kit::Control* led = Ctl(L"led_switch_setting")) led->SetVisible(false);
  } else {
    ShowSwitchTable();
  }
  FillMacroChoice();
  // On screens wider than 2560 pixels the layout is scaled to 150 and recentred, since its size
  // changed.
  if (kit::Window::GetScreenWidth() > 2560) {
    pm_.SetScale(150);
    CenterWindow();
  }
  // The category the layout starts with.
  for (const CategoryName& c : kCategories) {
    kit::Control* option = Ctl(c.option);
    // A checked option hidden by the steps above is not taken as the start.
    if (IsChecked(option) && option->IsVisible()) {
      ChooseCategory(c.category);
      break;
    }
  }
}

void KeyEdit::FillMacroChoice() {
  macro::MacroLibrary& library = macro::ProcessMacroLibrary(family_);
  // In file mode the flat list shows one item per non-null record, by name.
  if (!host_.MacroFolderMode()) {
    if (auto* list = dynamic_cast<kit::List*>(Ctl(L"result_macro_file_value"))) {
      for (const auto& m : library.records) {
        if (m) list->AddItem(m->name);
      }
    }
    return;
  }
  auto* tree = dynamic_cast<kit::TreeView*>(Ctl(L"result_macro_folder_value"));
  if (tree == nullptr) return;
  // The tree is rebuilt from scratch, so a repeated fill does not duplicate groups.
  tree->RemoveAllNodes();
  const std::wstring groupStyle = pm_.GetDefaultAttributeList(L"filename_folder_style");
  const std::wstring macroStyle = pm_.GetDefaultAttributeList(L"macroname_folder_style");
  auto styled = [this](kit::TreeNode* node, const std::wstring& folderAttr) {
    if (!folderAttr.empty()) node->SetAttribute(L"folderattr", folderAttr);
    if (macroTextColor_ != 0) node->SetItemTextColor(macroTextColor_);
    if (macroHotTextColor_ != 0) node->SetItemHotTextColor(macroHotTextColor_);
    if (macroSelTextColor_ != 0) node->SetSelItemTextColor(macroSelTextColor_);
  };
  for (const auto& [fileName, macros] : library.groups) {
    auto* group = new kit::TreeNode();
    std::wstring shown = fileName;
    // A trailing ".hex" is hidden, so "aim.hex" shows as "aim"; PickMacro appends ".hex" again to
    // find the group.
    if (shown.size() > 4 && shown.compare(shown.size() - 4, 4, L".hex") == 0) shown.resize(shown.size() - 4);
    group->SetText(shown);
    tree->AddNode(group);
    styled(group, groupStyle);
    for (const auto& m : macros) {
      if (!m) continue;
      auto* node = new kit::TreeNode();
      node->SetText(m->name);
      tree->AddNode(node, group);
      styled(node, macroStyle);
    }
  }
}

// The strip variant steps through the eight effects of its switch table, shown as the mouse holds
// them; the basic variant steps through its own effects, so it has no table to choose, only a word
// on what the switch does.
void KeyEdit::ShowSwitchTable() {
  // A non-zero variant has the switch table; variant 0 shows only the hint.
  const bool table = host_.Variant() != 0;
  const std::array<std::uint8_t, 8> held = host_.SwitchTable();
  for (int i = 0; i < 8; ++i) {
    auto* combo = dynamic_cast<kit::Combo*>(FindControl(N(L"result_led_switch") + L"_" + std::to_wstring(i + 1)));
    if (combo == nullptr) continue;
    const int code = held[static_cast<std::size_t>(i)];
    // A held code the combo has no item for leaves the combo with no choice (-1).
    if (table) combo->SelectItem(code < combo->GetCount() ? code : -1, false);
    // When the combo sits in its own row, the row is hidden or shown; when its parent is the
    // layout itself, only the combo is.
    if (combo->GetParent() != nullptr && combo->GetParent() != Ctl(L"result_led_switch_layout")) {
      combo->GetParent()->SetVisible(table);
    } else {
      combo->SetVisible(table);
    }
  }
  if (kit::Control* caption = Ctl(L"led_switch_caption")) caption->SetVisible(table);
  if (kit::Control* hint = Ctl(L"led_switch_hint")) hint->SetVisible(!table);
}

void KeyEdit::ChooseCategory(KeyCategory category) {
  // categoryChosen_ stays true from the first choice on; Confirm refuses until it is set.
  category_ = category;
  categoryChosen_ = true;
  for (const CategoryName& c : kCategories) {
    if (c.result == nullptr) continue;
    if (kit::Control* result = Ctl(c.result)) result->SetVisible(c.category == category);
  }
  if (kit::Control* boxes = Ctl(L"check_layout")) boxes->SetVisible(category == KeyCategory::Keys);
  if (kit::Control* hint = Ctl(L"key_hint")) hint->SetVisible(category == KeyCategory::Keys);
  const bool folder = host_.MacroFolderMode();
  // The macro category has no result in kCategories: the list or the tree is shown depending on
  // the host's folder mode.
  if (kit::Control* list = Ctl(folder ? L"result_macro_folder_value" : L"result_macro_file_value")) {
    list->SetVisible(category == KeyCategory::Macro);
  }
  // Capture runs only while the Keys category is chosen, so keys typed under other categories are
  // not taken.
  if (category == KeyCategory::Keys) {
    StartCapture();
  } else {
    StopCapture();
  }
}

void KeyEdit::StartCapture() { keys_.Start(pm_.Poster()); }

void KeyEdit::StopCapture() { keys_.Stop(); }

void KeyEdit::OnCapturedKey(const platform::KeyEvent& event) {
  // Events arriving after capture stopped, or outside the Keys category, are dropped.
  if (category_ != KeyCategory::Keys || !CaptureRunning()) return;
  // The preview is only redrawn when OnKeyDown returns true.
  if (!capture_.OnKeyDown(event.virtualKey, event.timeMs, app::ProgramTexts())) return;
  ShowPreview();
}

ModifierBoxes KeyEdit::Boxes() const {
  ModifierBoxes b;
  b.ctrl = IsChecked(Ctl(L"ctrl_check"));
  b.alt = IsChecked(Ctl(L"alt_check"));
  b.shift = IsChecked(Ctl(L"shift_check"));
  b.win = IsChecked(Ctl(L"win_check"));
  return b;
}

void KeyEdit::ShowPreview() {
  // Three-byte families render the captured keys in a different preview form; both combine the
  // captured text with the modifier boxes.
  if (IsThreeByteFamily(family_)) {
    preview_ = ThreeBytePreview(capture_.KeysText(), Boxes());
  } else {
    preview_ = CapturePreview(capture_.KeysText(), Boxes());
  }
  if (kit::Control* label = Ctl(L"result_key_value")) label->SetText(preview_);
}

void KeyEdit::Notify(kit::Notification& msg) {
  if (msg.sender == nullptr) return;
  const std::wstring& name = msg.sender->GetName();
  auto is = [&](std::wstring_view base) { return kit::EqualsNoCase(name, N(base)); };
  if (msg.Is(L"selectchanged")) {
    for (const CategoryName& c : kCategories) {
      if (is(c.option)) {
        // Only a checked option changes the category, so an option that reports being unchecked
        // leaves it as it is.
        if (IsChecked(msg.sender)) ChooseCategory(c.category);
        return;
      }
    }
    for (std::size_t i = 0; i < kModifierBoxes.size(); ++i) {
      if (!is(kModifierBoxes[i])) continue;
      // The box's state before this change is taken as the opposite of its current one, and the
      // preview adds or removes that modifier's name accordingly.
      const bool wasChecked = !IsChecked(msg.sender);
      preview_ = ToggleModifierInPreview(preview_, kModifierNames[i], wasChecked);
      if (kit::Control* label = Ctl(L"result_key_value")) label->SetText(preview_);
      return;
    }
    return;
  }
  if (!msg.Is(L"click")) return;
  if (is(L"btn_ok")) {
    Confirm();
  } else if (is(L"btn_reset")) {
    StopCapture();
    Confirm();
  } else if (is(L"btn_cancel") || is(L"btn_colse")) {
    StopCapture();
    Close(2);
  }
}

void KeyEdit::Refuse(const std::wstring& text) { app::WarrningMessage::Show(this, text); }

// Returns nullopt when the list is missing or has no selection; a selected item whose user data is
// not a number gives 0, not nullopt. The optional outputs are filled only when non-null.
std::optional<std::uint32_t> KeyEdit::ChosenValue(std::wstring_view listBase, std::wstring* userData,
                                                  std::wstring* text, int* index) const {
  auto* list = dynamic_cast<kit::List*>(Ctl(listBase));
  if (list == nullptr || list->GetCurSel() < 0) return std::nullopt;
  kit::Control* item = list->GetItemAt(list->GetCurSel());
  if (item == nullptr) return std::nullopt;
  if (userData) *userData = item->GetUserData();
  if (text) *text = item->GetText();
  if (index) *index = list->GetCurSel();
  std::uint32_t value = 0;
  return ParseUnsigned(item->GetUserData(), value) ? std::optional<std::uint32_t>(value) : std::optional<std::uint32_t>(0);
}

// In folder mode a selected group sets pick.group; a selected macro is found by its group's file
// name and its index among the group's children.
KeyEdit::MacroPick KeyEdit::PickMacro() const {
  MacroPick pick;
  macro::MacroLibrary& library = macro::ProcessMacroLibrary(family_);
  if (host_.MacroFolderMode()) {
    auto* tree = dynamic_cast<kit::TreeView*>(Ctl(L"result_macro_folder_value"));
    kit::TreeNode* node = tree != nullptr ? tree->GetSelectedNode() : nullptr;
    if (node == nullptr) return pick;
    kit::TreeNode* group = node->GetParentNode();
    if (group == nullptr) {
      pick.group = true;
      return pick;
    }
    auto it = library.groups.find(group->GetText() + L".hex");
    const int at = node->IndexInParent();
    if (it != library.groups.end() && at >= 0 && at < static_cast<int>(it->second.size())) {
      pick.record = it->second[static_cast<std::size_t>(at)].get();
    }
  } else {
    auto* list = dynamic_cast<kit::List*>(Ctl(L"result_macro_file_value"));
    const int at = list != nullptr ? list->GetCurSel() : -1;
    if (at >= 0 && at < static_cast<int>(library.records.size())) {
      pick.record = library.records[static_cast<std::size_t>(at)].get();
    }
  }
  return pick;
}

std::optional<ButtonAssignment> KeyEdit::ApplyMacroChoice(macro::MacroRecord& chosen, std::wstring& refusal) {
  const ButtonAssignment before = assignment_;
  // A macro with no data gives first 0.
  const std::uint8_t first = chosen.data.empty() ? 0 : chosen.data.front();
  std::optional<std::uint16_t> id = host_.DeviceIdOf(chosen);
  // The old macro's uses are counted before anything on the device moves.
  const ButtonAssignment after = id ? MacroAssignment(family_, *id, first) : ButtonAssignment{};
  // If the chosen macro is not on the device yet, the release decision is made with an empty
  // assignment as after.
  const bool release = ReleasesReplacedMacro(family_, before, after, host_.AllTables());
  if (!id) {
    // A failed upload ends the choice with a refusal.
    id = host_.PutMacroOnDevice(chosen);
    if (!id) {
      refusal = LanguageText(app::ProgramTexts(), kTextMacroRefused);
      return std::nullopt;
    }
  }
  if (release) {
    host_.ReleaseDeviceMacro(MacroIdOf(before));
    // The later macros may have moved: the chosen one's id is read again.
    id = host_.DeviceIdOf(chosen);
    if (!id) {
      refusal = LanguageText(app::ProgramTexts(), kTextMacroRefused);
      return std::nullopt;
    }
  }
  // The assignment is rebuilt from the final id, which may differ from the one read first.
  return MacroAssignment(family_, *id, first);
}

// Returns nullopt with refusal set when the choice cannot be built; a break out of the switch
// means no usable selection and gives the nothing-chosen text.
std::optional<ButtonAssignment> KeyEdit::BuildChoice(std::wstring& refusal) {
  const TextLookup& texts = app::ProgramTexts();
  ButtonAssignment result;
  switch (category_) {
    case KeyCategory::Keys: {
      const ModifierBits mods = Boxes().Bits();
      // A key the capture refused is reported even if modifiers are checked.
      if (capture_.Refused()) {
        refusal = LanguageText(texts, kTextKeyNotStorable);
        return std::nullopt;
      }
      // Modifiers alone are enough; only the case of no key and no modifier is refused.
      if (capture_.Captured() == 0 && mods == 0) {
        refusal = LanguageText(texts, kTextNoKeyCaptured);
        return std::nullopt;
      }
      return KeysAssignment(family_, mods, capture_.Captured());
    }
    case KeyCategory::Standard: {
      std::optional<std::uint32_t> v = ChosenValue(L"result_standard_mouse_keys_value");
      if (!v) break;
      return StandardAssignment(*v);
    }
    case KeyCategory::Special: {
      std::wstring userData, text;
      std::optional<std::uint32_t> v = ChosenValue(L"result_special_keys_value", &userData, &text);
      if (!v) break;
      // A FireKey item on families with reset and mode elements becomes a rapid-fire assignment,
      // built from the host's settings for the slot whose names match the item's translated text.
      if (userData == L"FireKey" && traits_.resetAndModeElements) {
        const int slot = FireKeySlotOfText(kit::TextTable::Global().Translate(text), LanguageText(texts, 122), LanguageText(texts, 123));
        result = RapidFireAssignment(host_.FireSlotCountIndex(slot), host_.FireSlotInterval(slot),
                                     host_.FireSlotContinuous(slot));
        return result;
      }
      result = UnpackAssignment(family_, *v);
      // The layout names one built-in left-button macro; the device's variant decides its bytes.
      const std::optional<ButtonAssignment> builtin = BuiltinLeftMacro(family_, host_.Variant());
      // Only a macro assignment that names the built-in macro is rewritten, and only when the
      // variant has one.
      if (builtin && result.type == fn4::kMacro && IsBuiltinMacro(family_, result.param1, result.param2)) {
        result.param1 = builtin->param1;
        result.param2 = builtin->param2;
      }
      return result;
    }
    case KeyCategory::Multimedia:
    case KeyCategory::Web:
    case KeyCategory::Pc: {
      const wchar_t* list = category_ == KeyCategory::Multimedia ? L"result_multimedia_value"
                            : category_ == KeyCategory::Web      ? L"result_web_value"
                                                                 : L"result_pc_value";
      std::optional<std::uint32_t> v = ChosenValue(list);
      if (!v) break;
      if (IsThreeByteFamily(family_) && category_ != KeyCategory::Pc) {
        // Three-byte multimedia and web items carry only the consumer code; PC items, like every
        // other list, the packed value.
        result.type = fn3::kConsumer;
        // A value of 0x1234 becomes param1 0x12 and param2 0x34 under the consumer type.
        result.param1 = static_cast<std::uint8_t>(*v >> 8 & 0xFF);
        result.param2 = static_cast<std::uint8_t>(*v & 0xFF);
        return result;
      }
      return UnpackAssignment(family_, *v);
    }
    case KeyCategory::Macro: {
      const MacroPick pick = PickMacro();
      // In the tree a click on a group opens or closes it and chooses no macro: say so.
      if (pick.group || (pick.record == nullptr && host_.MacroFolderMode())) {
        refusal = LanguageText(texts, kTextGroupChosen);
        return std::nullopt;
      }
      if (pick.record == nullptr) break;
      return ApplyMacroChoice(*pick.record, refusal);
    }
    case KeyCategory::Recoil: {
      int index = -1;
      std::optional<std::uint32_t> v = ChosenValue(L"result_fire_macro_value", nullptr, nullptr, &index);
      if (!v) break;
      // Three-byte families store the item's packed value; the others build the assignment from
      // the item's index and the host's recoil settings.
      if (IsThreeByteFamily(family_)) return UnpackAssignment(family_, *v);
      RecoilChoiceContext context;
      context.variant = host_.Variant();
      context.sevenPresets = host_.SevenPresets();
      context.keepLeft = host_.KeepLeft();
      context.recoilParam = host_.RecoilParam();
      return RecoilChoice(family_, index, context);
    }
    case KeyCategory::LightingSwitch: {
      std::uint32_t packed = 0;
      kit::Control* option = Ctl(L"led_switch_setting");
      // The packed assignment sits in the category option's own user data, not in a list.
      if (option == nullptr || !ParseUnsigned(option->GetUserData(), packed)) break;
      result = UnpackAssignment(family_, packed);
      if (host_.Variant() != 0) {
        // A list with no choice (an effect the list does not offer) keeps what the mouse holds.
        std::array<std::uint8_t, 8> table = host_.SwitchTable();
        for (int i = 0; i < 8; ++i) {
          auto* combo = dynamic_cast<kit::Combo*>(FindControl(N(L"result_led_switch") + L"_" + std::to_wstring(i + 1)));
          if (combo != nullptr && combo->GetCurSel() >= 0) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(combo->GetCurSel());
        }
        // The table is written while the choice is built, so it reaches the host before Confirm
        // updates the assignment.
        host_.WriteSwitchTable(table);
      }
      return result;
    }
  }
  refusal = LanguageText(texts, kTextNothingChosen);
  return std::nullopt;
}

void KeyEdit::Confirm() {
  const TextLookup& texts = app::ProgramTexts();
  // Nothing is checked or built until a category has been chosen.
  if (!categoryChosen_) {
    Refuse(LanguageText(texts, kTextNothingChosen));
    return;
  }
  // The left button must stay somewhere: check before anything reaches the device.
  std::optional<ButtonAssignment> special;
  bool firstStandard = false;
  if (category_ == KeyCategory::Standard) {
    auto* list = dynamic_cast<kit::List*>(Ctl(L"result_standard_mouse_keys_value"));
    // Only whether the first item of the standard list is selected matters to the left-button
    // check.
    firstStandard = list != nullptr && list->GetCurSel() == 0;
  }
  if (category_ == KeyCategory::Special) {
    std::wstring userData;
    // The special choice is unpacked here as BuildChoice does, with the built-in macro rewritten,
    // so the check sees the bytes that would be stored; FireKey items leave special empty.
    if (std::optional<std::uint32_t> v = ChosenValue(L"result_special_keys_value", &userData); v && userData != L"FireKey") {
      special = UnpackAssignment(family_, *v);
      const std::optional<ButtonAssignment> builtin = BuiltinLeftMacro(family_, host_.Variant());
      if (builtin && special->type == fn4::kMacro && IsBuiltinMacro(family_, special->param1, special->param2)) {
        special->param1 = builtin->param1;
        special->param2 = builtin->param2;
      }
    }
  }
  LeftButtonCheck check{family_, host_.Variant(), host_.ProfileIndex(), &host_.ActiveTable(), assignment_.buttonIndex};
  if (!ChoiceKeepsLeftButton(check, category_, firstStandard, special)) {
    Refuse(LanguageText(texts, kTextLeftButtonNeeded));
    return;
  }
  std::wstring refusal;
  std::optional<ButtonAssignment> chosen = BuildChoice(refusal);
  if (!chosen) {
    // A refused choice keeps the dialog open and the assignment unchanged.
    if (!refusal.empty()) Refuse(refusal);
    return;
  }
  const ButtonAssignment before = assignment_;
  // A macro choice has already released the macro it replaces.
  const bool release = category_ != KeyCategory::Macro && ReleasesReplacedMacro(family_, before, *chosen, host_.AllTables());
  const std::uint32_t index = assignment_.buttonIndex;
  assignment_.type = chosen->type;
  assignment_.param1 = chosen->param1;
  assignment_.param2 = chosen->param2;
  // Three-byte families have no third parameter, so it is stored as 0.
  assignment_.param3 = IsThreeByteFamily(family_) ? 0 : chosen->param3;
  assignment_.buttonIndex = index;
  // The replaced macro is released only after the assignment no longer refers to it.
  if (release) host_.ReleaseDeviceMacro(MacroIdOf(before));
  changed_ = true;
  StopCapture();
  // Close(1) marks a confirmed choice, against 2 for cancel.
  Close(1);
}

}  // namespace halvren::keys
