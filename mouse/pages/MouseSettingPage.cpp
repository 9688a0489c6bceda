/*
 * Runs the settings page of one mouse family. When the layout is built it records the looks of
 * buttons and some layout facts. It shows the family model in the controls, and turns control
 * events into model changes followed by posted commands. Device work runs on a worker:
 * ReadFromDevice fills a fresh model that AdoptModel moves into the model Model() returns. A
 * command runs on the copy PrepareCommand takes into commandModel_, and AdoptCommand moves that
 * copy back. state_ carries pending stage, button, rapid-fire and image-path data from the UI to
 * RunCommand, and importToCheck_ passes an imported file path, under importMutex_, from RunCommand
 * to the next read.
 */
#include "mouse/pages/MouseSettingPage.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/Localisation.h"
#include "app/MainFrame.h"
#include "device/Notifications.h"
#include "keys/AssignmentText.h"
#include "keys/dialogs/FireKeyEdit.h"
#include "keys/dialogs/KeyEdit.h"
#include "keys/dialogs/MouseKeyEditHost.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/ImageFileMessages.h"
#include "mouse/MacroDevicePorts.h"
#include "mouse/picker/ColorPicker.h"
#include "platform/DebugOutput.h"
#include "platform/FileDialogs.h"
#include "platform/ShellOpen.h"

namespace mousepage {

namespace pm = halvren::mouse;
namespace dev = halvren::device;
namespace keys = halvren::keys;

namespace {

// Position p here is profile index p. OnPageBuilt stores these buttons as tabs_[0] to tabs_[2] in
// this order, which ShowProfile and OnClick rely on.
constexpr std::array<const wchar_t*, 3> kProfileButtons = {L"profile1", L"profile2", L"profile3"};
// Indexed by the profile index after ShowProfile clamps it to 0..2.
constexpr std::array<const wchar_t*, 3> kProfileOptions = {L"option_profile1", L"option_profile2",
                                                           L"option_profile3"};
// Stored as tabs_[4] to tabs_[7] in this order; OnClick pairs entry t with tabOf[t] and tabs_[4 +
// t].
constexpr std::array<const wchar_t*, 4> kTabButtons = {L"macro_manager", L"advanced_Settings", L"led_Settings",
                                                       L"fire_macro_Settings"};
// Highest button number taken from profile_key and profile_key_icon names, so only buttons 1 to 12
// react to hover and clicks.
constexpr int kCaptions = 12;

// Names of the macros stored on the device, by their device id.
class DeviceMacroNames final : public keys::MacroNameSource {
 public:
  // Holds a reference only, so the model must outlive this object; CaptionOf keeps it on the stack
  // for one caption.
  explicit DeviceMacroNames(const pm::MouseProfileModel& model) : model_(model) {}
  // Linear search: the first stored macro with the id gives the name, and an id with no macro
  // gives nullopt.
  std::optional<std::wstring> FindMacroName(std::uint16_t id) override {
    for (const auto& m : model_.macros) {
      if (m.macroId == id) return m.name;
    }
    return std::nullopt;
  }

 private:
  const pm::MouseProfileModel& model_;
};

// Ignores null, so callers can pass the result of Ctl or Trailed straight in, even when the
// control does not exist.
void SetTextOf(kit::Control* control, const std::wstring& text) {
  if (control != nullptr) control->SetText(text);
}

// Does nothing for null or for a control that is not a kit::Option.
void SelectQuietly(kit::Control* control, bool selected = true) {
  if (auto* option = dynamic_cast<kit::Option*>(control)) option->Selected(selected, false);
}

// Null and non-option controls count as unchecked.
bool IsChecked(kit::Control* control) {
  auto* option = dynamic_cast<kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

// Returns the fallback when the control is missing or its text fails ParseDecimal. For example
// "12" gives 12, while "" or "-3" give the fallback.
int EditNumber(kit::Control* control, int fallback) {
  int value = 0;
  return control != nullptr && ParseDecimal(control->GetText(), value) ? value : fallback;
}

}  // namespace

// The base gets its family and root name from `description` before it is moved into description_.
MouseSettingPage::MouseSettingPage(app::MainFrame* frame, MousePageDescription description)
    : app::DevicePage(frame, description.family, description.rootName),
      names_(std::wstring(dev::Info(description.family).controlSuffix)),
      description_(std::move(description)) {}

MouseSettingPage::~MouseSettingPage() = default;

// Nothing is cached: each call asks pm::ProcessModel for the family's model, so a reference taken
// before a read can outlive what AdoptModel later moves in.
pm::MouseProfileModel& MouseSettingPage::Model() const { return pm::ProcessModel(description_.family); }

// Bound lazily on the first call that has a main frame and kept from then on. Without a frame the
// result stays null.
pm::MouseDevice* MouseSettingPage::Device() {
  if (device_ == nullptr && GetMainFrame() != nullptr) device_ = pm::LibraryMouseDevice(Devices(), description_.family);
  return device_.get();
}

// Looks up the suffixed name under the root. Returns null when the root or the control is missing.
kit::Control* MouseSettingPage::Ctl(std::wstring_view base) const {
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(names_(base)) : nullptr;
}

// For example ("result_DPI%d_slider", 2) looks up "result_DPI2_slider" plus the family suffix.
kit::Control* MouseSettingPage::Ctl(std::wstring_view pattern, int n) const {
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(names_.Numbered(pattern, n)) : nullptr;
}

// For example ("profile_key", 5) looks up "profile_key" plus the suffix plus "_5".
kit::Control* MouseSettingPage::Trailed(std::wstring_view base, int n) const {
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(names_.Trailing(base, n)) : nullptr;
}

void MouseSettingPage::PostCommand(int code) { RequestCommand(code); }

// Sent only when the page has a manager and the family names a stage-colour notification; with an
// empty name nothing is sent.
void MouseSettingPage::PostStageColour() {
  if (manager_ != nullptr && !description_.stageColourNotification.empty()) {
    manager_->SendNotify(nullptr, description_.stageColourNotification, 0, 2, true);
  }
}

// ---- building -----------------------------------------------------------------------------------

void MouseSettingPage::OnPageBuilt() {
  // Every step below needs the root, so without one no look or layout fact is recorded.
  kit::Control* root = GetRoot();
  if (root == nullptr) return;
  // Remembered looks: tab and profile buttons, the text colours of the first profile button, the
  // polling-rate icons.
  tabs_.clear();
  // Missing buttons still get an entry (with a null control), so the positions stay fixed: 0 to 2
  // are profiles 1 to 3, 3 is the single profile button, and 4 to 7 are the tab buttons.
  for (const wchar_t* base : kProfileButtons) tabs_.emplace_back(Ctl(base), RememberLook(Ctl(base)));
  tabs_.emplace_back(Ctl(L"profile"), RememberLook(Ctl(L"profile")));
  for (const wchar_t* base : kTabButtons) tabs_.emplace_back(Ctl(base), RememberLook(Ctl(base)));
  // Text colours come from profile1 alone. Without it tabLook_ keeps whatever colours it already
  // had.
  if (kit::Control* first = Ctl(L"profile1")) {
    tabLook_.textColor = first->GetTextColor();
    tabLook_.hotTextColor = first->GetHotTextColor();
  }
  // Only stored when all four icons exist; otherwise Highlight has nothing to change.
  icons_.Remember({Ctl(L"result_report_icon_rate%d", 1), Ctl(L"result_report_icon_rate%d", 2),
                   Ctl(L"result_report_icon_rate%d", 3), Ctl(L"result_report_icon_rate%d", 4)});

  // Buttons per key table: the user data of the caption container, else its number of children.
  buttonCount_ = 0;
  // A number in the user data wins over the child count. For example, user data "8" gives 8
  // whatever the children are. With no control the count stays 0.
  if (kit::Control* captions = Ctl(description_.buttonCountControl)) {
    int n = 0;
    if (ParseDecimal(captions->GetUserData(), n)) {
      buttonCount_ = n;
    } else if (kit::Container* box = captions->AsContainer()) {
      buttonCount_ = box->GetCount();
    }
  }
  // The build-time visibility is kept so that ShowProfile can hide profile 3 for two-table models
  // without ever showing what the layout had hidden.
  thirdProfileShown_ = Ctl(L"profile3") != nullptr && Ctl(L"profile3")->IsVisible();
  thirdProfileOptionShown_ = Ctl(L"option_profile3") != nullptr && Ctl(L"option_profile3")->IsVisible();
  kit::Control* single = Ctl(L"profile");
  singleProfileButton_ = single != nullptr && single->IsVisible();
  kit::Control* fire = Ctl(L"fire_macro_Settings");
  fireMacroSupported_ = fire != nullptr && fire->IsVisible();
  // Seven presets need all three: the description allowing it, a visible fire tab, and that tab's
  // user data being exactly "7".
  sevenPresets_ = description_.sevenPresetsFromLayout && fireMacroSupported_ && fire->GetUserData() == L"7";

  kit::Control* speed = Ctl(L"result_mode_speed");
  // 0 when the speed slider's user data is "RGB"; 1 otherwise, including when the slider is
  // missing.
  ledKind_ = speed != nullptr && speed->GetUserData() == L"RGB" ? 0 : 1;

  lighting_.clear();
  // Each option name gets a mode code: its index, or with layout codes the number in its user
  // data. A missing option or non-numeric data gives 0. Without layout codes, options a, b and c
  // get 0, 1 and 2.
  for (std::size_t i = 0; i < description_.lightingOptions.size(); ++i) {
    const std::wstring name = names_(description_.lightingOptions[i]);
    int code = static_cast<int>(i);
    if (description_.lightingCodesFromLayout) {
      kit::Control* option = root->FindSubControl(name);
      if (option == nullptr || !ParseDecimal(option->GetUserData(), code)) code = 0;
    }
    lighting_.emplace_back(name, code);
  }

  auto* firstSlider = dynamic_cast<kit::Slider*>(Ctl(L"result_DPI%d_slider", 1));
  kit::Control* firstEdit = Ctl(L"result_DPI%d_edit", 1);
  // One label per slider step. For example, min 0 and max 9 give 10 positions, so comma-separated
  // user data "400,800," becomes "400", "800" and eight "0" entries. With no slider the count is
  // 0, and the labels come from the user data alone.
  const int positions = firstSlider != nullptr ? firstSlider->GetMaxValue() - firstSlider->GetMinValue() + 1 : 0;
  labels_ = BuildSensitivityLabels(firstEdit != nullptr ? std::wstring_view(firstEdit->GetUserData()) : L"", positions);

  // emplace replaces any pointer-settings helper from an earlier build.
  pointer_.emplace(names_, root);
  Device();  // bound on the UI thread, before any worker runs
}

// ---- the sub-pages and dialogs ------------------------------------------------------------------

kit::Control* MouseSettingPage::CreateControl(std::wstring_view className) {
  // The class name is matched without case against the suffixed name. The editor reaches back into
  // the page through these lambdas, so it must not outlive the page.
  if (kit::EqualsNoCase(className, names_(L"FireMacroSettingPage"))) {
    halvren::keys::FireKeyEditServices services;
    services.model = [this]() -> pm::MouseProfileModel& { return Model(); };
    services.device = [this] { return Device(); };
    services.sevenPresets = [this] { return SevenRecoilPresets(); };
    // Colour picking from the editor runs inside a DialogScope, like the page's own colour and key
    // dialogs.
    services.pickColour = [this](std::uint32_t current) {
      DialogScope dialog(*this);
      return PickColour(current);
    };
    // Velk and every family not named here get the Velk editor.
    switch (description_.family) {
      case dev::Family::Dorn: recoil_ = new halvren::keys::FireKeyEdit_Dorn(std::move(services)); break;
      case dev::Family::Quill: recoil_ = new halvren::keys::FireKeyEdit_Quill(std::move(services)); break;
      default: recoil_ = new halvren::keys::FireKeyEdit_Velk(std::move(services)); break;
    }
    return recoil_;
  }
  // Any other class name goes to the macro page factory first; when that yields nothing the base
  // class builds the control.
  auto* page = halvren::macro::pages::CreateMacroPage(className, description_.family, GetMainFrame());
  if (page == nullptr) return app::DevicePage::CreateControl(className);
  macroPage_ = page;
  // The device side is worked out at each call, so it reflects the connection at that moment.
  page->SetDeviceSide([this] { return MacroDeviceSide(); });
  return page;
}

// What the macro page changes on the device: the device's macro list and the key tables of the
// model, through the family's macro entry points. Nothing is on the device while it is not connected.
halvren::macro::TransferTarget MouseSettingPage::MacroDeviceSide() {
  // When disconnected or without a device, only the family is set: no port, lists or library.
  halvren::macro::TransferTarget target;
  target.family = description_.family;
  pm::MouseDevice* device = Device();
  if (GetConnected() != 1 || device == nullptr) return target;
  // Made once per page on the first connected call and reused afterwards. It stays bound to the
  // device it was made with.
  if (macroPort_ == nullptr) macroPort_ = std::make_unique<pm::MouseMacroPort>(*device);
  target.port = macroPort_.get();
  target.deviceMacros = &Model().macros;
  target.keyTables = &Model().keyTables;
  target.profiles = Model().ProfileCount();
  target.library = &halvren::macro::ProcessMacroLibrary(target.family);
  return target;
}

// The flags are taken anew on each call. Run's result is returned unchanged, and AssignButton
// treats true as a choice to apply.
bool MouseSettingPage::EditAssignment(keys::ButtonAssignment& entry) {
  keys::MousePageFlags flags;
  flags.fireMacroSupported = FireMacroSupported();
  flags.sevenPresets = SevenRecoilPresets();
  flags.macroFolderMode = macroPage_ != nullptr && macroPage_->Kind() == halvren::macro::MacroPageKind::Folder;
  keys::MouseKeyEditHost host(Model(), Device(), MacroDeviceSide(), flags, app::ProgramTexts());
  switch (description_.family) {
    case dev::Family::Dorn: return keys::KeyEdit_Dorn(GetMainFrame(), host, entry).Run();
    case dev::Family::Quill: return keys::KeyEdit_Quill(GetMainFrame(), host, entry).Run();
    default: return keys::KeyEdit_Velk(GetMainFrame(), host, entry).Run();
  }
}

void MouseSettingPage::OnRecoilTabShown() {
  if (recoil_ != nullptr) recoil_->ShowIfNone();
}

// ---- device work (device worker) ----------------------------------------------------------------

pm::MouseSession MouseSettingPage::Session() const {
  // Built fresh on every call from the current identity, open arguments, layout facts and
  // connection state.
  pm::MouseSession session;
  session.ids = Devices().Identity().Ids(description_.family);
  session.fireMacroFlag = GetOpenArgs().fireMacroFlag;
  session.buttonCount = ButtonCount();
  session.programFolder = ProgramFolder();
  session.ledKind = ledKind_;
  session.connected = GetConnected() == 1;
  // The change callback is the page base's (registered after the read).
  session.changeCallback = nullptr;
  return session;
}

std::int32_t MouseSettingPage::OpenDevice() {
  // The family's open delay is spent through the frame when there is one; otherwise the calling
  // thread sleeps, and a zero delay does not sleep.
  const std::chrono::milliseconds delay(pm::TraitsOf(description_.family).openDelayMs);
  if (app::MainFrame* frame = GetMainFrame()) {
    frame->SettleBeforeOpen(delay);
  } else if (delay.count() > 0) {
    std::this_thread::sleep_for(delay);
  }
  return app::DevicePage::OpenDevice();
}

app::DeviceRead MouseSettingPage::ReadFromDevice() {
  app::DeviceRead read;
  pm::MouseDevice* device = Device();
  // A failed open or a missing device returns the untouched read.
  if (OpenDevice() != 0 || device == nullptr) return read;
  // Starts from the family's empty model, which ReadMouseDevice fills in.
  auto fresh = std::make_unique<FreshMouseModel>(pm::EmptyModel(description_.family));
  pm::MouseSession session = Session();
  // Right after an import the device's settings are the file's: a device that cannot use them is
  // not put back to its defaults unasked.
  std::filesystem::path imported;
  {
    // Exchange takes and clears the path under the lock RunCommand uses to set it, so each import
    // is checked by exactly one read.
    std::lock_guard<std::mutex> lock(importMutex_);
    imported = std::exchange(importToCheck_, {});
  }
  // Unusable settings are put back to defaults unasked only when no import is pending.
  session.recoverUnusable = imported.empty();
  // Unasked recovery is allowed while consecutive recoveries stay below the limit; the counter is
  // reset only by a successful connection below.
  session.mayRecover = restores_.load() < pm::kRecoveryLimit;
  const pm::ConnectResult connect = pm::ReadMouseDevice(fresh->model, *device, session);
  switch (connect.outcome) {
    case pm::ConnectOutcome::NotPresent: return read;
    case pm::ConnectOutcome::Unusable: {
      // The question is asked after an import; agreeing posts the restore command of profile 1.
      MouseSettingPage* self = this;
      OfferDefaultsAfterImport(imported, [self] { self->OnResetButton(1); });
      read.outcome = app::ReadOutcome::Unusable;
      return read;
    }
    case pm::ConnectOutcome::GaveUp:
      // Told once; the page shows the device as absent until it is read again.
      if (!toldUnusable_.exchange(true)) TellUser(L"*718");
      return read;
    case pm::ConnectOutcome::RecoveredWithDefaults:
      // Counted toward the limit checked above.
      ++restores_;
      // The device's own settings are unusable. The default profile was written and the device
      // restarts and is read after its return, unless no usable default image was found.
      if (std::optional<pm::UserMessage> message = pm::MessageFor(connect.recovery)) {
        TellUser(message->textId, message->values);
      }
      read.outcome = app::ReadOutcome::Recovered;
      return read;
    case pm::ConnectOutcome::Connected: break;
  }
  // A good read clears both counters. freshRead_ makes the next ShowModel drop the recoil editor's
  // selection, and callbacks are registered only after the read.
  restores_ = 0;
  toldUnusable_ = false;
  read.outcome = app::ReadOutcome::Connected;
  read.model = std::move(fresh);
  freshRead_ = true;
  RegisterCallbacks();
  return read;
}

// Without a device the command is reported neither succeeded nor awaiting restart.
app::CommandResult MouseSettingPage::RunCommand(int code) {
  pm::MouseDevice* device = Device();
  if (device == nullptr) return {false, false};
  // Runs on commandModel_, the copy PrepareCommand took, never on the live model.
  const pm::CommandOutcome outcome = pm::RunMouseCommand(code, commandModel_, state_, *device, Session());
  // Only a successful import leaves a path for the next read to check.
  if (code == description_.commands.importImage && outcome.succeeded) {
    std::lock_guard<std::mutex> lock(importMutex_);
    importToCheck_ = state_.imagePath;
  }
  // RunCommand runs on the device worker, so the icon change goes to the UI thread. Level -1
  // highlights no icon.
  if (outcome.clearPollingIcons) {
    MouseSettingPage* self = this;
    PostToUi([self] { self->ShowPollingLevel(-1); });
  }
  if (outcome.image) {
    if (std::optional<pm::UserMessage> message = pm::MessageFor(*outcome.image)) {
      TellUser(message->textId, message->values);
    }
    // Refused, or gone: the page reads the device again and shows what it really holds, or that
    // it is absent.
    if (outcome.image->DeviceStateUnknown()) return {false, false};
  }
  // An outcome that is not known counts as success. A known failure does not.
  return {outcome.succeeded || !outcome.known, outcome.awaitingRestart};
}

// ---- the model's hand-over ----------------------------------------------------------------------

void MouseSettingPage::AdoptModel(std::unique_ptr<app::FreshModel> model) {
  // Models of any other type are ignored and the page keeps its model.
  auto* fresh = dynamic_cast<FreshMouseModel*>(model.get());
  if (fresh == nullptr) return;
  // A brightness the device does not keep stays what the page had.
  if (!fresh->model.traits().brightnessOnDevice) fresh->model.ledBrightness = Model().ledBrightness;
  // Everything else is replaced by the read.
  Model() = std::move(fresh->model);
}

void MouseSettingPage::PrepareCommand(int code) {
  (void)code;
  // RunCommand works on this copy, and AdoptCommand moves it back.
  commandModel_ = Model();
}

void MouseSettingPage::AdoptCommand(const app::CommandResult& result) {
  if (result.succeeded) {
    // While the command ran the page was disabled: only the device's own buttons changed the
    // profile or the stage meanwhile, and they stay.
    const std::int32_t profile = Model().profileIndex;
    const std::int32_t stage = Model().cpiGear;
    Model() = std::move(commandModel_);
    Model().profileIndex = profile;
    Model().cpiGear = stage;
  }
  // Cleared after every command. After a failure the live model stays as the page had it.
  commandModel_ = pm::EmptyModel(description_.family);
}

// ---- refresh ------------------------------------------------------------------------------------

void MouseSettingPage::ShowModel() {
  // Tab looks are reset first, because ShowProfile then selects the active profile's button.
  ResetTabLook();
  ShowProfile();
  ShowRapidFire();
  ShowSensitivity();
  ShowPointerSettings();
  ShowLighting();
  if (macroPage_ != nullptr) macroPage_->OnDeviceRead();
  // Exchange limits this to the first show after a fresh read; later shows keep the recoil
  // selection.
  if (recoil_ != nullptr && freshRead_.exchange(false)) recoil_->ForgetSelection();
}

void MouseSettingPage::OnLanguageChanged() {
  ResetTabLook();
  ShowProfile();
}

void MouseSettingPage::ResetTabLook() {
  for (auto& [control, look] : tabs_) tabLook_.Normal(control, look);
}

void MouseSettingPage::SelectTab(int index) {
  // Does nothing unless "Setting_switch" is a TabLayout.
  if (auto* tabs = dynamic_cast<kit::TabLayout*>(Ctl(L"Setting_switch"))) tabs->SelectItem(index);
}

// Captions name device macros through DeviceMacroNames and resolve other assignment text through
// the model sink.
std::wstring MouseSettingPage::CaptionOf(const keys::ButtonAssignment& entry) {
  pm::MouseProfileModel& model = Model();
  keys::ProfileModelSink<pm::MouseProfileModel> sink(model);
  DeviceMacroNames macros(model);
  keys::AssignmentTextContext context{app::ProgramTexts(), &sink, &macros, nullptr};
  return keys::AssignmentText(description_.family, entry, context);
}

void MouseSettingPage::ShowCaption(int button) {
  const pm::MouseProfileModel& model = Model();
  // Buttons outside 1 to the size of the active table are skipped. For example, with 12 entries,
  // button 13 is skipped.
  const auto& table = model.keyTables[static_cast<std::size_t>(model.ActiveTable())];
  if (button < 1 || button > static_cast<int>(table.size())) return;
  SetTextOf(Trailed(L"profile_key", button), CaptionOf(table[static_cast<std::size_t>(button - 1)]));
}

void MouseSettingPage::ShowProfile() {
  pm::MouseProfileModel& model = Model();
  // A device with two key tables (the strip mouse) has no third profile to choose.
  const bool third = model.ProfileCount() >= 3;
  // Shown only when the layout showed it and the model has at least three profiles.
  if (kit::Control* button = Ctl(L"profile3")) button->SetVisible(thirdProfileShown_ && third);
  if (kit::Control* option = Ctl(L"option_profile3")) option->SetVisible(thirdProfileOptionShown_ && third);
  // The caption count follows table 0, but ShowCaption checks each button against the active
  // table's own size.
  const int count = static_cast<int>(model.keyTables[0].size());
  for (int i = 1; i <= count; ++i) ShowCaption(i);
  // For example, profileIndex 5 shows profile 3 and -1 shows profile 1.
  const int active = std::clamp(model.profileIndex, 0, 2);
  // In single-button layouts the single button stays selected and the option marks the profile.
  // Otherwise the active profile's own button is selected.
  if (singleProfileButton_) {
    tabLook_.Select(tabs_[3].first, tabs_[3].second);
    SelectQuietly(Ctl(kProfileOptions[static_cast<std::size_t>(active)]));
  } else {
    tabLook_.Select(tabs_[static_cast<std::size_t>(active)].first, tabs_[static_cast<std::size_t>(active)].second);
  }
  SelectTab(kProfileTab);
}

void MouseSettingPage::EnableStageRows(int count) {
  // For example, a count of 3 enables rows 1 to 3 and disables the rest.
  for (int i = 1; i <= pm::kStageCount; ++i) {
    const bool on = i <= count;
    for (const wchar_t* pattern : {L"result_DPI%d_check", L"result_DPI%d_slider", L"result_DPI%d_color"}) {
      if (kit::Control* c = Ctl(pattern, i)) c->SetEnabled(on);
    }
  }
}

void MouseSettingPage::ShowSensitivity() {
  const pm::MouseProfileModel& model = Model();
  EnableStageRows(model.cpiCount);
  // A stage outside the rows finds no control, so nothing is checked.
  SelectQuietly(Ctl(L"result_DPI%d_check", model.cpiGear));
  // Bounded by both the row count and the model's stage list.
  for (int i = 1; i <= pm::kStageCount && i <= static_cast<int>(model.cpiStages.size()); ++i) {
    const pm::CpiStage& stage = model.cpiStages[static_cast<std::size_t>(i - 1)];
    if (auto* slider = dynamic_cast<kit::Slider*>(Ctl(L"result_DPI%d_slider", i))) slider->SetValue(stage.value);
    // A value without a label leaves the edit's text as it was. The slider event shows the step
    // number instead.
    if (stage.value >= 0 && stage.value < static_cast<int>(labels_.size())) {
      SetTextOf(Ctl(L"result_DPI%d_edit", i), labels_[static_cast<std::size_t>(stage.value)]);
    }
    if (kit::Control* swatch = Ctl(L"result_DPI%d_color", i)) swatch->SetBkColor(stage.Argb());
  }
  // The combo is 0-based: a count of 4 selects item 3.
  if (auto* combo = dynamic_cast<kit::Combo*>(Ctl(L"result_DPI_count_setting"))) combo->SelectItem(model.cpiCount - 1, false);
  // Rates are 0-based and controls 1-based, so rate 2 is "result_report_rate3". A disabled option
  // is not selected, but the icons are still highlighted.
  kit::Control* rate = Ctl(L"result_report_rate%d", model.reportRate + 1);
  if (rate != nullptr && rate->IsEnabled()) SelectQuietly(rate);
  icons_.Highlight(model.reportRate);
}

void MouseSettingPage::ShowPollingLevel(int level) {
  icons_.Highlight(level);
  // Level -1 clears the icons and leaves the options alone.
  if (level >= 0) SelectQuietly(Ctl(L"result_report_rate%d", level + 1));
}

void MouseSettingPage::ShowRapidFire() {
  pm::MouseProfileModel& model = Model();
  for (int slot = 0; slot < pm::kFireSlotCount; ++slot) {
    const pm::FirePreset& preset = model.firePresets[static_cast<std::size_t>(slot)];
    // The count is shown one above the stored index, so index 0 shows "1".
    SetTextOf(Ctl(L"result_fire_count%d", slot + 1), std::to_wstring(preset.countIndex + 1));
    SetTextOf(Ctl(L"result_fire_time%d", slot + 1), std::to_wstring(preset.interval));
    SelectQuietly(Ctl(L"result_fire_continue%d", slot + 1), preset.continuous != 0);
    // Keeps the model's continuous flags equal to the presets just shown.
    model.fireContinuous[static_cast<std::size_t>(slot)] = preset.continuous;
  }
}

void MouseSettingPage::ShowPointerSettings() {
  if (pointer_) pointer_->Show();
}

void MouseSettingPage::ShowLighting() {
  const pm::MouseProfileModel& model = Model();
  // Any non-zero brightness selects "all"; zero selects "half".
  SelectQuietly(Ctl(model.ledBrightness != 0 ? L"result_LED_light_all" : L"result_LED_light_half"));
  // The first option whose code equals the mode is selected. Options sharing a code, such as
  // several that fell back to 0, always pick the first, and a mode with no option selects none.
  for (const auto& [name, code] : lighting_) {
    if (code != model.ledMode) continue;
    SelectQuietly(GetRoot()->FindSubControl(name));
    break;
  }
  if (auto* slider = dynamic_cast<kit::Slider*>(Ctl(L"result_mode_speed"))) slider->SetValue(model.ledSpeed);
}

// ---- the device's own buttons ---------------------------------------------------------------------

void MouseSettingPage::OnDeviceChanged(std::int32_t profile, std::int32_t stage) {
  // Counted even while disconnected.
  ++buttonReports_;
  if (GetConnected() != 1) return;
  pm::MouseProfileModel& model = Model();
  // The profile is 0-based and must exist and differ. The stage below is 1-based, from 1 to
  // kStageCount.
  if (profile >= 0 && profile < model.ProfileCount() && profile != model.profileIndex) {
    model.profileIndex = profile;
    ResetTabLook();
    ShowProfile();
  }
  if (stage >= 1 && stage <= pm::kStageCount && stage != model.cpiGear) {
    model.cpiGear = stage;
    ShowSensitivity();
  }
}

// ---- events -------------------------------------------------------------------------------------

void MouseSettingPage::OnPageNotify(kit::Notification& msg) {
  // With a trace mark each event is written as sender name, mark and event type.
  if (msg.sender != nullptr && !description_.traceMark.empty()) {
    platform::SystemDebugOutput().Write(msg.sender->GetName() + description_.traceMark + msg.type + L"\n");
  }
  // Only this page's controls (other pages share a few unsuffixed names).
  if (msg.sender == nullptr || !IsWithin(msg.sender, GetRoot())) return;
  const std::wstring& name = msg.sender->GetName();
  // The pointer-settings helper sees the event first; if it handles it, nothing else does.
  if (pointer_ && pointer_->Handle(msg)) return;
  if (msg.Is(L"click")) {
    OnClick(name);
  } else if (msg.Is(L"selectchanged")) {
    OnSelectChanged(msg, name);
  } else if (msg.Is(L"itemselect")) {
    // Only the stage-count combo reacts to item selection.
    if (!kit::EqualsNoCase(name, names_(L"result_DPI_count_setting"))) return;
    auto* combo = dynamic_cast<kit::Combo*>(msg.sender);
    // No selection (-1) gives a count of 0, which is dropped.
    const int count = combo != nullptr ? combo->GetCurSel() + 1 : 0;
    if (count < 1 || count > pm::kStageCount) return;
    pm::MouseProfileModel& model = Model();
    model.cpiCount = count;
    // The current stage moves to the last enabled row, so a count of 3 makes stage 3 current.
    // pendingStage is -1 rather than one stage number, unlike slider and colour edits.
    model.cpiGear = count;
    EnableStageRows(count);
    SelectQuietly(Ctl(L"result_DPI%d_check", count));
    state_.pendingStage = -1;
    PostStageColour();
    PostCommand(description_.commands.sensitivity);
  } else if (msg.Is(L"valuechanging") || msg.Is(L"valuechanged")) {
    auto* slider = dynamic_cast<kit::Slider*>(msg.sender);
    if (slider == nullptr) return;
    const int value = slider->GetValue();
    // Dragging only updates the edit's text; the final value also writes the model and posts. For
    // example, slider 3 at 7 shows labels_[7].
    if (const int s = names_.NumberOf(name, L"result_DPI%d_slider", 1, pm::kStageCount)) {
      kit::Control* edit = Ctl(L"result_DPI%d_edit", s);
      // A position beyond the label list shows its step number.
      SetTextOf(edit, value >= 0 && value < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(value)]
                                                                             : std::to_wstring(value));
      if (msg.Is(L"valuechanged")) {
        pm::MouseProfileModel& model = Model();
        // A row beyond the model's stage list updates its text but writes nothing.
        if (s <= static_cast<int>(model.cpiStages.size())) {
          model.cpiStages[static_cast<std::size_t>(s - 1)].value = value;
          state_.pendingStage = s;
          PostCommand(description_.commands.sensitivity);
        }
      }
    } else if (msg.Is(L"valuechanging") && (kit::EqualsNoCase(name, L"led_light") || kit::EqualsNoCase(name, L"led_Speed"))) {
      const wchar_t* label = kit::EqualsNoCase(name, L"led_light") ? L"led_light_display" : L"led_Speed_dispaly";
      SetTextOf(GetRoot()->FindSubControl(label), std::to_wstring(value));
    } else if (msg.Is(L"valuechanged") && kit::EqualsNoCase(name, names_(L"result_mode_speed"))) {
      Model().ledSpeed = value;
      PostCommand(description_.commands.lighting);
    }
  } else if (msg.Is(L"textchanged") || msg.Is(L"killfocus")) {
    OnEditEvent(msg, name);
  } else if (msg.Is(L"mouseenter") || msg.Is(L"mouseleave")) {
    const bool entering = msg.Is(L"mouseenter");
    // Hovering caption b swaps the images of icon b. The LED animation plays only while the
    // pointer is over its button.
    if (const int b = names_.TrailingNumberOf(name, L"profile_key", 1, kCaptions)) {
      SpotHover(Trailed(L"profile_key_icon", b), entering);
    } else if (kit::EqualsNoCase(name, names_(L"mouse_led_gif_button"))) {
      if (auto* gif = dynamic_cast<kit::GifAnim*>(Ctl(L"mouse_led_gif"))) {
        if (entering) {
          gif->PlayGif();
        } else {
          gif->StopGif();
        }
      }
    }
  }
}

bool MouseSettingPage::OnClick(const std::wstring& name) {
  // Compares without case against the suffixed base name.
  auto is = [&](std::wstring_view base) { return kit::EqualsNoCase(name, names_(base)); };
  pm::MouseProfileModel& model = Model();
  for (int p = 0; p < 3; ++p) {
    if (!is(kProfileButtons[static_cast<std::size_t>(p)])) continue;
    // A button for a profile the model lacks is swallowed with no change.
    if (p >= model.ProfileCount()) return true;
    SelectTab(kProfileTab);
    // ShowProfile's highlight is cleared by ResetTabLook and p's button is selected afterwards, so
    // only p's button stays selected, even in single-button layouts.
    model.profileIndex = p;
    ShowProfile();
    ResetTabLook();
    tabLook_.Select(tabs_[static_cast<std::size_t>(p)].first, tabs_[static_cast<std::size_t>(p)].second);
    PostCommand(description_.commands.profile);
    return true;
  }
  if (is(L"profile")) {
    SelectTab(kProfileTab);
    ShowProfile();
    ResetTabLook();
    // Only the image changes here; the font and text colour of Select are not applied.
    if (auto* single = dynamic_cast<kit::Button*>(tabs_[3].first)) single->SetNormalImage(tabs_[3].second.pushed);
    return true;
  }
  // The third tab button opens the strip editor's tab when there is one, and the lighting tab
  // otherwise.
  const std::array<int, 4> tabOf = {kMacroTab, kAdvancedTab, HasStripEditor() ? description_.tabs.strip : description_.tabs.lighting,
                                    description_.tabs.recoil};
  for (std::size_t t = 0; t < kTabButtons.size(); ++t) {
    if (!is(kTabButtons[t])) continue;
    ResetTabLook();
    const auto& [control, look] = tabs_[4 + t];
    // The lighting tab button keeps its text colour when selected.
    tabLook_.Select(control, look, /*keepTextColor=*/t == 2);
    SelectTab(tabOf[t]);
    if (t == 3) OnRecoilTabShown();
    if (t == 2 && HasStripEditor()) OnStripTabShown();
    return true;
  }
  // Reset names carry their number 1 to 3 either after the suffix or in place of "%d", as the
  // description says; 0 means no reset button was clicked.
  const int reset = description_.resetNumberTrails ? names_.TrailingNumberOf(name, description_.resetButton, 1, 3)
                                            : names_.NumberOf(name, description_.resetButton, 1, 3);
  if (reset != 0) {
    // The default profile replaces everything the mouse holds: only when the user says so.
    if (AskUser(pm::image_text::kRestoreQuestion, {std::to_wstring(reset)})) OnResetButton(reset);
    return true;
  }
  if (is(L"save_data") || is(L"import_data")) {
    const bool save = is(L"save_data");
    // Without a manager the dialog gets no owner.
    kit::NativeHandle owner = manager_ != nullptr ? manager_->GetHandle() : nullptr;
    // The command is posted only when the chooser returns a command; the chosen file is left in
    // state_ for RunCommand.
    auto command = save ? pm::ChooseSaveImage(platform::SystemFileDialogs(), state_, owner)
                        : pm::ChooseImportImage(platform::SystemFileDialogs(), state_, owner);
    if (command) PostCommand(save ? description_.commands.saveImage : description_.commands.importImage);
    return true;
  }
  if (const int s = names_.NumberOf(name, L"result_DPI%d_color", 1, pm::kStageCount)) {
    EditStageColour(s);
    return true;
  }
  if (is(L"web_data")) {
    // The target is the button's user data, and only http and https addresses are opened.
    const std::wstring target = Ctl(L"web_data")->GetUserData();
    if (IsWebAddress(target)) platform::SystemShellOpen().Open(L"Open", target);
    return true;
  }
  // Icon r (1 to 4) means rate r - 1. Clicking the rate already set posts nothing.
  if (const int r = names_.NumberOf(name, L"result_report_icon_rate%d", 1, 4)) {
    if (model.reportRate == r - 1) return true;
    model.reportRate = r - 1;
    ShowPollingLevel(r - 1);
    PostCommand(description_.commands.pollingRate);
    return true;
  }
  if (const int b = names_.TrailingNumberOf(name, L"profile_key", 1, kCaptions)) {
    // The hover swap is undone before the dialog opens, since no leave event may follow.
    SpotHover(Trailed(L"profile_key_icon", b), false);
    AssignButton(b);
    return true;
  }
  if (const int b = names_.TrailingNumberOf(name, L"profile_key_icon", 1, kCaptions)) {
    AssignButton(b);
    return true;
  }
  return false;
}

bool MouseSettingPage::OnSelectChanged(kit::Notification& msg, const std::wstring& name) {
  pm::MouseProfileModel& model = Model();
  const bool checked = IsChecked(msg.sender);
  for (int p = 0; p < 3; ++p) {
    if (!kit::EqualsNoCase(name, names_(kProfileOptions[static_cast<std::size_t>(p)]))) continue;
    // Unchecking a profile option, or checking one for a missing profile, changes nothing.
    if (!checked || p >= model.ProfileCount()) return true;
    model.profileIndex = p;
    ShowProfile();
    PostCommand(description_.commands.profile);
    return true;
  }
  if (const int slot = names_.NumberOf(name, L"result_fire_continue%d", 1, pm::kFireSlotCount)) {
    // Both checking and unchecking post the slot's command. For example, slot 2 posts rapidFire1 +
    // 1, with fields read from its edits.
    model.fireContinuous[static_cast<std::size_t>(slot - 1)] = checked ? 1 : 0;
    FillRapidFireFields(slot - 1);
    PostCommand(description_.commands.rapidFire1 + slot - 1);
    return true;
  }
  if (!checked) return false;  // options report the one that became selected
  if (const int s = names_.NumberOf(name, L"result_DPI%d_check", 1, pm::kStageCount)) {
    // The stage check r selects stage r as current; pendingStage -1 marks no single stage, as with
    // the count combo.
    model.cpiGear = s;
    state_.pendingStage = -1;
    PostStageColour();
    PostCommand(description_.commands.sensitivity);
    return true;
  }
  if (const int r = names_.NumberOf(name, L"result_report_rate%d", 1, 4)) {
    // Option r means rate r - 1, the same mapping as the icons.
    model.reportRate = r - 1;
    icons_.Highlight(r - 1);
    PostCommand(description_.commands.pollingRate);
    return true;
  }
  for (const auto& [option, code] : lighting_) {
    if (!kit::EqualsNoCase(name, option)) continue;
    model.ledMode = code;
    PostCommand(description_.commands.lighting);
    return true;
  }
  if (kit::EqualsNoCase(name, names_(L"result_LED_light_all")) || kit::EqualsNoCase(name, names_(L"result_LED_light_half"))) {
    // "all" stores 1 and "half" stores 0, matching ShowLighting's non-zero test.
    model.ledBrightness = kit::EqualsNoCase(name, names_(L"result_LED_light_all")) ? 1 : 0;
    PostCommand(description_.commands.lighting);
    return true;
  }
  return false;
}

void MouseSettingPage::FillRapidFireFields(int slot) {
  const pm::MouseProfileModel& model = Model();
  const pm::FirePreset& preset = model.firePresets[static_cast<std::size_t>(slot)];
  pm::RapidFireFields& fields = state_.rapidFire[static_cast<std::size_t>(slot)];
  // Values come from the edits, falling back to the preset when an edit is missing or not numeric.
  // The count fallback is the stored index plus one.
  fields.count = EditNumber(Ctl(L"result_fire_count%d", slot + 1), preset.countIndex + 1);
  fields.interval = EditNumber(Ctl(L"result_fire_time%d", slot + 1), preset.interval);
  fields.continuous = IsChecked(Ctl(L"result_fire_continue%d", slot + 1));
}

bool MouseSettingPage::OnEditEvent(kit::Notification& msg, const std::wstring& name) {
  const int countSlot = names_.NumberOf(name, L"result_fire_count%d", 1, pm::kFireSlotCount);
  const int timeSlot = names_.NumberOf(name, L"result_fire_time%d", 1, pm::kFireSlotCount);
  // Only the rapid-fire count and interval edits are handled here; anything else returns false.
  if (countSlot == 0 && timeSlot == 0) return false;
  kit::Control* edit = msg.sender;
  int value = 0;
  const bool number = ParseDecimal(edit->GetText(), value);
  if (msg.Is(L"textchanged")) {
    // While typing, numbers above the limits are cut down: a count over 15 becomes "15" and an
    // interval over 4096 becomes "4096". Non-numbers stay as typed until focus leaves.
    if (countSlot != 0 && number && value > 15) edit->SetText(L"15");
    if (timeSlot != 0 && number && value > 4096) edit->SetText(L"4096");
    return true;
  }
  // Leaving the edit.
  const int slot = (countSlot != 0 ? countSlot : timeSlot) - 1;
  const pm::FirePreset& preset = Model().firePresets[static_cast<std::size_t>(slot)];
  if (countSlot != 0) {
    // A count of 1 is shown as 2 and nothing is posted on this leave.
    if (number && value == 1) {
      edit->SetText(L"2");
      return true;
    }
    // A non-number or 0 puts back the slot's stored count.
    if (!number || value < 1) {
      // Nothing to write: the slot keeps its count.
      edit->SetText(std::to_wstring(preset.countIndex + 1));
      return true;
    }
  } else if (!number) {
    edit->SetText(std::to_wstring(preset.interval));
    return true;
  }
  // For example, leaving count edit 2 with "5" fills slot 1's fields and posts rapidFire1 + 1.
  FillRapidFireFields(slot);
  PostCommand(description_.commands.rapidFire1 + slot);
  return true;
}

// The button of the active key table, or null (no such button, or a table read only in part).
static keys::ButtonAssignment* ActiveButton(pm::MouseProfileModel& model, int button) {
  // The button must lie within table 0 and within the active table. For example, with 12 entries
  // in table 0 but 8 read in the active table, button 10 gives null.
  if (button < 1 || button > static_cast<int>(model.keyTables[0].size())) return nullptr;
  auto& table = model.keyTables[static_cast<std::size_t>(model.ActiveTable())];
  if (button > static_cast<int>(table.size())) return nullptr;
  return &table[static_cast<std::size_t>(button - 1)];
}

void MouseSettingPage::AssignButton(int button) {
  // Buttons the active table lacks open no dialog.
  const keys::ButtonAssignment* shown = ActiveButton(Model(), button);
  if (shown == nullptr) return;
  // The dialog edits a copy; what the device delivered while it was open is taken over when it
  // closes, and the choice is then applied to the model the page has at that moment.
  keys::ButtonAssignment edited = *shown;
  bool chosen = false;
  {
    DialogScope dialog(*this);
    chosen = EditAssignment(edited);
  }
  // Nothing is applied when the dialog is cancelled or the device went away meanwhile.
  if (!chosen || GetConnected() != 1) return;
  // Looked up again because a read may have replaced the model while the dialog was open.
  keys::ButtonAssignment* entry = ActiveButton(Model(), button);
  if (entry == nullptr) return;
  *entry = edited;
  SetTextOf(Trailed(L"profile_key", button), CaptionOf(*entry));
  // The pending button is the entry's own button index, not the page's 1-based caption number.
  state_.pendingButton = static_cast<std::int32_t>(entry->buttonIndex);
  PostCommand(description_.commands.button);
}

void MouseSettingPage::OnResetButton(int n) {
  // Callers pass 1 to 3, which selects restoreProfile[0] to [2].
  PostCommand(description_.commands.restoreProfile[static_cast<std::size_t>(n - 1)]);
}

std::optional<std::uint32_t> MouseSettingPage::PickColour(std::uint32_t current) {
  return halvren::mouse::ColorPicker::Pick(GetMainFrame(), current);
}

void MouseSettingPage::EditStageColour(int s) {
  // Stages beyond the model's list open no picker.
  if (s > static_cast<int>(Model().cpiStages.size())) return;
  const std::uint32_t current = Model().cpiStages[static_cast<std::size_t>(s - 1)].Argb();
  std::optional<std::uint32_t> chosen;
  {
    // What the device delivers meanwhile waits; the colour goes to the model the page has then.
    DialogScope dialog(*this);
    chosen = PickColour(current);
  }
  pm::MouseProfileModel& model = Model();
  // Checked again after the picker, since the model may have been replaced meanwhile.
  if (!chosen || GetConnected() != 1 || s > static_cast<int>(model.cpiStages.size())) return;
  pm::CpiStage& stage = model.cpiStages[static_cast<std::size_t>(s - 1)];
  // The chosen value is read as 0xRRGGBB in its low three bytes; for example 0x00FF8000 gives red
  // 255, green 128 and blue 0. The top byte is not used.
  stage.red = static_cast<std::int32_t>(*chosen >> 16 & 0xFF);
  stage.green = static_cast<std::int32_t>(*chosen >> 8 & 0xFF);
  stage.blue = static_cast<std::int32_t>(*chosen & 0xFF);
  if (kit::Control* swatch = Ctl(L"result_DPI%d_color", s)) swatch->SetBkColor(stage.Argb());
  state_.pendingStage = s;
  // The stage-colour notification goes out only when the edited stage is current and the model's
  // variant is 1.
  if (s == model.cpiGear && model.variant == 1) PostStageColour();
  PostCommand(description_.commands.sensitivity);
}

}  // namespace mousepage
