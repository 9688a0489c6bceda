#include "keyboard/CDialogKeySetting.h"

#include <algorithm>

#include "app/Localisation.h"
#include "app/MainFrame.h"
#include "app/MessageBoxes.h"
#include "device/ImageFamilies.h"
#include "keyboard/KeyEdit.h"
#include "keyboard/KeyboardDevice.h"
#include "keyboard/KeyboardTexts.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"
#include "macro/pages/MacroManger.h"
#include "mouse/ImageFileMessages.h"
#include "mouse/ProfileFiles.h"
#include "platform/FileDialogs.h"

namespace kb = halvren::keyboard;
namespace pm = halvren::mouse;
namespace dev = halvren::device;

namespace {

constexpr const wchar_t* kKeyContainer = L"key_button_container";
constexpr const wchar_t* kSpaceNormal = L"Image\\key_normal_Spacebar.png";
constexpr const wchar_t* kSpaceChanged = L"Image\\key_change_Spacebar.png";
constexpr const wchar_t* kKeyNormal = L"Image\\key_normal.png";
constexpr const wchar_t* kKeyChanged = L"Image\\key_change.png";
constexpr std::uint8_t kSpaceBar = 0x2C;
// The key caps' font, and the smaller one a legend takes when it does not fit a key in it.
constexpr int kKeyFont = 6;
constexpr int kSmallKeyFont = 17;

// True when `control` is part of `page` (the Velk page has controls of the same names).
bool IsPartOf(const kit::Control* control, const kit::Control* page) {
  for (const kit::Control* c = control; c != nullptr; c = c->GetParent()) {
    if (c == page) return true;
  }
  return false;
}

// Whether `legend` fits the key in its font, with the few pixels the text drawing keeps free at
// each end of a line (a legend measured exactly as wide as the key is drawn cut).
bool FitsKeyCap(const kit::Control& key, const std::wstring& legend) {
  constexpr int kEndRoom = 4;
  const kit::Control::TextFit fit = key.MeasureTextFit(legend);
  return fit.needed.cx + kEndRoom <= fit.available.cx && fit.needed.cy <= fit.available.cy;
}

bool IsChecked(kit::Control* control) {
  auto* option = dynamic_cast<kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

}  // namespace

CDialogKeySetting::CDialogKeySetting(app::MainFrame* frame)
    : app::DevicePage(frame, dev::Family::Tarn, L"device_keyboard_page") {}

kit::Control* CDialogKeySetting::Own(std::wstring_view name) const {
  return GetRoot() != nullptr ? GetRoot()->FindSubControl(name) : nullptr;
}

void CDialogKeySetting::OnPageBuilt() {
  auto* keys = dynamic_cast<kit::Container*>(Own(kKeyContainer));
  keyCount_ = keys != nullptr ? std::min(keys->GetCount(), kb::kMaxKeys) : 0;
  // The default image beside the program: a missing one leaves the key maps empty.
  const std::filesystem::path image =
      ProgramFolder() / std::filesystem::path(std::wstring(dev::DefaultImageName(dev::Family::Tarn, 1)));
  if (std::optional<std::vector<std::uint8_t>> bytes = pm::ReadWholeFile(image)) {
    if (bytes->size() > kb::kImageBytes) bytes->resize(kb::kImageBytes);
    defaults_ = kb::MapsFromImage(*bytes, keyCount_);
  }
  model_ = defaults_;
  kb::Relabel(model_, app::ProgramTexts());
  LoadMacroLibrary();
  ShowLighting();
}

// Device worker: only defaults_ (never changed after OnPageBuilt) is read from the page.
std::unique_ptr<app::FreshModel> CDialogKeySetting::ReadSettings(bool& complete) {
  auto fresh = std::make_unique<FreshKeyboardModel>(defaults_);
  complete = kb::ReadKeyboard(Devices(), fresh->model);
  return fresh;
}

void CDialogKeySetting::AdoptModel(std::unique_ptr<app::FreshModel> model) {
  auto* fresh = dynamic_cast<FreshKeyboardModel*>(model.get());
  if (fresh == nullptr) return;
  model_ = std::move(fresh->model);
  kb::Relabel(model_, app::ProgramTexts());
}

void CDialogKeySetting::PrepareCommand(int code) {
  (void)code;
  commandModel_ = model_;
}

app::CommandResult CDialogKeySetting::RunCommand(int code) {
  (void)code;
  const kb::WriteOutcome outcome = kb::WriteKeyboard(Devices(), commandModel_);
  switch (outcome.status) {
    case kb::WriteStatus::Done: return {true, false};
    case kb::WriteStatus::NotPresent:
      TellUser(kb::text::kNotConnected);
      return {true, false};  // nothing was written; the edits stay
    case kb::WriteStatus::MacroRefused:
      // The keyboard holds what it held; the page keeps the edits so that they can be written again.
      TellUser(kb::text::kMacroRefused, {std::to_wstring(outcome.slot + 1)});
      return {true, false};
    case kb::WriteStatus::MacroRefusedKept:
      TellUser(kb::text::kMacroRefusedMixed, {std::to_wstring(outcome.slot + 1)});
      return {false, false};  // the page reads the keyboard again and shows what it holds
    case kb::WriteStatus::ProfileRefused:
      TellUser(kb::text::kWriteRefused);
      return {false, false};
  }
  return {false, false};
}

void CDialogKeySetting::ShowModel() {
  kb::Relabel(model_, app::ProgramTexts());
  ShowKeys();
  if (auto* option = dynamic_cast<kit::Option*>(Own(L"profile" + std::to_wstring(model_.profile)))) {
    option->Selected(true, false);
  }
  ShowLighting();
}

void CDialogKeySetting::ShowKeys() {
  auto* keys = dynamic_cast<kit::Container*>(Own(kKeyContainer));
  if (keys == nullptr) return;
  const kb::KeyMap& map = model_.keys[static_cast<std::size_t>(model_.profile)];
  const halvren::keys::KeyLayout layout = halvren::keys::CurrentKeyLayout(app::ProgramTexts());
  for (int i = 0; i < keys->GetCount(); ++i) {
    auto* button = dynamic_cast<kit::Button*>(keys->GetItemAt(i));
    if (button == nullptr) continue;
    auto it = map.find(button->GetName());
    if (it == map.end()) {
      // No record (no default image): the key has no function to show.
      button->SetText(L"");
      continue;
    }
    const kb::KeyboardKeyRecord& r = it->second;
    const bool space = r.defaultCode == kSpaceBar;
    const bool changed = space ? r.code != kSpaceBar : r.code != r.defaultCode;
    button->SetNormalImage(space ? (changed ? kSpaceChanged : kSpaceNormal) : (changed ? kKeyChanged : kKeyNormal));
    // A key shows the legend of its key cap; its whole name is its tooltip and what screen
    // readers say.
    std::wstring legend = r.kind == kb::KeyboardKeyKind::Key ? halvren::keys::KeyCapLegend(r.code, layout) : std::wstring();
    if (legend.empty()) legend = r.text;
    button->SetFont(kKeyFont);
    if (!legend.empty() && !FitsKeyCap(*button, legend)) button->SetFont(kSmallKeyFont);
    button->SetText(legend);
    button->SetToolTip(r.text);
    button->SetAccessibleName(r.text);
  }
}

void CDialogKeySetting::ShowSliderValue(const wchar_t* label, int value) {
  if (kit::Control* c = Own(label)) c->SetText(std::to_wstring(value));
}

void CDialogKeySetting::ShowLighting() {
  const kb::LedBlock& led = model_.led[static_cast<std::size_t>(model_.profile)];
  if (auto* light = dynamic_cast<kit::Slider*>(Own(L"led_light"))) light->SetValue(led[kb::kLedBrightness]);
  if (auto* speed = dynamic_cast<kit::Slider*>(Own(L"led_Speed"))) speed->SetValue(led[kb::kLedSpeed]);
  ShowSliderValue(L"led_light_display", led[kb::kLedBrightness]);
  ShowSliderValue(L"led_Speed_dispaly", led[kb::kLedSpeed]);
  if (auto* combo = dynamic_cast<kit::Combo*>(Own(L"led_type_combo"))) {
    combo->SelectItem(led[kb::kLedEffect] < combo->GetCount() ? led[kb::kLedEffect] : -1, false);
  }
  // One meaning in both directions: the box is ticked while byte 3 is 1.
  if (auto* sync = dynamic_cast<kit::Option*>(Own(L"led_sync"))) sync->Selected(led[kb::kLedSync] == 1, false);
}

void CDialogKeySetting::Tell(const std::wstring& textId, std::vector<std::wstring> values) {
  TellUser(textId, std::move(values));
}

bool CDialogKeySetting::EditKey(kb::MapKind kind, const std::wstring& name) {
  // The dialog works on the page's model: a read of the keyboard that arrives meanwhile waits
  // until it has closed.
  DialogScope open(*this);
  kb::KeyEdit dialog(GetMainFrame(), model_, kind, name);
  return kind == kb::MapKind::Fn ? dialog.RunFn() : dialog.Run();
}

void CDialogKeySetting::OpenMacroWindow() {
  // The window shows the library file: the keyboard's own macros join it first. The file is read
  // again before (another program, the macro tool, may have changed it), so that writing it back
  // never drops a macro it holds.
  halvren::macro::MacroLibrary& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn);
  LoadMacroLibrary();
  if (kb::AddKeyboardMacrosToLibrary(model_.macroSlots, library)) {
    const auto& format = halvren::macro::FormatOf(halvren::macro::MacroFamily::Tarn);
    if (!halvren::macro::SaveLibraryFile(library.records, format.libraryFile, true, MacroFolderPaths(), format.dataBytes,
                                         format.nameBytes)) {
      TellUser(kb::text::kKeyboardMacrosNotSaved);
    }
  }
  {
    DialogScope open(*this);
    halvren::macro::pages::MacroManger window(GetMainFrame());
    window.Run();
  }
  FollowLibrary();
}

halvren::macro::MacroPaths CDialogKeySetting::MacroFolderPaths() {
  halvren::macro::MacroPaths paths;
  paths.base = halvren::macro::PathFromWide(app::MacroLibraryFolder());
  paths.programFolder = halvren::macro::PathFromWide(app::ProgramFolderPath());
  return paths;
}

// The keyboard's library file in the macro folder, or the one beside the program until the user
// has saved one. A file that cannot be read leaves the library as it is.
void CDialogKeySetting::LoadMacroLibrary() {
  const auto& format = halvren::macro::FormatOf(halvren::macro::MacroFamily::Tarn);
  halvren::macro::LoadLibraryFile(halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn),
                                  format.libraryFile, false, MacroFolderPaths());
}

void CDialogKeySetting::FollowLibrary() {
  const halvren::macro::MacroLibrary& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn);
  auto follow = [&](kb::KeyboardMacro& m) {
    for (const auto& record : library.records) {
      if (record && record->name == m.name) {
        m = kb::MacroOfLibrary(*record);
        return;
      }
    }
  };
  for (kb::KeyboardMacro& slot : model_.macroSlots) follow(slot);
  for (auto* maps : {&model_.keys, &model_.fn}) {
    for (kb::KeyMap& map : *maps) {
      for (auto& [name, record] : map) {
        if (record.kind == kb::KeyboardKeyKind::Macro) follow(record.macro);
      }
    }
  }
  kb::Renumber(model_);
  ShowModel();
}

void CDialogKeySetting::OnPageNotify(kit::Notification& msg) {
  kit::Control* sender = msg.sender;
  if (sender == nullptr || GetRoot() == nullptr || !IsPartOf(sender, GetRoot())) return;
  const std::wstring& name = sender->GetName();
  if (msg.Is(kit::notify::kClick)) {
    OnClick(sender, name);
    return;
  }
  kb::LedBlock& led = model_.led[static_cast<std::size_t>(model_.profile)];
  if (msg.Is(L"selectchanged")) {
    if (kit::EqualsNoCase(name, L"profile0") || kit::EqualsNoCase(name, L"profile1")) {
      if (!IsChecked(sender)) return;
      model_.profile = kit::EqualsNoCase(name, L"profile0") ? 0 : 1;
      ShowModel();
    } else if (kit::EqualsNoCase(name, L"led_sync")) {
      led[kb::kLedSync] = IsChecked(sender) ? 1 : 0;
    }
    return;
  }
  if (msg.Is(kit::notify::kItemSelect) && kit::EqualsNoCase(name, L"led_type_combo")) {
    auto* combo = dynamic_cast<kit::Combo*>(sender);
    if (combo != nullptr && combo->GetCurSel() >= 0) led[kb::kLedEffect] = static_cast<std::uint8_t>(combo->GetCurSel());
    return;
  }
  auto* slider = dynamic_cast<kit::Slider*>(sender);
  if (slider == nullptr) return;
  const bool light = kit::EqualsNoCase(name, L"led_light");
  const bool speed = kit::EqualsNoCase(name, L"led_Speed");
  if (!light && !speed) return;
  const int value = std::clamp(slider->GetValue(), 0, 255);
  if (msg.Is(L"valuechanging")) {
    ShowSliderValue(light ? L"led_light_display" : L"led_Speed_dispaly", value);
  } else if (msg.Is(L"valuechanged")) {
    led[light ? kb::kLedBrightness : kb::kLedSpeed] = static_cast<std::uint8_t>(value);
    ShowLighting();
  }
}

bool CDialogKeySetting::OnClick(kit::Control* sender, const std::wstring& name) {
  if (kit::EqualsNoCase(name, L"FN_Setting")) {
    if (EditKey(kb::MapKind::Fn, kb::FnName(0))) ShowModel();
    return true;
  }
  if (kit::EqualsNoCase(name, L"macro_manager")) {
    OpenMacroWindow();
    return true;
  }
  if (kit::EqualsNoCase(name, L"write_data_Tarn")) {
    RequestCommand(0);
    return true;
  }
  if (kit::EqualsNoCase(name, L"reset_data_Tarn")) {
    // The default image replaces everything the keyboard holds: only when the user says so.
    if (!AskUser(kb::text::kResetQuestion)) return true;
    WriteImage(pm::DefaultImagePath(dev::Family::Tarn, ProgramFolder(), 0), true);
    return true;
  }
  if (kit::EqualsNoCase(name, L"save_data_Tarn")) {
    SaveImage();
    return true;
  }
  if (kit::EqualsNoCase(name, L"import_data_Tarn")) {
    platform::FileDialogRequest request;
    request.owner = GetMainFrame() != nullptr ? GetMainFrame()->GetHWND() : nullptr;
    const std::wstring chosen = platform::SystemFileDialogs().ChooseOpenFile(request);
    if (!chosen.empty()) WriteImage(halvren::macro::PathFromWide(chosen), false);
    return true;
  }
  // A key of the displayed profile.
  if (sender->GetParent() == Own(kKeyContainer) && model_.Find(model_.profile, kb::MapKind::Main, name) != nullptr) {
    if (EditKey(kb::MapKind::Main, name)) ShowModel();
    return true;
  }
  return false;
}

void CDialogKeySetting::SaveImage() {
  platform::FileDialogRequest request;
  request.owner = GetMainFrame() != nullptr ? GetMainFrame()->GetHWND() : nullptr;
  const std::wstring chosen = platform::SystemFileDialogs().ChooseSaveFile(request);
  if (chosen.empty()) return;
  const pm::ImageDevice device = kb::KeyboardImageDevice(Devices());
  pm::ImageResult result;
  WithLoadingAnimation([&] {
    result = pm::SaveDeviceImage(device, halvren::macro::PathFromWide(chosen));
    return result.Succeeded();
  });
  if (std::optional<pm::UserMessage> message = kb::text::ImageMessageFor(result)) Tell(message->textId, message->values);
}

void CDialogKeySetting::WriteImage(const std::filesystem::path& path, bool defaultImage) {
  const pm::ImageDevice device = kb::KeyboardImageDevice(Devices());
  pm::ImageResult result;
  WithLoadingAnimation([&] {
    result = defaultImage ? pm::RestoreDefaultImage(device, ProgramFolder(), 0)
                          : pm::WriteImageToDevice(device, path, 0);
    return result.Succeeded();
  });
  if (std::optional<pm::UserMessage> message = kb::text::ImageMessageFor(result)) Tell(message->textId, message->values);
  // The keyboard's new settings, or what it holds after a refusal, are read back.
  if (result.Succeeded() || result.DeviceStateUnknown()) Reconnect();
}
