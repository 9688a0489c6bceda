/*
 * Drives one macro manager page: a name list over the library model and a content list over the
 * editor of the chosen macro. DoInit builds the model and the layout, finds both lists by their
 * family names, loads the library and shows the selection. FillNames turns the library into name
 * rows, and Selected maps the selected row back to a MacroRef through groupOrder_. Each change to
 * the rows, the loop or the stop style edits editor_ and then passes through ApplyRows, which
 * stores the encoded data in the model and reloads editor_ from what the model holds. Notify
 * routes menus, the insert combo, loop options and buttons to these commands, and while the
 * recorder runs it sees messages first and name-list and menu actions are dropped.
 */
#include "macro/pages/MacroManagerPage.h"

#include <algorithm>

#include "app/Localisation.h"
#include "app/MainFrame.h"
#include "app/MessageBoxes.h"
#include "device/Notifications.h"
#include "kit/Menu.h"
#include "macro/MacroText.h"
#include "macro/pages/MacroEdit.h"
#include "platform/FileDialogs.h"

namespace halvren::macro::pages {

namespace {

// Name-list row kinds.
constexpr std::int32_t kRowMacro = 0;
constexpr std::int32_t kRowGroup = 1;

// The insert menu's entries, in its order.
constexpr InsertKind kInsertKinds[] = {InsertKind::KeyPress,   InsertKind::KeyRelease,  InsertKind::Delay,
                                       InsertKind::LeftClick,  InsertKind::RightClick,  InsertKind::MiddleClick,
                                       InsertKind::Move};

// Picks the row icon from the event type. Tarn reads two types differently from the mouse
// families. Any type not matched as a delay or a move gets the press or release icon by its high
// bit.
int IconOf(MacroFamily family, int type) {
  if (type == 0xFE || (family == MacroFamily::Tarn && type == 0x04)) return kIconDelay;
  if (type == 0x04 || type == 0xFA || type == 0xFB || (family == MacroFamily::Tarn && type == 0x03)) return kIconMove;
  return (type & 0x80) ? kIconPress : kIconRelease;
}

// A row's text without the list markup in front of it ("{x 4}{i ...}{x 4}").
std::wstring Body(const std::wstring& markup) {
  // Keeps what follows the last '}'; text without one is returned whole. For example, "{x 4}{i
  // a}{x 4}Delay" gives "Delay".
  const std::size_t end = markup.rfind(L'}');
  return end == std::wstring::npos ? markup : markup.substr(end + 1);
}

std::wstring WithoutHex(const std::wstring& file) {
  // A final ".hex" is dropped in any letter case, but only when something comes before it:
  // "Work.HEX" becomes "Work", and ".hex" stays as it is.
  return file.size() > 4 && kit::EqualsNoCase(std::wstring_view(file).substr(file.size() - 4), L".hex")
             ? file.substr(0, file.size() - 4)
             : file;
}

}  // namespace

MacroManagerPage::MacroManagerPage(kit::Window* parent, MacroFamily family, MacroPageKind kind)
    : parent_(parent), family_(family), kind_(kind), editor_(family) {
  // The recorder reaches the page only through these callbacks. They capture this, so the
  // destructor resets recorder_ before anything else.
  RecorderHost host;
  host.find = [this](std::wstring_view base) { return Part(base); };
  host.hasMacro = [this] { return model_ != nullptr && model_->Find(shown_) != nullptr; };
  host.lockEditing = [this](bool recording) { LockForRecording(recording); };
  host.rowsChanged = [this] { ShowRecordedRows(); };
  // The recorded rows are stored like any other change of the rows; the list then shows what
  // the macro holds (a press removed at the stop included).
  host.keepRows = [this](bool) { ApplyRows(); };
  host.tell = [this](const std::wstring& id) {
    app::WarrningMessage::Show(parent_, kit::TextTable::Global().Translate(id));
  };
  recorder_ = std::make_unique<MacroRecorderPanel>(editor_, std::move(host));
}

MacroManagerPage::~MacroManagerPage() {
  // The hooks go first; nothing of a running recording is kept.
  recorder_.reset();
  if (GetManager() != nullptr) GetManager()->RemoveNotifier(this);
}

std::wstring MacroManagerPage::Name(std::wstring_view base) const {
  // The keyboard window's controls carry no family suffix, and its lists have names of their own.
  if (family_ == MacroFamily::Tarn) {
    // With a tag T, "Macro_Info_list" becomes "Macro_Info_list_T". On Tarn the two lists are
    // "listex" and "listex1", and every other name is unchanged.
    if (base == L"Macro_Info_list") return L"listex";
    if (base == L"Macro_Content_list") return L"listex1";
    return std::wstring(base);
  }
  return std::wstring(base) + L"_" + std::wstring(FormatOf(family_).tag);
}

kit::Control* MacroManagerPage::Part(std::wstring_view base) const {
  return const_cast<MacroManagerPage*>(this)->FindSubControl(Name(base));
}

kit::Control* MacroManagerPage::CreateControl(std::wstring_view className) {
  if (kit::EqualsNoCase(className, L"MacroList")) return new MacroListUI();
  return nullptr;
}

void MacroManagerPage::DoInit() {
  if (GetManager() == nullptr) return;
  GetManager()->AddNotifier(this);
  // Default paths are taken from the program only when none were given and the base is still
  // empty.
  if (!pathsGiven_ && paths_.base.empty()) {
    paths_.base = PathFromWide(app::MacroLibraryFolder());
    paths_.programFolder = PathFromWide(app::ProgramFolderPath());
    paths_.defaultGroupsRoot = paths_.programFolder;  // the default groups ship beside the program
  }
  model_ = std::make_unique<MacroLibraryModel>(ProcessMacroLibrary(family_), kind_, paths_);
  kit::DialogBuilder builder;
  kit::Control* root = builder.Create(MacroPageLayout(family_, kind_), this, GetManager(), this);
  if (root == nullptr) {
    kit::ReportError(builder.GetError());
    return;
  }
  Add(root);
  // Either list may stay null when the layout lacks it; every method that uses them checks first.
  names_ = dynamic_cast<MacroListUI*>(Part(L"Macro_Info_list"));
  content_ = dynamic_cast<MacroListUI*>(Part(L"Macro_Content_list"));
  if (content_ != nullptr) {
    // Content rows carry no text. Each visible row's text is built from editor_ when drawn, so
    // editor_ must hold the rows the list shows, which ShowSelected, ApplyRows and
    // ShowRecordedRows keep true.
    content_->SetTextSource([this](int i) { return ContentRowText(editor_, i, app::ProgramTexts()); });
  }
  // Load runs before FillNames, because FillNames reads the loaded library.
  loadReport_ = model_->Load();
  FillNames();
  ShowSelected();
  recorder_->Attach(*GetManager());
  if (loadReport_.Damaged()) {
    std::wstring files;
    for (const auto& f : loadReport_.damagedFiles) files += L"\n" + f;
    // Told once the window runs (not in the middle of building it).
    const std::wstring text = kit::TextTable::Global().Translate(L"*810") + files;
    kit::UiPoster poster = GetManager()->Poster();
    kit::Window* owner = parent_;
    // The posted task copies the owner and the text, so it does not touch the page when it runs.
    poster.Post([owner, text] { app::WarrningMessage::Show(owner, text); });
  }
}

void MacroManagerPage::OnDeviceRead() {
  if (model_ == nullptr) return;
  // The model is given the current device side before it links to the device.
  PrepareTransfer();
  model_->LinkToDevice();
}

void MacroManagerPage::PrepareTransfer() {
  // With no deviceSide_ callback set, the model gets a default TransferTarget.
  if (model_ != nullptr) model_->SetTransfer(deviceSide_ ? deviceSide_() : TransferTarget{});
}

// ---- name list ------------------------------------------------------------------------------------

std::vector<MacroListRow> NameRows(const MacroLibrary& lib, MacroPageKind kind, std::vector<std::wstring>& groupOrder) {
  std::vector<MacroListRow> rows;
  // groupOrder is rebuilt with the rows. A folder row's data is its group's index in groupOrder,
  // and value is the macro's index in the group (-1 on a header). For example, groups A.hex with
  // two macros and B.hex with one give rows A, m0, m1, B, m0 with data 0, 0, 0, 1, 1.
  groupOrder.clear();
  if (kind == MacroPageKind::File) {
    rows.reserve(lib.records.size());
    for (std::size_t i = 0; i < lib.records.size(); ++i) {
      // On a file page there are no headers, so the row index equals the record index, and
      // FillNames selects keep.index directly.
      rows.push_back({lib.records[i]->name, 0, kRowMacro, static_cast<std::int32_t>(i), 0, -1});
    }
    return rows;
  }
  for (const auto& [file, list] : lib.groups) {
    const auto g = static_cast<std::intptr_t>(groupOrder.size());
    groupOrder.push_back(file);
    rows.push_back({WithoutHex(file), 0, kRowGroup, -1, g, -1});
    for (std::size_t i = 0; i < list.size(); ++i) {
      rows.push_back({list[i]->name, 1, kRowMacro, static_cast<std::int32_t>(i), g, -1});
    }
  }
  return rows;
}

std::vector<MacroListRow> ContentRows(const MacroEditor& editor) {
  std::vector<MacroListRow> rows;
  rows.reserve(editor.Rows().size());
  // One list row per editor row, in the same order. The empty text makes the list ask the text
  // source.
  for (const MacroRow& r : editor.Rows()) rows.push_back({L"", 0, r.type, r.value, 0, IconOf(editor.Family(), r.type)});
  return rows;
}

std::wstring ContentRowText(const MacroEditor& editor, int index, const keys::TextLookup& texts) {
  return Body(editor.RowText(index, texts));
}

void MacroManagerPage::FillNames(const MacroRef& keep) {
  if (names_ == nullptr || model_ == nullptr) return;
  std::vector<MacroListRow> rows = NameRows(model_->Library(), kind_, groupOrder_);
  int select = -1;
  if (kind_ == MacroPageKind::File) {
    select = keep.index;
  } else {
    // Folder page: a row matches when it is in keep's group and is either the header (keep.index
    // negative) or the macro with that index. The last match wins.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const MacroListRow& r = rows[static_cast<std::size_t>(i)];
      if (groupOrder_[static_cast<std::size_t>(r.data)] != keep.group) continue;
      if ((r.type == kRowGroup && keep.index < 0) || (r.type == kRowMacro && r.value == keep.index)) select = i;
    }
    treeBuilt_ = true;
  }
  names_->SetRows(std::move(rows));
  // The selection is set without an event, so FillNames never reloads the content itself;
  // SelectMacro and DeleteSelected run ShowSelected afterwards.
  if (select >= 0 && select < names_->RowCount()) names_->SelectItem(select, false);
}

MacroRef MacroManagerPage::Selected() const {
  if (names_ == nullptr) return {};
  const int sel = names_->GetCurSel();
  if (sel < 0 || sel >= names_->RowCount()) return {};
  const MacroListRow& row = names_->Row(sel);
  if (kind_ == MacroPageKind::File) return {L"", row.value};
  const auto g = static_cast<std::size_t>(row.data);
  if (g >= groupOrder_.size()) return {};
  // A header yields the group with index -1, which NewMacro and DeleteSelected read as the group
  // itself.
  return {groupOrder_[g], row.type == kRowGroup ? -1 : row.value};
}

std::wstring MacroManagerPage::SelectedGroup() const { return Selected().group; }

void MacroManagerPage::SelectMacro(const MacroRef& ref) {
  FillNames(ref);
  ShowSelected();
}

// ---- content ------------------------------------------------------------------------------------

void MacroManagerPage::ShowSelected() {
  // When the selection names no record, shown_ is emptied and the editor cleared. Every later edit
  // checks Find(shown_), so nothing is stored.
  shown_ = Selected();
  const MacroRecord* record = model_ != nullptr ? model_->Find(shown_) : nullptr;
  if (record == nullptr) {
    shown_ = {};
    editor_.Clear();
  } else {
    editor_.Show(record->data);
  }
  if (content_ != nullptr) content_->SetRows(ContentRows(editor_));
  ShowLoop();
}

void MacroManagerPage::ShowLoop() {
  const MacroLoop& loop = editor_.Loop();
  const bool quill = family_ == MacroFamily::Quill;
  struct Option {
    const wchar_t* base;
    int mode;
  };
  const bool keyboard = family_ == MacroFamily::Tarn;
  // Each family has its own loop options: Quill has four, Tarn three, and the others count and
  // all. An option's mode is compared with the loop mode.
  const std::vector<Option> options =
      quill      ? std::vector<Option>{{L"circle_setting", kLoopCount},
                                       {L"circle_stop_any_key", kQuillLoopStopAnyKey},
                                       {L"circle_stop", kQuillLoopStop},
                                       {L"circle_continue", kQuillLoopContinue}}
      : keyboard ? std::vector<Option>{{L"circle_setting", kLoopCount},
                                       {L"circle_stop", kTarnLoopStop},
                                       {L"circle_continue", kTarnLoopContinue}}
                 : std::vector<Option>{{L"circle_setting", kLoopCount}, {L"circle_all", kLoopAll}};
  for (const Option& o : options) {
    // With no macro shown (index < 0) every option is cleared.
    if (auto* opt = dynamic_cast<kit::Option*>(Part(o.base))) opt->Selected(shown_.index >= 0 && loop.mode == o.mode, false);
  }
  if (kit::Control* edit = Part(L"circle_edit")) {
    edit->SetEnabled(shown_.index >= 0 && loop.mode == kLoopCount);
    // The count edit shows 1 unless the loop mode is count.
    edit->SetText(std::to_wstring(loop.mode == kLoopCount ? loop.count : 1));
  }
  // The Brisa families also show the stop style on the stop and continue options, apart from the
  // loop mode.
  if (family_ == MacroFamily::Brisa || family_ == MacroFamily::Brisa_Driver) {
    if (auto* stop = dynamic_cast<kit::Option*>(Part(L"circle_stop"))) stop->Selected(editor_.StopStyle() == kBrisaStop, false);
    if (auto* go = dynamic_cast<kit::Option*>(Part(L"circle_continue"))) go->Selected(editor_.StopStyle() != kBrisaStop, false);
  }
}

void MacroManagerPage::ApplyRows() {
  // Nothing is stored while no macro is shown.
  if (model_ == nullptr || model_->Find(shown_) == nullptr) return;
  if (kit::Control* c = Part(L"macro_edit_container")) c->SetEnabled(false);
  PrepareTransfer();
  // The selected content row is kept by index and selected again after the refill if that index
  // still exists.
  const int keepRow = content_ != nullptr ? content_->GetCurSel() : -1;
  const MacroOpStatus status = model_->SetData(shown_, editor_.Encode());
  // The rows as the macro holds them now (the old ones when the device refused).
  editor_.Show(model_->Find(shown_)->data);
  if (content_ != nullptr) {
    const int scroll = content_->ScrollOffset();
    content_->SetRows(ContentRows(editor_));
    (void)scroll;
    if (keepRow >= 0 && keepRow < content_->RowCount()) content_->SelectItem(keepRow, false);
  }
  ShowLoop();
  if (kit::Control* c = Part(L"macro_edit_container")) c->SetEnabled(true);
  Tell(status);
}

void MacroManagerPage::Tell(MacroOpStatus status, const std::wstring& detail) {
  const std::wstring id = MessageTextId(status);
  if (id.empty()) return;
  std::wstring text = kit::TextTable::Global().Translate(id);
  if (!detail.empty()) text += L"\n" + detail;
  app::WarrningMessage::Show(parent_, text);
}

// ---- notifications --------------------------------------------------------------------------------

void MacroManagerPage::OpenMenu(kit::Notification& msg) {
  // The pointer position is turned into screen coordinates through the parent window. The name
  // list and the content list get different menus, and the list is the menu's sender, which is
  // what Notify checks for the menu commands.
  if (GetManager() == nullptr || parent_ == nullptr) return;
  const bool nameList = msg.sender == names_;
  const kit::Point screen = parent_->ClientToScreen(msg.ptMouse);
  kit::MenuWindow::Show(*GetManager(), screen, nameList ? kMacroNameMenu : kMacroContentMenu, msg.sender);
}

void MacroManagerPage::LockForRecording(bool recording) {
  // While recording, the editing controls, the insert combo and the name list are disabled, so
  // neither the selection nor the rows can change under the recording.
  for (const wchar_t* base : {L"macro_edit_layout", L"AddMacroButton", L"DeleteMacroButton", L"Macro_Info_list",
                              L"macro_insert_combo"}) {
    if (kit::Control* c = Part(base)) c->SetEnabled(!recording);
  }
}

void MacroManagerPage::ShowRecordedRows() {
  if (content_ == nullptr) return;
  content_->SetRows(ContentRows(editor_));
  // Scrolls to the last row, so the newest recorded event stays in view.
  if (content_->RowCount() > 0) content_->EnsureRowVisible(content_->RowCount() - 1);
}

bool MacroManagerPage::Shown() const {
  // The page counts as shown only when it and every ancestor are visible.
  for (const kit::Control* c = this; c != nullptr; c = c->GetParent()) {
    if (!c->IsVisible()) return false;
  }
  return true;
}

void MacroManagerPage::Notify(kit::Notification& msg) {
  if (model_ == nullptr) return;
  kit::Control* sender = msg.sender;
  if (recorder_->Recording()) {
    // Another tab or device page took the page's place, or the device went: the recording ends
    // with what it has.
    const bool hidden = msg.Is(kit::notify::kTabSelect) && !Shown();
    // Compared with the page family's own connect-error notification.
    const bool deviceLost = msg.Is(halvren::device::NotificationsOf(family_).connectError);
    if (hidden || deviceLost) {
      recorder_->Stop();
      return;
    }
  }
  // The recorder sees every message first, and a message it handles goes no further.
  if (recorder_->Notify(msg)) return;
  const bool fromLists = sender != nullptr && (sender == names_ || sender == content_);
  // While recording, menus and anything from the name list are dropped, so no library command can
  // run.
  if (recorder_->Recording() && (msg.Is(kit::notify::kMenu) || (fromLists && sender == names_))) return;
  if (msg.Is(kit::notify::kItemSelect)) {
    if (sender != nullptr && sender == names_) {
      ShowSelected();
    } else if (sender != nullptr && sender == Part(L"macro_insert_combo")) {
      // The combo is a command menu: act once the selection notification is over.
      GetManager()->SendNotify(sender, L"inset_content_data", msg.wParam, 0, true);
    }
    return;
  }
  if (msg.Is(L"inset_content_data")) {
    if (sender == nullptr || sender != Part(L"macro_insert_combo")) return;
    auto* combo = dynamic_cast<kit::Combo*>(sender);
    // The chosen entry is read before the combo is reset, and its index selects from kInsertKinds.
    const int kind = combo != nullptr ? combo->GetCurSel() : -1;
    if (combo != nullptr) combo->SelectItem(-1, false);  // back to its own text
    InsertEvent(kind);
    return;
  }
  if (msg.Is(kit::notify::kMenu)) {
    if (fromLists) OpenMenu(msg);
    return;
  }
  if (fromLists && sender == names_) {
    if (msg.Is(L"menu_Name_New")) NewMacro();
    else if (msg.Is(L"menu_Name_New_File")) NewGroup();
    else if (msg.Is(L"menu_Name_ChangeName")) RenameMacro();
    else if (msg.Is(L"menu_Name_Delete")) DeleteSelected();
    else if (msg.Is(L"menu_Name_Import")) ImportLibrary();
    else if (msg.Is(L"menu_Name_Export")) ExportLibrary();
    else if (msg.Is(L"menu_Name_Import_Single")) ImportSingle();
    else if (msg.Is(L"menu_Name_Export_Single")) ExportSingle();
    return;
  }
  if (fromLists && sender == content_) {
    if (msg.Is(L"menu_Content_Edit")) EditEvent();
    else if (msg.Is(L"menu_Content_Delete")) DeleteEvent();
    return;
  }
  if (sender == nullptr) return;
  if (msg.Is(kit::notify::kClick)) {
    if (sender == Part(L"AddMacroButton")) NewMacro();
    else if (sender == Part(L"DeleteMacroButton")) DeleteSelected();
    else if (sender == Part(L"circle_setting")) SetLoopMode(kLoopCount);
    else if (sender == Part(L"circle_all")) SetLoopMode(kLoopAll);
    else if (sender == Part(L"circle_stop_any_key")) SetLoopMode(kQuillLoopStopAnyKey);
    else if (family_ == MacroFamily::Quill && sender == Part(L"circle_stop")) SetLoopMode(kQuillLoopStop);
    else if (family_ == MacroFamily::Quill && sender == Part(L"circle_continue")) SetLoopMode(kQuillLoopContinue);
    else if (family_ == MacroFamily::Tarn && sender == Part(L"circle_stop")) SetLoopMode(kTarnLoopStop);
    else if (family_ == MacroFamily::Tarn && sender == Part(L"circle_continue")) SetLoopMode(kTarnLoopContinue);
    else if (sender == Part(L"circle_stop") || sender == Part(L"circle_continue")) {
      const int style = sender == Part(L"circle_stop") ? kBrisaStop : kBrisaStopContinue;
      if (shown_.index >= 0 && editor_.StopStyle() != style) {
        editor_.StopStyle() = style;
        ApplyRows();
      }
    }
    return;
  }
  if (msg.Is(kit::notify::kTextChanged) && sender == Part(L"circle_edit")) UpdateCountEdit();
}

// ---- library commands --------------------------------------------------------------------------

void MacroManagerPage::NewMacro() {
  MacroRef at = Selected();
  if (kind_ == MacroPageKind::Folder && at.group.empty()) {
    // A macro goes into a group: with none chosen (or none there yet) the user makes one first.
    NewGroup();
    return;
  }
  MacroEditAnswer answer;
  if (!AskMacroEdit(parent_, family_, kEditNewName, answer)) return;
  if (kit::Control* c = Part(L"macro_edit_container")) c->SetEnabled(false);
  const MacroOpStatus s = model_->NewMacro(at.group, answer.first);
  if (kit::Control* c = Part(L"macro_edit_container")) c->SetEnabled(true);
  // On Done or SaveFailed the new macro is taken to be the last of its list and selected; on a
  // file page the group is empty.
  if (s == MacroOpStatus::Done || s == MacroOpStatus::SaveFailed) {
    const MacroList* list = model_->ListOf({at.group, 0});
    SelectMacro({at.group, static_cast<int>(list->size()) - 1});
  }
  Tell(s);
}

void MacroManagerPage::NewGroup() {
  if (kind_ != MacroPageKind::Folder) return;
  MacroEditAnswer answer;
  if (!AskMacroEdit(parent_, family_, kEditNewName, answer)) return;
  const MacroOpStatus s = model_->NewGroup(answer.first);
  // The group is selected by its file name, the typed name plus ".hex", which is the form
  // groupOrder_ holds.
  if (s == MacroOpStatus::Done) SelectMacro({answer.first + L".hex", -1});
  Tell(s);
}

void MacroManagerPage::RenameMacro() {
  const MacroRef ref = Selected();
  const MacroRecord* record = model_->Find(ref);
  if (record == nullptr) return;
  MacroEditStart start;
  start.text = record->name;
  MacroEditAnswer answer;
  if (!AskMacroEdit(parent_, family_, kEditRename, answer, &start)) return;
  PrepareTransfer();
  const MacroOpStatus s = model_->Rename(ref, answer.first);
  // The names are refilled whatever the status, with the selection kept on ref.
  FillNames(ref);
  Tell(s);
}

void MacroManagerPage::DeleteSelected() {
  const MacroRef ref = Selected();
  // A folder header (index below zero with a group) deletes the whole group. Otherwise the
  // selection must name a record.
  const bool group = kind_ == MacroPageKind::Folder && ref.index < 0 && !ref.group.empty();
  if (!group && model_->Find(ref) == nullptr) return;
  MacroEditAnswer answer;
  if (!AskMacroEdit(parent_, family_, kEditConfirm, answer)) return;
  if (kit::Control* c = Part(L"macro_edit_container")) c->SetEnabled(false);
  PrepareTransfer();
  const MacroOpStatus s = group ? model_->DeleteGroup(ref.group) : model_->Delete(ref);
  if (kit::Control* c = Part(L"macro_edit_container")) c->SetEnabled(true);
  // After Done or KeysNotRebound the selection is cleared. With any other status it stays on ref.
  FillNames(s == MacroOpStatus::Done || s == MacroOpStatus::KeysNotRebound ? MacroRef{} : ref);
  ShowSelected();
  Tell(s);
}

bool MacroManagerPage::ChooseFile(bool save, std::filesystem::path& path) {
  platform::FileDialogRequest request;
  request.filterName = L"Hex File";
  request.filterPattern = L"*.hex";
  request.owner = parent_ != nullptr ? parent_->GetHWND() : nullptr;
  platform::FileDialogs& dialogs = platform::SystemFileDialogs();
  const std::wstring chosen = save ? dialogs.ChooseSaveFile(request) : dialogs.ChooseOpenFile(request);
  // An empty choice from the dialog means it was cancelled.
  if (chosen.empty()) return false;
  path = PathFromWide(chosen);
  return true;
}

void MacroManagerPage::ImportLibrary() {
  std::filesystem::path path;
  if (!ChooseFile(false, path)) return;
  PrepareTransfer();
  if (kind_ == MacroPageKind::File) {
    const MacroOpStatus s = model_->ImportLibrary(path);
    FillNames();
    ShowSelected();
    Tell(s);
    return;
  }
  std::wstring group;
  // ImportGroup reports the group it made, and that group is then selected.
  const MacroOpStatus s = model_->ImportGroup(path, &group);
  SelectMacro({group, -1});
  Tell(s);
}

void MacroManagerPage::ExportLibrary() {
  const std::wstring group = SelectedGroup();
  // A folder page exports a group, so nothing happens while no group is selected.
  if (kind_ == MacroPageKind::Folder && group.empty()) return;
  std::filesystem::path path;
  if (!ChooseFile(true, path)) return;
  Tell(kind_ == MacroPageKind::File ? model_->ExportLibrary(path) : model_->ExportGroup(group, path));
}

void MacroManagerPage::ImportSingle() {
  const std::wstring group = SelectedGroup();
  if (kind_ == MacroPageKind::Folder && group.empty()) return;
  std::filesystem::path path;
  if (!ChooseFile(false, path)) return;
  const MacroOpStatus s = model_->ImportSingle(group, path);
  if (s == MacroOpStatus::Done || s == MacroOpStatus::SaveFailed) {
    // As in NewMacro, the imported macro is taken to be the last of the group's list.
    SelectMacro({group, static_cast<int>(model_->ListOf({group, 0})->size()) - 1});
  }
  Tell(s);
}

void MacroManagerPage::ExportSingle() {
  const MacroRef ref = Selected();
  if (model_->Find(ref) == nullptr) return;
  std::filesystem::path path;
  if (!ChooseFile(true, path)) return;
  Tell(model_->ExportSingle(ref, path));
}

// ---- editor ----------------------------------------------------------------------------------------

void MacroManagerPage::InsertEvent(int kind) {
  // kind is an index into kInsertKinds, which follows the combo order. An out-of-range kind or no
  // shown macro ends here silently; a full macro is reported as Full.
  if (kind < 0 || kind >= static_cast<int>(std::size(kInsertKinds)) || model_->Find(shown_) == nullptr) return;
  if (!editor_.HasRoom()) {
    Tell(MacroOpStatus::Full);
    return;
  }
  const InsertKind what = kInsertKinds[kind];
  // The new event goes after the selected content row, or gets -1 when none is selected.
  const int after = content_ != nullptr ? content_->GetCurSel() : -1;
  MacroEditAnswer answer;
  bool ok = true;
  switch (what) {
    case InsertKind::KeyPress:
    case InsertKind::KeyRelease:
      if (!AskMacroEdit(parent_, family_, kEditKey, answer) || !answer.captured) return;
      // The key counts as a modifier when the dialog's second edit reads "Special", as ShowKey
      // writes it.
      ok = editor_.Insert(after, what, answer.number, answer.second == L"Special");
      break;
    case InsertKind::Delay:
      if (!AskMacroEdit(parent_, family_, kEditDelay, answer)) return;
      ok = editor_.Insert(after, what, answer.number);
      break;
    case InsertKind::Move:
      if (!AskMacroEdit(parent_, family_, kEditMove, answer)) return;
      // Move passes X and Y as the last two arguments, with a value of 0 and no modifier.
      ok = editor_.Insert(after, what, 0, false, answer.number, answer.number2);
      break;
    // Clicks need no dialog.
    default: ok = editor_.Insert(after, what); break;
  }
  if (!ok) return;
  ApplyRows();
}

void MacroManagerPage::EditEvent() {
  const int row = content_ != nullptr ? content_->GetCurSel() : -1;
  if (row < 0 || row >= static_cast<int>(editor_.Rows().size()) || model_->Find(shown_) == nullptr) return;
  const RowEdit what = editor_.EditOf(row);
  if (what.kind == RowEdit::None) return;
  MacroEditStart start;
  start.number = what.number;
  start.number2 = what.number2;
  start.button = what.button;
  // The row's edit kind picks the dialog mode; any kind not named here opens the move dialog.
  const int mode = what.kind == RowEdit::Delay ? kEditDelay
                   : what.kind == RowEdit::Key  ? kEditKey
                   : what.kind == RowEdit::Button ? kEditButton
                                                  : kEditMove;
  MacroEditAnswer answer;
  if (!AskMacroEdit(parent_, family_, mode, answer, &start)) return;
  if (mode == kEditKey && !answer.captured) return;
  // A button outside 0..2 is refused, including -1 when the dialog had no combo.
  if (mode == kEditButton && (answer.button < 0 || answer.button > 2)) return;
  // The button dialog answers in button. The other dialogs answer in number, with number2 used for
  // Y.
  if (!editor_.ApplyEdit(row, mode == kEditButton ? answer.button : answer.number, answer.number2)) return;
  ApplyRows();
}

void MacroManagerPage::DeleteEvent() {
  const int row = content_ != nullptr ? content_->GetCurSel() : -1;
  if (row < 0 || row >= static_cast<int>(editor_.Rows().size())) return;
  MacroEditAnswer answer;
  if (!AskMacroEdit(parent_, family_, kEditConfirm, answer)) return;
  editor_.Remove(row);
  ApplyRows();
}

void MacroManagerPage::SetLoopMode(int mode) {
  // The count edit's enabled state follows the clicked mode even when nothing is stored.
  if (kit::Control* edit = Part(L"circle_edit")) edit->SetEnabled(shown_.index >= 0 && mode == kLoopCount);
  if (model_->Find(shown_) == nullptr || editor_.Loop().mode == mode) return;
  editor_.Loop().mode = mode;
  if (mode == kLoopCount) {
    if (kit::Control* edit = Part(L"circle_edit")) {
      const std::wstring t = edit->GetText();
      int n = 0;
      // The count is the edit's leading digits, capped at 100000 while read and then clamped to
      // 1..MaxLoopCount. An empty or non-numeric edit gives 1.
      for (wchar_t c : t) {
        if (c < L'0' || c > L'9') break;
        n = std::min(n * 10 + (c - L'0'), 100000);
      }
      editor_.Loop().count = std::clamp(n, 1, MaxLoopCount(family_));
    }
  }
  ApplyRows();
}

void MacroManagerPage::UpdateCountEdit() {
  kit::Control* edit = Part(L"circle_edit");
  if (edit == nullptr) return;
  const std::wstring t = edit->GetText();
  if (t.empty()) return;  // being typed
  int n = 0;
  for (wchar_t c : t) {
    if (c < L'0' || c > L'9') break;
    n = std::min(n * 10 + (c - L'0'), 100000);
  }
  const int count = std::clamp(n, 1, MaxLoopCount(family_));
  // The edit is rewritten when it differs from the clamped count: "0" becomes "1" and "07" becomes
  // "7". The count is stored only in count mode and on a real change.
  if (std::to_wstring(count) != t) edit->SetText(std::to_wstring(count));
  if (model_->Find(shown_) == nullptr || editor_.Loop().mode != kLoopCount || editor_.Loop().count == count) return;
  editor_.Loop().count = count;
  ApplyRows();
}

std::wstring MacroPageLayout(MacroFamily family, MacroPageKind kind) {
  // For example, a folder page with tag T loads "XML\MacroManagerFolder_T.xml".
  return std::wstring(L"XML\\") + (kind == MacroPageKind::File ? L"MacroManagerFile_" : L"MacroManagerFolder_") +
         std::wstring(FormatOf(family).tag) + L".xml";
}

// ---- factory ---------------------------------------------------------------------------------------

MacroManagerPage* CreateMacroPage(std::wstring_view elementName, MacroFamily family, kit::Window* parent) {
  const std::wstring tag(FormatOf(family).tag);
  MacroManagerPage* page = nullptr;
  // The element name must be the page prefix plus the family tag, in any letter case. Any other
  // name gives null.
  if (kit::EqualsNoCase(elementName, L"MacroSettingFilePage_" + tag)) {
    switch (family) {
      case MacroFamily::Velk: page = new MacroMangerFile_Velk(parent); break;
      case MacroFamily::Dorn: page = new MacroMangerFile_Dorn(parent); break;
      case MacroFamily::Quill: page = new MacroMangerFile_Quill(parent); break;
      case MacroFamily::Brisa: page = new MacroMangerFile_Brisa(parent); break;
      case MacroFamily::Brisa_Driver: page = new MacroMangerFile_Brisa_Driver(parent); break;
      case MacroFamily::Tarn: page = new MacroMangerFile_Tarn(parent); break;
    }
  } else if (kit::EqualsNoCase(elementName, L"MacroSettingFolderPage_" + tag)) {
    switch (family) {
      case MacroFamily::Velk: page = new MacroMangerFolder_Velk(parent); break;
      case MacroFamily::Dorn: page = new MacroManagerFolder_Dorn(parent); break;
      case MacroFamily::Quill: page = new MacroMangerFolder_Quill(parent); break;
      case MacroFamily::Brisa: page = new MacroManagerFolder_Brisa(parent); break;
      case MacroFamily::Brisa_Driver: page = new MacroManagerFolder_Brisa_Driver(parent); break;
      // Tarn has no folder page.
      case MacroFamily::Tarn: return nullptr;
    }
  }
  // The family's page kind is set from the page just created.
  if (page != nullptr) MacroPageKindOf(family) = page->Kind();
  return page;
}

}  // namespace halvren::macro::pages
