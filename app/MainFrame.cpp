#include "app/MainFrame.h"

#include <chrono>
#include <cstdio>

#include "app/Localisation.h"
#include "app/MessageBoxes.h"
#include "device/Notifications.h"
#include "halvren/ProductVersion.h"
#include "macro/MacroFiles.h"
#include "platform/DeviceNotifications.h"

namespace app {

namespace dev = halvren::device;

namespace {

std::wstring& MacroFolderValue() {
  static std::wstring folder;
  return folder;
}

std::wstring& ProgramFolderValue() {
  static std::wstring folder;
  return folder;
}

// The text before the version in the About line ("Halvren version").
constexpr wchar_t kAboutTextId[] = L"*390";

// Write requests and the family whose command each starts.
struct WriteRequest {
  const wchar_t* name;
  Family family;
};
constexpr WriteRequest kWriteRequests[] = {
    {dev::kWriteTarnData, Family::Tarn},   {dev::kWriteBrisaData, Family::Brisa},
    {dev::kWriteBrisaDriverData, Family::Brisa_Driver}, {dev::kWriteVelkData, Family::Velk},
    {dev::kWriteDornData, Family::Dorn},   {dev::kWriteQuillData, Family::Quill},
};

// The id labels of the families whose ids the skin may give.
struct IdLabels {
  Family family;
  const wchar_t* vendor;
  const wchar_t* product;
};
constexpr IdLabels kIdLabels[] = {
    {Family::Velk, L"vid_Velk", L"pid_Velk"},
    {Family::Dorn, L"vid_Dorn", L"pid_Dorn"},
    {Family::Quill, L"vid_Quill", L"pid_Quill"},
};

constexpr std::uint32_t kLostMessages[] = {dev::UM_LOST_TARN, dev::UM_LOST_BRISA, dev::UM_LOST_VELK,
                                           dev::UM_LOST_DORN, dev::UM_LOST_QUILL, dev::UM_LOST_BRISA_DRIVER};

std::wstring LanguageOptionName(int i) { return L"language_" + std::to_wstring(i); }

}  // namespace

const std::wstring& MacroLibraryFolder() { return MacroFolderValue(); }
const std::wstring& ProgramFolderPath() { return ProgramFolderValue(); }

MainFrame::MainFrame(dev::DLLFunctionManager& devices, MainFrameOptions options)
    : devices_(devices), options_(std::move(options)) {
  const std::wstring temp =
      options_.temporaryFolder.empty() ? platform::TemporaryFolder() : options_.temporaryFolder;
  MacroFolderValue() = halvren::macro::MacroFolderFromTempPath(temp);
  // A folder that cannot be made is met later, when the macro library writes there.
  if (!MacroFolderValue().empty()) halvren::macro::EnsureDirectory(halvren::macro::PathFromWide(MacroFolderValue()));
  ProgramFolderValue() = kit::PaintManager::GetInstancePath();
  programFolder_ = halvren::macro::PathFromWide(ProgramFolderValue());
}

MainFrame::~MainFrame() {
  if (options_.deleted) *options_.deleted = true;
  // Workers only post to the window; wait for the ones still calling a library.
  for (Worker& worker : workers_) {
    if (worker.thread.joinable()) worker.thread.join();
  }
}

void MainFrame::OnNativeDestroyed() {
  // No library calls a page back any more (a callback running now is waited for), then the
  // workers still inside a page are waited for; neither waits for the UI thread, so this ends.
  for (DevicePage* page : pages_) {
    if (page != nullptr) page->DetachFromDevice();
  }
  platform::UnregisterHidNotifications(deviceNotification_);
  deviceNotification_ = nullptr;
  for (Worker& worker : workers_) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  workers_.clear();
  progress_ = nullptr;  // closes with its owner
  jobToken_ = 0;
  commandPage_ = nullptr;
  kit::Window::OnNativeDestroyed();
}

void MainFrame::OnFinalMessage() {
  if (kit::Backend* backend = kit::CurrentBackend()) backend->PostQuit(0);
  delete this;
}

kit::Control* MainFrame::CreateControl(std::wstring_view className) {
  for (const dev::FamilyInfo& info : dev::kFamilyTable) {
    if (!kit::EqualsNoCase(className, info.pageElement)) continue;
    if (!options_.pages) return nullptr;
    DevicePage* page = options_.pages(info.family, this);
    // A layout with the element twice keeps the last one.
    if (page != nullptr) pages_[dev::FamilyIndex(info.family)] = page;
    return page;
  }
  return nullptr;
}

int MainFrame::LanguageOptionCount() const {
  kit::Control* options = FindControl(L"language_option");
  kit::Container* container = options != nullptr ? options->AsContainer() : nullptr;
  return container != nullptr ? container->GetCount() : 0;
}

void MainFrame::InitWindow() {
  // 1. Screens wider than 2560 pixels show every window at 150 % (at least: a larger system scale stays).
  if (kit::Window::GetScreenWidth() > 2560 && kit::PaintManager::GetGlobalScale() < 150) kit::PaintManager::SetAllScale(150);

  // 2. The first language option is the language of every start.
  const int count = LanguageOptionCount();
  if (count > 0) {
    if (auto* first = dynamic_cast<kit::Option*>(FindControl(L"language_1"))) {
      SetLanguage(first->GetUserData());
      CurrentLanguage().selectedName = kit::TextTable::Global().Get(first->GetText());
      SetWindowText(kit::TextTable::Global().Get(L"*088"));
    }
  }

  // The About line: the product name in the chosen language (looked up at each paint, so it follows a
  // language change) and the version of this build.
  if (kit::Control* about = FindControl(L"about_version"))
    about->SetText(L"%{" + std::wstring(kAboutTextId) + L"} " + halvren::kProductVersion);

  // 3. The fonts of the language options, as the layout defines them. This window switches its own
  // fonts on a language change; the windows opened from it follow the chosen face.
  pm_.KeepOwnFaces();
  for (int i = 1; i <= count; ++i) {
    kit::Control* option = FindControl(LanguageOptionName(i));
    if (option == nullptr) continue;
    if (std::optional<kit::FontSpec> font = pm_.GetFontInfo(option->GetFont())) languageFonts_[option->GetFont()] = *font;
  }

  // The device selector names the page the tab layout shows first (quietly: no tab change).
  auto* deviceCombo = dynamic_cast<kit::Combo*>(FindControl(L"device_combo"));
  auto* tabs = dynamic_cast<kit::TabLayout*>(FindControl(L"tab_switch"));
  if (deviceCombo != nullptr && tabs != nullptr && deviceCombo->GetCurSel() < 0)
    deviceCombo->SelectItem(tabs->GetCurSel(), false);
  if (deviceCombo != nullptr) {
    for (int i = 0; i < deviceCombo->GetCount(); ++i) deviceItemTexts_.push_back(deviceCombo->GetItem(i)->GetText());
  }

  // 4. Centred and shown.
  CenterWindow();
  ShowWindow(true, true);

  // 5. The ids of Velk, Dorn and Quill from the skin, as decimal text.
  for (const IdLabels& labels : kIdLabels) {
    kit::Control* vendor = FindControl(labels.vendor);
    kit::Control* product = FindControl(labels.product);
    std::optional<std::wstring_view> vendorText;
    std::optional<std::wstring_view> productText;
    if (vendor != nullptr) vendorText = vendor->GetText();
    if (product != nullptr) productText = product->GetText();
    devices_.Identity().ReadIdsFromText(labels.family, vendorText, productText);
  }

  // 6. Arrival and removal of HID devices come as window messages.
  deviceNotification_ = platform::RegisterHidNotifications(GetHWND());
}

void MainFrame::Notify(kit::Notification& msg) {
  if (msg.Is(kit::notify::kClick)) {
    if (msg.From(L"closebtn")) {
      Close(kit::msg::kIdOk);
      return;
    }
    if (msg.From(L"minbtn")) {
      SendMessage(kit::msg::kSysCommand, kit::msg::kScMinimize, 0);
      return;
    }
    const int count = LanguageOptionCount();
    for (int i = 1; i <= count; ++i) {
      if (msg.From(LanguageOptionName(i))) {
        SelectLanguageByOption(dynamic_cast<kit::Option*>(msg.sender));
        return;
      }
    }
    return;
  }
  if (msg.Is(kit::notify::kItemSelect)) {
    if (msg.From(L"language_combo")) {
      SelectLanguageByList(dynamic_cast<kit::Combo*>(msg.sender));
    } else if (msg.From(L"device_combo")) {
      deviceChosen_ = true;
      auto* combo = dynamic_cast<kit::Combo*>(msg.sender);
      auto* tabs = dynamic_cast<kit::TabLayout*>(FindControl(L"tab_switch"));
      if (combo != nullptr && tabs != nullptr) tabs->SelectItem(combo->GetCurSel());
    }
    return;
  }
  for (const WriteRequest& request : kWriteRequests) {
    if (msg.Is(request.name)) {
      DevicePage* page = GetPage(request.family);
      // While a job runs (its progress box is open) requests are dropped, not queued; so are the
      // requests of a page whose device is being read or restarts.
      const bool accepted = !JobRunning() && page != nullptr && page->GetConnected() == 1 && !page->Connecting() &&
                            !page->AwaitingRestart();
      if (accepted) {
        StartDeviceJob(request.family, &RunCommandJob, static_cast<int>(msg.lParam));
      } else if (page != nullptr && page != commandPage_) {
        // The page disabled itself when it asked and had already changed its model: it is told
        // the change was not written and shows the device as it is.
        page->RequestDropped();
      }
      return;
    }
  }
  if (msg.Is(kit::notify::kWindowInit)) {
    StartDeviceJob(std::nullopt, &ConnectAllJob, 0);
    startToken_ = jobToken_;
    return;
  }
  // A page's device was read or lost: the selector's marks follow once the pages have heard it.
  for (Family family : dev::kAllFamilies) {
    const dev::FamilyNotifications& names = dev::NotificationsOf(family);
    if (msg.Is(names.read) || msg.Is(names.connectError)) {
      pm_.Post([this] { MarkConnectedDevices(); });
      return;
    }
  }
}

std::optional<Family> MainFrame::FamilyOfDeviceItem(int index) const {
  auto* combo = dynamic_cast<kit::Combo*>(FindControl(L"device_combo"));
  kit::ListLabelElement* item = combo != nullptr ? combo->GetItem(index) : nullptr;
  if (item == nullptr) return std::nullopt;
  for (Family family : dev::kAllFamilies) {
    if (kit::EqualsNoCase(item->GetUserData(), kit::FromUtf8(std::string(dev::Info(family).tag)))) return family;
  }
  return std::nullopt;
}

void MainFrame::MarkConnectedDevices() {
  auto* combo = dynamic_cast<kit::Combo*>(FindControl(L"device_combo"));
  if (combo == nullptr) return;
  for (int i = 0; i < combo->GetCount() && i < static_cast<int>(deviceItemTexts_.size()); ++i) {
    const std::optional<Family> family = FamilyOfDeviceItem(i);
    const DevicePage* page = family ? GetPage(*family) : nullptr;
    const bool connected = page != nullptr && page->GetConnected() == 1;
    // The mark is a text id looked up when drawn, so it follows the language.
    constexpr const wchar_t* kConnectedMark = L"*301";
    const std::wstring mark = L"%{" + std::wstring(kConnectedMark) + L"}";
    // The entry keeps the device's name (what automation and the selector's value show); the mark
    // is its tooltip, which screen readers read as its description.
    kit::ListLabelElement* item = combo->GetItem(i);
    const std::wstring& name = deviceItemTexts_[static_cast<std::size_t>(i)];
    if (item->GetText() != name) item->SetText(name);
    item->SetAccessibleName(name);
    item->SetToolTip(connected ? mark : L"");
  }
  combo->Invalidate();
}

void MainFrame::ShowAConnectedDevice() {
  auto* combo = dynamic_cast<kit::Combo*>(FindControl(L"device_combo"));
  auto* tabs = dynamic_cast<kit::TabLayout*>(FindControl(L"tab_switch"));
  if (combo == nullptr || tabs == nullptr || deviceChosen_) return;
  const auto* shown = dynamic_cast<const DevicePage*>(tabs->GetItemAt(tabs->GetCurSel()));
  if (shown != nullptr && shown->GetConnected() == 1) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const std::optional<Family> family = FamilyOfDeviceItem(i);
    DevicePage* page = family ? GetPage(*family) : nullptr;
    if (page == nullptr || page->GetConnected() != 1) continue;
    const int tab = tabs->GetItemIndex(page);
    if (tab < 0) continue;
    combo->SelectItem(i, false);
    tabs->SelectItem(tab);
    return;
  }
}

void MainFrame::StartDeviceJob(std::optional<Family> family, JobBody body, int param) {
  DeviceJob job;
  job.mainWindow = GetHWND();
  job.param = param;
  for (Family f : dev::kAllFamilies) {
    if (!family || *family == f) job.pages[dev::FamilyIndex(f)] = GetPage(f);
  }
  // Only this job's own end closes its progress box.
  job.token = ++lastToken_;
  jobToken_ = job.token;
  if (progress_ == nullptr) {
    auto* progress = new ReadProgress(this);
    if (progress->Open()) progress_ = progress;
  }
  if (!family) {
    for (DevicePage* p : job.pages) {
      if (p != nullptr) p->SetConnecting();
    }
  } else {
    for (DevicePage* p : job.pages) {
      if (p == nullptr) continue;
      commandPage_ = p;
      p->BeginCommand(param);
    }
  }
  std::function<void()> readPointer = !family ? options_.readPointerSettings : nullptr;
  RunWorker([body, job, readPointer] {
    if (readPointer) readPointer();
    body(job);
  });
}

void MainFrame::RunWorker(std::function<void()> work) {
  JoinFinishedWorkers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([work = std::move(work), done] {
    platform::RaiseCurrentThreadPriority();
    work();
    done->store(true);
  });
  workers_.push_back(Worker{std::move(thread), done});
}

void MainFrame::SettleBeforeOpen(std::chrono::milliseconds pause) const {
  if (pause.count() <= 0) return;
  if (options_.settleBeforeOpen) {
    options_.settleBeforeOpen(pause);
  } else {
    std::this_thread::sleep_for(pause);
  }
}

void MainFrame::ConnectPages(const std::vector<DevicePage*>& pages) {
  std::vector<DevicePage*> connect;
  for (DevicePage* page : pages) {
    if (page == nullptr) continue;
    // One connect of a page at a time: an arrival meanwhile is handled after it.
    if (page->Connecting()) {
      page->RememberArrival();
      continue;
    }
    page->SetConnecting();
    connect.push_back(page);
  }
  kit::NativeHandle window = GetHWND();
  RunWorker([connect, window] {
    for (DevicePage* page : connect) page->ConnectDevice();
    if (kit::Backend* backend = kit::CurrentBackend()) backend->PostWindowMessage(window, dev::UM_JOB_END, 0, 0);
  });
}

void MainFrame::JoinFinishedWorkers() {
  // Only the workers that are done are joined; a running one is never waited for here.
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done->load()) {
      if (it->thread.joinable()) it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void MainFrame::ReconnectLostDevices() {
  // A device without a reset callback is back from its restart when it arrives.
  for (Family family : dev::kAllFamilies) {
    DevicePage* page = GetPage(family);
    if (page != nullptr && page->AwaitingRestart() && page->RestartEndsWithArrival()) page->DeviceBack();
  }
  if (options_.arrivalsSuspended && options_.arrivalsSuspended()) {
    // Handled once the suspension ends (ResumeArrivals).
    arrivalDeferred_ = true;
    return;
  }
  arrivalDeferred_ = false;
  std::vector<DevicePage*> absent;
  for (Family family : dev::kAllFamilies) {
    DevicePage* page = GetPage(family);
    // A page whose device restarts is connected again when the device reports it is back.
    if (page != nullptr && (page->GetConnected() != 1 || page->LostSinceRead()) && !page->AwaitingRestart())
      absent.push_back(page);
  }
  // The pass ends on its worker; its "Update_Profile" ends nobody's job.
  ConnectPages(absent);
}

void MainFrame::ResumeArrivals() {
  if (!arrivalDeferred_ || (options_.arrivalsSuspended && options_.arrivalsSuspended())) return;
  ReconnectLostDevices();
}

void MainFrame::CheckLostDevices() {
  std::vector<DevicePage*> probe;
  for (Family family : dev::kAllFamilies) {
    DevicePage* page = GetPage(family);
    // A page being read or running a command is checked once that is over (its device is not
    // called between the calls of its read or command); a restarting device is expected to be away.
    if (page != nullptr && (page->Connecting() || page->CommandRunning())) page->RememberRemoval();
    if (page == nullptr || page->GetConnected() != 1 || page->Connecting() || page->CommandRunning() ||
        page->AwaitingRestart())
      continue;
    probe.push_back(page);
  }
  // The checks call the libraries: on a worker, each through its family's serial path, so the
  // window never waits for a device.
  kit::UiPoster poster = pm_.Poster();
  RunWorker([this, probe, poster] {
    for (DevicePage* page : probe) {
      if (page->ProbeDevice() == 0) continue;
      // The Velk device is given a moment before it is reported lost.
      if (page->GetFamily() == Family::Velk) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      poster.Post([this, page] { DeviceFoundLost(page); });
    }
    // The pass ends after the losses it found have been reported.
    poster.Post([this] { PostMessage(dev::UM_JOB_END); });
  });
}

void MainFrame::DeviceFoundLost(DevicePage* page) {
  // Read or commanded meanwhile: that work decides (it checks again after a removal).
  if (page->Connecting() || page->CommandRunning()) {
    page->RememberRemoval();
    return;
  }
  if (page->GetConnected() != 1 || page->AwaitingRestart()) return;
  page->MarkLost();
  PostMessage(dev::NotificationsOf(page->GetFamily()).lostMessage);
}

std::intptr_t MainFrame::HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, bool& handled) {
  handled = false;
  if (msg == kit::msg::kNcLButtonDblClk) {
    // A double click on the caption does not maximise.
    handled = true;
    return 0;
  }
  if (msg == kit::msg::kDeviceChange) {
    switch (platform::ClassifyDeviceChange(wParam, lParam)) {
      case platform::DeviceChange::Arrival: ReconnectLostDevices(); break;
      case platform::DeviceChange::Removal: CheckLostDevices(); break;
      case platform::DeviceChange::Other: break;
    }
    handled = true;
    return 1;
  }
  if (msg == dev::UM_JOB_END) {
    // Passes end with 0; a job with its own token. Another job's end never closes this box.
    if (wParam != 0 && wParam == jobToken_) {
      if (progress_ != nullptr) progress_->PostMessage(msg, wParam, lParam);
      progress_ = nullptr;
      jobToken_ = 0;
      commandPage_ = nullptr;
    } else if (wParam == 0 && jobToken_ == 0 && progress_ != nullptr) {
      progress_->PostMessage(msg, wParam, lParam);
      progress_ = nullptr;
    }
    JoinFinishedWorkers();
    MarkConnectedDevices();
    if (wParam != 0 && wParam == startToken_) {
      startToken_ = 0;
      ShowAConnectedDevice();
    }
  }
  if (std::optional<std::wstring_view> name = dev::NotificationForMessage(msg)) {
    pm_.SendNotify(nullptr, *name, 0, 0, true);
  }
  return 0;
}

void MainFrame::SetLanguage(const std::wstring& file) {
  kit::LanguageManager::Obtain(file).Load(file);
  SetWindowText(kit::TextTable::Global().Get(L"*088"));
  LanguageState& state = CurrentLanguage();
  for (std::size_t i = 0; i < kMacroActionNameIds.size(); ++i)
    state.macroActionNames[i] = kit::TextTable::Global().Get(kMacroActionNameIds[i]);
  if (kit::Control* root = pm_.GetRoot()) {
    root->NeedUpdate();
    root->Invalidate();
  }
}

void MainFrame::SelectLanguageByOption(kit::Option* option) {
  if (option == nullptr) return;
  SetLanguage(option->GetUserData());
  kit::LanguageManager::Obtain(option->GetUserData()).Load(option->GetUserData());
  CurrentLanguage().selectedName = kit::TextTable::Global().Get(option->GetText());

  if (std::optional<kit::FontSpec> chosen = pm_.GetFontInfo(option->GetFont())) {
    kit::PaintManager::SetLanguageFace(chosen->face);
    pm_.SetDefaultFont(*chosen, false);
    // Every font that is not a language option's takes the chosen face at its own size and style.
    const int fonts = pm_.GetCustomFontCount();
    for (int id = 0; id < fonts; ++id) {
      if (languageFonts_.count(id) != 0) continue;
      std::optional<kit::FontSpec> font = pm_.GetFontInfo(id);
      if (!font) continue;
      font->face = chosen->face;
      pm_.AddFont(id, *font, false);
    }
    if (kit::Control* root = pm_.GetRoot()) {
      root->NeedUpdate();
      root->Invalidate();
    }
  }
  pm_.SendNotify(nullptr, dev::kChangeLanguageProfile, 0, 0, true);
}

void MainFrame::SelectLanguageByList(kit::Combo* combo) {
  if (combo == nullptr) return;
  kit::ListLabelElement* item = combo->GetItem(combo->GetCurSel());
  if (item == nullptr) return;
  SetLanguage(item->GetUserData());
  kit::LanguageManager::Obtain(item->GetUserData()).Load(item->GetUserData());
  CurrentLanguage().selectedName = item->GetText();
  if (kit::Control* root = pm_.GetRoot()) root->Invalidate();
}

}  // namespace app
