/*
 * Runs the Brisa settings page: it binds the layout's controls, named with the family's suffix, to
 * the shared Brisa model, shows the model in them, and turns clicks, selections, slider moves and
 * typed text into model edits that are written through the device library. OnPageBuilt caches the
 * tab looks, the button count, the sensitivity labels and the pointer panel. ReadFromDevice
 * connects on the worker and decides what the user is told. RunCommand runs a numbered command
 * and, after an image write, flags that the next read must reopen the device first. An import's
 * path is passed from command to read through importToCheck_ under importMutex_. Edits pair a
 * model change with a write through Edit. Dialogs run inside DialogScope so that reads wait for
 * them.
 */
#include "mouse/pages/BrisaSettingPage.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/Localisation.h"
#include "app/MainFrame.h"
#include "keys/dialogs/BrisaKeyEditHost.h"
#include "keys/dialogs/KeyEdit.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/ImageFileMessages.h"
#include "mouse/MacroDevicePorts.h"
#include "mouse/picker/ColorPicker.h"
#include "platform/FileDialogs.h"
#include "platform/ShellOpen.h"

namespace mousepage {

namespace pm = halvren::mouse;
namespace dev = halvren::device;
namespace keys = halvren::keys;

namespace {

// The number of button caption rows the page refreshes and whose hover and clicks it handles;
// ShowCaption and AssignButton bound it further by the table size.
constexpr int kCaptions = 12;
// The order matters: button t selects tab t + 1 and owns tabs_[3 + t], and index 2 keeps its text
// colour when selected.
constexpr std::array<const wchar_t*, 4> kTabButtons = {L"macro_manager", L"advanced_Settings", L"led_Settings",
                                                       L"fire_macro_Settings"};

// Accepts a null control and writes only a text that differs from the shown one.
void SetTextOf(kit::Control* control, const std::wstring& text) {
  if (control != nullptr && control->GetText() != text) control->SetText(text);
}

void SelectQuietly(kit::Control* control, bool selected = true) {
  if (auto* option = dynamic_cast<kit::Option*>(control)) option->Selected(selected, false);
}

bool IsChecked(const kit::Control* control) {
  auto* option = dynamic_cast<const kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

}  // namespace

BrisaSettingPage::BrisaSettingPage(app::MainFrame* frame, dev::Family family, std::wstring rootName)
    : app::DevicePage(frame, family, std::move(rootName)),
      names_(std::wstring(dev::Info(family).controlSuffix)),
      library_(frame != nullptr ? frame->Devices() : halvren::device::DLLFunctionManager::GetInstance(), family) {}

BrisaSettingPage::~BrisaSettingPage() = default;

kit::Control* BrisaSettingPage::Ctl(std::wstring_view base) const {
  // Each lookup gives null until the page has a root, so callers test the control they get.
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(names_(base)) : nullptr;
}

kit::Control* BrisaSettingPage::Ctl(std::wstring_view pattern, int n) const {
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(names_.Numbered(pattern, n)) : nullptr;
}

kit::Control* BrisaSettingPage::Trailed(std::wstring_view base, int n) const {
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(names_.Trailing(base, n)) : nullptr;
}

bool BrisaSettingPage::Is(const std::wstring& name, std::wstring_view base) const {
  return kit::EqualsNoCase(name, names_(base));
}

// ---- building -------------------------------------------------------------------------------------

void BrisaSettingPage::OnPageBuilt() {
  kit::Control* root = GetRoot();
  if (root == nullptr) return;
  tabs_.clear();
  // tabs_ holds profile1, profile2 and profile at 0 to 2, then the four tab buttons at 3 to 6;
  // ShowProfile indexes it by active table and OnClick by 3 + t.
  for (const wchar_t* base : {L"profile1", L"profile2", L"profile"}) tabs_.emplace_back(Ctl(base), RememberLook(Ctl(base)));
  for (const wchar_t* base : kTabButtons) tabs_.emplace_back(Ctl(base), RememberLook(Ctl(base)));
  if (kit::Control* first = Ctl(L"profile1")) {
    tabLook_.textColor = first->GetTextColor();
    tabLook_.hotTextColor = first->GetHotTextColor();
  }
  buttonCount_ = 0;
  if (kit::Control* captions = Ctl(L"profile_page")) {
    int n = 0;
    // The button count is the caption box's user data read as a decimal, otherwise its child
    // count, then clamped: user data "8" gives 8, and a box with no number and more children than
    // kBrisaMaxButtons gives that maximum.
    if (ParseDecimal(captions->GetUserData(), n)) {
      buttonCount_ = n;
    } else if (kit::Container* box = captions->AsContainer()) {
      buttonCount_ = box->GetCount();
    }
  }
  buttonCount_ = std::clamp(buttonCount_, 0, pm::kBrisaMaxButtons);
  kit::Control* single = Ctl(L"profile");
  // A visible single profile button means the profile is chosen by the two options rather than by
  // tab looks.
  singleProfileButton_ = single != nullptr && single->IsVisible();
  gunSwitchShown_ = Ctl(L"result_gun_key_switch_pro") != nullptr;

  auto* firstSlider = dynamic_cast<kit::Slider*>(Ctl(L"result_DPI%d_slider", 1));
  kit::Control* firstEdit = Ctl(L"result_DPI%d_edit", 1);
  // One label per slider position: a maximum of 31 gives 32 positions, and a missing slider gives
  // none, so every value shows as its number.
  const int positions = firstSlider != nullptr ? firstSlider->GetMaxValue() + 1 : 0;
  labels_ = BuildSensitivityLabels(firstEdit != nullptr ? std::wstring_view(firstEdit->GetUserData()) : L"", positions);

  // The pointer panel is rebuilt over the new root each time the page is built.
  pointer_.emplace(names_, root);
  if (GetMainFrame() != nullptr) macroFolder_ = std::filesystem::path(app::MacroLibraryFolder());
}

kit::Control* BrisaSettingPage::CreateControl(std::wstring_view className) {
  // A class name the macro factory knows makes the macro page and remembers it; any other goes to
  // the base page.
  auto* page = halvren::macro::pages::CreateMacroPage(className, GetFamily(), GetMainFrame());
  if (page == nullptr) return app::DevicePage::CreateControl(className);
  macroPage_ = page;
  // The device side is asked for when the macro page needs it, so it reflects the connection at
  // that moment.
  page->SetDeviceSide([this] { return MacroDeviceSide(); });
  return page;
}

halvren::macro::TransferTarget BrisaSettingPage::MacroDeviceSide() {
  halvren::macro::TransferTarget target;
  target.family = GetFamily();
  // While not connected, or without a frame, the target carries only the family. The port is
  // created on the first connected call and reused after.
  if (GetConnected() != 1 || GetMainFrame() == nullptr) return target;
  if (macroPort_ == nullptr) macroPort_ = std::make_unique<pm::BrisaMacroPort>(Devices(), GetFamily());
  target.port = macroPort_.get();
  target.deviceMacros = &Common().macros;
  target.keyTables = &Common().keyTables;
  target.profiles = pm::kBrisaProfiles;
  target.library = &halvren::macro::ProcessMacroLibrary(target.family);
  return target;
}

bool BrisaSettingPage::EditAssignment(keys::ButtonAssignment& entry) {
  const bool folder = macroPage_ != nullptr && macroPage_->Kind() == halvren::macro::MacroPageKind::Folder;
  keys::BrisaKeyEditHost host(GetFamily(), Common(), MacroDeviceSide(), folder, app::ProgramTexts());
  host.SetFireMacroSupported(GetOpenArgs().fireMacroFlag != 0);
  // Brisa_Driver gets its own key dialog; every other family the Brisa one.
  if (GetFamily() == dev::Family::Brisa_Driver) return keys::KeyEdit_Brisa_Driver(GetMainFrame(), host, entry).Run();
  return keys::KeyEdit_Brisa(GetMainFrame(), host, entry).Run();
}

std::optional<std::uint32_t> BrisaSettingPage::PickColour(std::uint32_t current) {
  return pm::ColorPicker::Pick(GetMainFrame(), current);
}

void BrisaSettingPage::EditRefused() {
  // The model is shown again so the controls drop the refused change.
  TellUser(brisa_text::kEditRefused);
  ShowModel();
}

// ---- device work (worker) -----------------------------------------------------------------------------

pm::BrisaSession BrisaSettingPage::Session() const {
  // A snapshot of the page's values for one read or command.
  pm::BrisaSession session;
  session.buttonCount = buttonCount_;
  session.programFolder = ProgramFolder();
  session.macroFolder = macroFolder_;
  session.hostBytes = OpenBytes();
  session.connected = GetConnected() == 1;
  return session;
}

app::DeviceRead BrisaSettingPage::ReadFromDevice() {
  app::DeviceRead read;
  pm::BrisaSession session = Session();
  // After an image write the device is given time to come back.
  if (afterImageWrite_.exchange(false) && !pm::ReopenAfterImageWrite(library_, session)) return read;
  // Right after an import the device's settings are the file's: a device that cannot use them is
  // not put back to its defaults unasked.
  std::filesystem::path imported;
  {
    std::lock_guard<std::mutex> lock(importMutex_);
    // std::exchange empties importToCheck_, so only the first read after an import treats it as
    // one.
    imported = std::exchange(importToCheck_, {});
  }
  pm::BrisaConnectResult result;
  std::unique_ptr<app::FreshModel> fresh =
      ConnectFresh(session, imported.empty() ? restores_.load() : pm::kBrisaRecoveryLimit, result);
  // Restores add up over reads until a read connects, which sets the count back to 0.
  restores_ += result.restores;
  if (result.hostBytes) SetOpenBytes(*result.hostBytes);
  switch (result.outcome) {
    case pm::BrisaConnectOutcome::Connected:
      restores_ = 0;
      // The told flags are cleared so a later unusable or incomplete read is told again.
      toldUnusable_ = false;
      toldIncomplete_ = false;
      read.outcome = app::ReadOutcome::Connected;
      read.complete = result.complete;
      read.model = std::move(fresh);
      // RegisterCallbacks does nothing for a family other than Brisa.
      RegisterCallbacks();
      return read;
    case pm::BrisaConnectOutcome::NotPresent: return read;
    case pm::BrisaConnectOutcome::RecoveryFailed:
      // Told only when there is an image result and MessageFor has a message for it.
      if (result.image) {
        if (auto message = pm::MessageFor(*result.image)) TellUser(message->textId, message->values);
      }
      return read;
    case pm::BrisaConnectOutcome::Incomplete:
      // Half a mouse is never shown (an edit would write its unread settings as zeros): the page
      // stays disabled until the mouse is read again, and the user is told once.
      if (!toldIncomplete_.exchange(true)) TellUser(brisa_text::kReadIncomplete);
      return read;
    case pm::BrisaConnectOutcome::GaveUp:
      if (!imported.empty()) {
        BrisaSettingPage* self = this;
        // The offer's answer posts the default profile 1 command; read.outcome Unusable leaves the
        // page to wait for it.
        OfferDefaultsAfterImport(imported, [self] {
          self->RequestCommand(static_cast<int>(pm::BrisaCommand::RestoreProfile1));
        });
        read.outcome = app::ReadOutcome::Unusable;
        return read;
      }
      // Told once; the page stays disabled until the device is read again.
      if (!toldUnusable_.exchange(true)) TellUser(brisa_text::kStaysUnusable);
      return read;
  }
  return read;
}

std::int32_t BrisaSettingPage::ProbeDevice() { return library_.Open(OpenBytes()); }

void BrisaSettingPage::RegisterCallbacks() {
  if (GetFamily() != dev::Family::Brisa) return;
  app::DevicePage::RegisterCallbacks();
}

void BrisaSettingPage::UnregisterCallbacks() {
  if (GetFamily() != dev::Family::Brisa) return;
  app::DevicePage::UnregisterCallbacks();
}

app::CommandResult BrisaSettingPage::RunCommand(int code) {
  pm::BrisaSession session = Session();
  // commandImagePath_ was set by ChooseImage before the command was posted; it is empty for
  // commands without a file.
  session.imagePath = commandImagePath_;
  lastOutcome_ = RunFamilyCommand(code, session);
  if (lastOutcome_.image) {
    if (auto message = pm::MessageFor(*lastOutcome_.image)) TellUser(message->textId, message->values);
  } else if (lastOutcome_.known && !lastOutcome_.succeeded && code == static_cast<int>(pm::BrisaCommand::Commit)) {
    TellUser(brisa_text::kCommitFailed);
  }
  if (lastOutcome_.sideFileFailed) {
    TellUser(brisa_text::kSideFileFailed, {(macroFolder_ / pm::kDriverSideFileName).wstring()});
  }
  if (lastOutcome_.hostBytes) SetOpenBytes(*lastOutcome_.hostBytes);
  if (lastOutcome_.imageWritten) {
    // Only an import leaves a path to check; the mutex is needed because the next ReadFromDevice
    // reads it on the worker.
    if (code == static_cast<int>(pm::BrisaCommand::ImportImage)) {
      std::lock_guard<std::mutex> lock(importMutex_);
      importToCheck_ = commandImagePath_;
    }
    // The next read must reopen the device before connecting.
    afterImageWrite_ = true;
    return {true, true};
  }
  // A failed commit or transfer: the device is read again, so that the page shows what it holds.
  const bool deviceUnknown = lastOutcome_.image && lastOutcome_.image->DeviceStateUnknown();
  // The first value is true when the command succeeded, or when it has an image result that leaves
  // the device state known, e.g. a failed save whose transfer did not touch the device.
  return {lastOutcome_.succeeded || (lastOutcome_.image && !deviceUnknown), false};
}

void BrisaSettingPage::AdoptCommand(const app::CommandResult& result) {
  (void)result;
  // Cleared so a later command without a chosen file sees an empty path.
  commandImagePath_.clear();
}

void BrisaSettingPage::OnDeviceBack() { Reconnect(); }

void BrisaSettingPage::OnRestartTimedOut() {
  // Not seen arriving: the connect's own tries decide.
  afterImageWrite_ = true;
  Reconnect();
}

// ---- refresh --------------------------------------------------------------------------------------------

void BrisaSettingPage::ShowModel() {
  // Every group is drawn from the model, then the macro page is told a read arrived.
  ResetTabLook();
  ShowProfile();
  ShowRapidFire();
  if (pointer_) pointer_->Show();
  ShowSensitivity();
  ShowLighting();
  if (macroPage_ != nullptr) macroPage_->OnDeviceRead();
}

void BrisaSettingPage::OnLanguageChanged() {
  // Only the tab looks and the profile captions hold translated text here.
  ResetTabLook();
  ShowProfile();
}

void BrisaSettingPage::ResetTabLook() {
  for (auto& [control, look] : tabs_) tabLook_.Normal(control, look);
}

void BrisaSettingPage::SelectTab(int index) {
  if (auto* tabs = dynamic_cast<kit::TabLayout*>(Ctl(L"Setting_switch"))) tabs->SelectItem(index);
}

void BrisaSettingPage::ShowCaption(int button) {
  pm::BrisaCommonModel& model = Common();
  const auto& table = model.keyTables[static_cast<std::size_t>(model.ActiveTable())];
  // Buttons are numbered from 1, and a number beyond the active table is ignored.
  if (button < 1 || button > static_cast<int>(table.size())) return;
  SetTextOf(Trailed(L"profile_key", button),
            keys::BrisaAssignmentText(GetFamily(), model, table[static_cast<std::size_t>(button - 1)], app::ProgramTexts()));
}

void BrisaSettingPage::ShowProfile() {
  pm::BrisaCommonModel& model = Common();
  for (int i = 1; i <= kCaptions; ++i) ShowCaption(i);
  SelectTab(kProfileTab);
  ShowSwitches();
  const int active = model.ActiveTable();
  if (singleProfileButton_) {
    // With two tabs instead, tabs_[0] and tabs_[1] are profile1 and profile2, so the active table
    // picks its own tab.
    SelectQuietly(Ctl(active == 0 ? L"option_profile1" : L"option_profile2"));
  } else {
    tabLook_.Select(tabs_[static_cast<std::size_t>(active)].first, tabs_[static_cast<std::size_t>(active)].second);
  }
  if (gunSwitchShown_) {
    // The gun switch shows only while profile index 1 is active.
    if (kit::Control* gun = Ctl(L"result_gun_key_switch_pro")) gun->SetVisible(model.profileIndex == 1);
  }
}

void BrisaSettingPage::ShowRapidFire() {
  const pm::BrisaCommonModel& model = Common();
  kit::Control* count = Ctl(L"result_fire_count");
  // While continuous the count edit is locked showing "3", the count OnSelect stores (2) when
  // continuous is unticked with no number in the edit.
  if (model.fireCount == pm::kBrisaContinuousFire) {
    if (count != nullptr) count->SetEnabled(false);
    SetTextOf(count, L"3");
    SelectQuietly(Ctl(L"result_fire_continue"), true);
  } else {
    // The stored count is one less than the shown one: fireCount 4 shows "5".
    SetTextOf(count, std::to_wstring(model.fireCount + 1));
    if (count != nullptr) count->SetEnabled(true);
    SelectQuietly(Ctl(L"result_fire_continue"), false);
  }
  SetTextOf(Ctl(L"result_fire_time"), std::to_wstring(model.fireTime));
}

std::wstring BrisaSettingPage::LabelOf(int value) const {
  // A position without a label shows its step number.
  return value >= 0 && value < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(value)]
                                                                : std::to_wstring(value);
}

void BrisaSettingPage::EnableStageRows(int count) {
  for (int i = 1; i <= pm::kBrisaStages; ++i) {
    // Rows up to the stage count are enabled: a count of 3 enables rows 1 to 3 and disables the
    // rest.
    const bool on = i - 1 < count;
    for (const wchar_t* pattern : {L"result_DPI%d_check", L"result_DPI%d_slider", L"result_DPI%d_color"}) {
      if (kit::Control* c = Ctl(pattern, i)) c->SetEnabled(on);
    }
  }
}

void BrisaSettingPage::ShowSensitivity() {
  const pm::BrisaCommonModel& model = Common();
  EnableStageRows(model.cpiCount);
  // CurrentStage counts from 0 and the rows from 1.
  SelectQuietly(Ctl(L"result_DPI%d_check", CurrentStage() + 1));
  for (int i = 1; i <= pm::kBrisaStages; ++i) {
    const pm::BrisaCpiStage& stage = model.cpiStages[static_cast<std::size_t>(i - 1)];
    if (auto* slider = dynamic_cast<kit::Slider*>(Ctl(L"result_DPI%d_slider", i))) slider->SetValue(stage.value);
    SetTextOf(Ctl(L"result_DPI%d_edit", i), LabelOf(stage.value));
    if (kit::Control* swatch = Ctl(L"result_DPI%d_color", i)) swatch->SetBkColor(stage.Argb());
  }
  if (auto* combo = dynamic_cast<kit::Combo*>(Ctl(L"result_DPI_count_setting"))) {
    // The combo's first item is the smallest stage count, so a count equal to kBrisaMinStages
    // selects item 0.
    combo->SelectItem(model.cpiCount - pm::kBrisaMinStages, false);
  }
}

// ---- the device's own buttons ----------------------------------------------------------------------

void BrisaSettingPage::OnDeviceChanged(std::int32_t profile, std::int32_t stage) {
  // The device reported the change itself, so the model is updated and redrawn without a write;
  // values out of range or unchanged are ignored.
  if (GetConnected() != 1) return;
  pm::BrisaCommonModel& model = Common();
  if (profile >= 0 && profile < pm::kBrisaProfiles && profile != model.profileIndex) {
    model.profileIndex = profile;
    ResetTabLook();
    ShowProfile();
  }
  if (stage >= 0 && stage < pm::kBrisaStages && stage != model.cpiGear) {
    model.cpiGear = stage;
    ShowSensitivity();
  }
}

// ---- events -------------------------------------------------------------------------------------------

void BrisaSettingPage::OnPageNotify(kit::Notification& msg) {
  // Notifications from controls outside this page's root are dropped, and the pointer panel gets
  // the first chance at the rest.
  if (msg.sender == nullptr || !IsWithin(msg.sender, GetRoot())) return;
  const std::wstring& name = msg.sender->GetName();
  if (pointer_ && pointer_->Handle(msg)) return;
  if (msg.Is(L"click")) {
    OnClick(name);
  } else if (msg.Is(L"selectchanged")) {
    OnSelect(msg, name);
  } else if (msg.Is(L"itemselect")) {
    if (!Is(name, L"result_DPI_count_setting")) return;
    auto* combo = dynamic_cast<kit::Combo*>(msg.sender);
    // A missing combo gives 0, which fails the range test below.
    const int count = combo != nullptr ? combo->GetCurSel() + pm::kBrisaMinStages : 0;
    if (count < pm::kBrisaMinStages || count > pm::kBrisaStages) return;
    SetStageCount(count);
    EnableStageRows(Common().cpiCount);
    SelectQuietly(Ctl(L"result_DPI%d_check", CurrentStage() + 1));
  } else if (msg.Is(L"valuechanging") || msg.Is(L"valuechanged")) {
    OnSlider(msg, name);
  } else if (msg.Is(L"textchanged")) {
    OnText(msg, name);
  } else if (msg.Is(L"mouseenter") || msg.Is(L"mouseleave")) {
    // TrailingNumberOf gives 0 when the name does not match, so only captions 1 to kCaptions
    // change their icon's hover.
    if (const int b = names_.TrailingNumberOf(name, L"profile_key", 1, kCaptions)) {
      SpotHover(Trailed(L"profile_key_icon", b), msg.Is(L"mouseenter"));
    }
  }
}

void BrisaSettingPage::SetProfile(int profile) {
  pm::BrisaCommonModel& model = Common();
  SelectTab(kProfileTab);
  // The change goes to the model, then WriteProfile sends it; the view is redrawn afterwards.
  Edit(model, [&] { model.profileIndex = profile; }, [&] { return pm::WriteProfile(model, library_); });
  ResetTabLook();
  ShowProfile();
}

void BrisaSettingPage::OnClick(const std::wstring& name) {
  if (Is(name, L"profile1") || Is(name, L"profile2")) {
    SetProfile(Is(name, L"profile1") ? 0 : 1);
    return;
  }
  if (Is(name, L"profile")) {
    SelectTab(kProfileTab);
    ResetTabLook();
    ShowProfile();
    return;
  }
  for (std::size_t t = 0; t < kTabButtons.size(); ++t) {
    if (!Is(name, kTabButtons[t])) continue;
    ResetTabLook();
    // Tab layout index t + 1, since 0 is the profile tab; the LED tab keeps its text colour.
    tabLook_.Select(tabs_[3 + t].first, tabs_[3 + t].second, /*keepTextColor=*/t == 2);
    SelectTab(static_cast<int>(t) + 1);
    OnTabShown(static_cast<int>(t) + 1);
    return;
  }
  if (Is(name, L"write_data")) {
    RequestCommand(static_cast<int>(pm::BrisaCommand::Commit));
    return;
  }
  if (const int n = names_.TrailingNumberOf(name, L"reset_data", 1, 3)) {
    // reset_data1 to reset_data3 map to the three default profiles through n - 1.
    static constexpr pm::BrisaCommand kRestore[3] = {pm::BrisaCommand::RestoreProfile1, pm::BrisaCommand::RestoreProfile2,
                                                     pm::BrisaCommand::RestoreProfile3};
    // The default profile replaces everything the mouse holds: only when the user says so.
    if (AskUser(pm::image_text::kRestoreQuestion, {std::to_wstring(n)})) RequestCommand(static_cast<int>(kRestore[n - 1]));
    return;
  }
  if (Is(name, L"save_data") || Is(name, L"import_data")) {
    ChooseImage(Is(name, L"save_data"));
    return;
  }
  if (const int s = names_.NumberOf(name, L"result_DPI%d_color", 1, pm::kBrisaStages)) {
    EditStageColour(s);
    return;
  }
  if (Is(name, L"web_data")) {
    // The target is the button's user data, opened only when IsWebAddress accepts it.
    const std::wstring target = Ctl(L"web_data")->GetUserData();
    if (IsWebAddress(target)) platform::SystemShellOpen().Open(L"Open", target);
    return;
  }
  if (const int b = names_.TrailingNumberOf(name, L"profile_key", 1, kCaptions)) {
    // The hover is cleared before the dialog opens over the caption.
    SpotHover(Trailed(L"profile_key_icon", b), false);
    AssignButton(b);
    return;
  }
  if (const int b = names_.TrailingNumberOf(name, L"profile_key_icon", 1, kCaptions)) AssignButton(b);
}

void BrisaSettingPage::ChooseImage(bool save) {
  platform::FileDialogRequest request;
  // Without a manager the dialog has no owner.
  request.owner = manager_ != nullptr ? manager_->GetHandle() : nullptr;
  auto& dialogs = platform::SystemFileDialogs();
  imagePath_ = std::filesystem::path(save ? dialogs.ChooseSaveFile(request) : dialogs.ChooseOpenFile(request));
  // A cancel leaves an empty path and posts nothing.
  if (imagePath_.empty()) return;
  // Taken by the command when its job starts (the page is disabled from now on).
  commandImagePath_ = imagePath_;
  RequestCommand(static_cast<int>(save ? pm::BrisaCommand::SaveImage : pm::BrisaCommand::ImportImage));
}

void BrisaSettingPage::OnSelect(kit::Notification& msg, const std::wstring& name) {
  pm::BrisaCommonModel& model = Common();
  const bool checked = IsChecked(msg.sender);
  if (Is(name, L"option_profile1") || Is(name, L"option_profile2")) {
    if (checked) SetProfile(Is(name, L"option_profile1") ? 0 : 1);
    return;
  }
  if (Is(name, L"result_fire_continue")) {
    kit::Control* countEdit = Ctl(L"result_fire_count");
    int typed = 0;
    // Only a whole number from 1 to 255 in the edit counts as a typed count.
    const bool number = countEdit != nullptr && ParseDecimal(countEdit->GetText(), typed) && typed >= 1 && typed <= 255;
    Edit(
        model,
        [&] {
          // Ticked makes the fire continuous; unticked takes the typed count minus 1, or 2 when no
          // number is typed and the fire was continuous; otherwise the count stays.
          if (checked) {
            model.fireCount = pm::kBrisaContinuousFire;
          } else if (number) {
            model.fireCount = typed - 1;
          } else if (model.fireCount == pm::kBrisaContinuousFire) {
            model.fireCount = 2;  // the count the edit shows while continuous ("3")
          }
        },
        [&] { return pm::WriteRapidFire(model, library_); });
    // The edit follows what the model holds after the edit, not the box.
    if (countEdit != nullptr) countEdit->SetEnabled(model.fireCount != pm::kBrisaContinuousFire);
    return;
  }
  // Family-specific selections are tried first; an unticked box then ends here, so only a ticked
  // stage box selects its stage.
  if (OnFamilySelect(name, checked)) return;
  if (!checked) return;
  if (const int s = names_.NumberOf(name, L"result_DPI%d_check", 1, pm::kBrisaStages)) CheckStage(s - 1);
}

void BrisaSettingPage::OnText(kit::Notification& msg, const std::wstring& name) {
  const bool count = Is(name, L"result_fire_count");
  const bool time = Is(name, L"result_fire_time");
  if (!count && !time) return;
  kit::Control* edit = msg.sender;
  int value = 0;
  if (!ParseDecimal(edit->GetText(), value)) return;  // empty while typing: nothing yet
  // A number above 255 is written back as 255 and used as such.
  if (value > 255) {
    edit->SetText(L"255");
    value = 255;
  }
  pm::BrisaCommonModel& model = Common();
  if (count) {
    // A count below 1 is no shot count; nothing is stored until the edit holds one.
    if (value < 1 || model.fireCount == pm::kBrisaContinuousFire || model.fireCount == value - 1) return;
    // A continuous fire or an unchanged count writes nothing.
    Edit(model, [&] { model.fireCount = value - 1; }, [&] { return pm::WriteRapidFire(model, library_); });
  } else {
    if (model.fireTime == value) return;
    Edit(model, [&] { model.fireTime = value; }, [&] { return pm::WriteRapidFire(model, library_); });
  }
}

void BrisaSettingPage::OnSlider(kit::Notification& msg, const std::wstring& name) {
  auto* slider = dynamic_cast<kit::Slider*>(msg.sender);
  if (slider == nullptr) return;
  const int value = slider->GetValue();
  if (const int s = names_.NumberOf(name, L"result_DPI%d_slider", 1, pm::kBrisaStages)) {
    // The label follows the slider while it moves; the stage is written only where it stops and
    // only for a different value.
    SetTextOf(Ctl(L"result_DPI%d_edit", s), LabelOf(value));
    if (msg.Is(L"valuechanged") && Common().cpiStages[static_cast<std::size_t>(s - 1)].value != value) {
      SetStageValue(s - 1, value);
    }
    return;
  }
  // The lighting sliders show their value in their labels while they move and where they stop.
  if (Is(name, L"led_light")) {
    SetTextOf(Ctl(L"led_light_display"), std::to_wstring(value));
  } else if (Is(name, L"led_Speed") || Is(name, L"result_mode_speed")) {
    SetTextOf(Ctl(L"led_Speed_dispaly"), std::to_wstring(value));
  }
  // Other sliders are handed to the family once they stop.
  if (msg.Is(L"valuechanged")) OnFamilyValue(name, value);
}

void BrisaSettingPage::AssignButton(int button) {
  keys::ButtonAssignment chosen;
  {
    const pm::BrisaCommonModel& shown = Common();
    const auto& table = shown.keyTables[static_cast<std::size_t>(shown.ActiveTable())];
    // The button must lie within both the active table and the page's button count.
    if (button < 1 || button > static_cast<int>(table.size()) || button > buttonCount_) return;
    chosen = table[static_cast<std::size_t>(button - 1)];
  }
  {
    // Reads that arrive while the dialog is open wait for it; the choice goes to the model after.
    DialogScope dialog(*this);
    if (!EditAssignment(chosen)) return;
  }
  pm::BrisaCommonModel& model = Common();
  auto& table = model.keyTables[static_cast<std::size_t>(model.ActiveTable())];
  // Checked again after the dialog, because a read while it was open may have replaced the model
  // or left the page disconnected.
  if (GetConnected() != 1 || button > static_cast<int>(table.size())) return;
  // param3 is set to 0 before the assignment is stored.
  chosen.param3 = 0;
  Edit(model, [&] { table[static_cast<std::size_t>(button - 1)] = chosen; },
       [&] { return pm::WriteButtonTables(model, library_, buttonCount_); });
  ShowCaption(button);
}

void BrisaSettingPage::EditStageColour(int s) {
  std::optional<std::uint32_t> chosen;
  {
    DialogScope dialog(*this);
    chosen = PickColour(Common().cpiStages[static_cast<std::size_t>(s - 1)].Argb());
  }
  if (!chosen || GetConnected() != 1) return;
  pm::BrisaCommonModel& model = Common();
  pm::BrisaCpiStage& stage = model.cpiStages[static_cast<std::size_t>(s - 1)];
  pm::BrisaCpiStage next = stage;
  // The picked colour is 0xAARRGGBB and its alpha is dropped: 0xFF336699 gives red 0x33, green
  // 0x66, blue 0x99. The same colour as before writes nothing.
  next.red = static_cast<std::int32_t>(*chosen >> 16 & 0xFF);
  next.green = static_cast<std::int32_t>(*chosen >> 8 & 0xFF);
  next.blue = static_cast<std::int32_t>(*chosen & 0xFF);
  if (next == stage) return;
  Edit(model, [&] { stage = next; }, [&] { return SendSensitivity(); });
  // The swatch is redrawn from the stage as the model holds it after the edit.
  if (kit::Control* swatch = Ctl(L"result_DPI%d_color", s)) swatch->SetBkColor(stage.Argb());
}

}  // namespace mousepage
